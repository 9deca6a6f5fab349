// The ways a paint can take must not change a pixel: the screenshot scene is
// painted with the kept fonts and the direct line writing each turned off and
// on, and every image must equal the one painted without either; a paint of
// the parts that new readings changed must leave the screen as a whole paint
// would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/qt/qt_device_context.h"
#include "tools/monitor_frames.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/screenshot_scene.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

class PaintPaths : public WindowFixture {
protected:
    // Every scene's lines carry the same time stamps.
    void SetUp() override {
        WindowFixture::SetUp();
        ShowStrClock().Set(&line_clock_);
    }
    void TearDown() override {
        ShowStrClock().Set(nullptr);
        platform::SetFontCaching(true);
        platform::SetDirectDrawing(true);
        VitalValues = VitalValueSet{};
        CleanShowStr();
        WindowFixture::TearDown();
    }

    // The screenshot scene with every curve panel shown and their buttons
    // up (the mouse has just moved).
    static void ShowScene(CKavrelDlg& dlg, QSize size, platform::Clock* buttonClock = nullptr) {
        dlg.Panels().Host().Clock().Set(buttonClock);
        dlg.OnInitDialog();
        CleanShowStr();
        ShowScreenshotScene(dlg);
        dlg.ecg_visible.fill(1);
        dlg.trend_visible.fill(1);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.ClientArea(), &move);
        dlg.OnSize(size.width(), size.height());
    }

    // The scene painted whole `paints` times at the size.
    static QImage PaintScene(QSize size, int paints = 1) {
        CKavrelDlg dlg;
        ShowScene(dlg, size);
        QImage target(size, QImage::Format_RGB32);
        for (int i = 0; i < paints; ++i) Paint(dlg, target);
        return target;
    }

    static void Paint(CKavrelDlg& dlg, QImage& target, const QRegion& region = QRegion()) {
        QPainter painter(&target);
        dlg.OnPaint(painter, region);
    }

    static MonitorRecord Record(const monitorsim::Bytes& bytes, int kind) {
        MonitorRecord record;
        record.kind = kind;
        record.type = bytes[0];
        std::copy(bytes.begin() + 1, bytes.end(), record.body);
        return record;
    }

    platform::VirtualClock line_clock_;

    // Empty when the images are equal, else where they first differ.
    static std::string Difference(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return "sizes differ";
        int count = 0;
        std::string first;
        const auto rowBytes = static_cast<size_t>(a.width()) * sizeof(QRgb);
        for (int y = 0; y < a.height(); ++y) {
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) == 0) continue;
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y);
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ, first " + first;
    }
};

TEST_F(PaintPaths, KeptFontsAndDirectLinesPaintTheSamePixels) {
    for (QSize size : {QSize(1280, 720), QSize(700, 460)}) {
        platform::SetFontCaching(false);
        platform::SetDirectDrawing(false);
        const QImage plain = PaintScene(size);

        platform::SetFontCaching(true);
        EXPECT_EQ(Difference(PaintScene(size, 2), plain), "") << "kept fonts, " << size.width();

        platform::SetFontCaching(false);
        platform::SetDirectDrawing(true);
        EXPECT_EQ(Difference(PaintScene(size), plain), "") << "direct lines, " << size.width();

        platform::SetFontCaching(true);
        EXPECT_EQ(Difference(PaintScene(size, 2), plain), "") << "both, " << size.width();
    }
}

TEST_F(PaintPaths, PaintOfTheChangedPartsLeavesTheScreenAsAWholePaint) {
    const QSize size(1280, 720);
    const QRegion client(0, 0, size.width(), size.height());
    CKavrelDlg dlg;
    ShowScene(dlg, size);
    QImage screen(size, QImage::Format_RGB32);
    Paint(dlg, screen);

    struct Step {
        const char* name;
        std::function<void(MonitorSink&)> readings;
        unsigned parts;
    };
    const Step steps[] = {
        {"ECG samples",
         [](MonitorSink& s) {
             // More than a window of samples: the whole trace is new.
             for (int i = 0; i < 300; ++i)
                 s.AddEcgSamples(Record(monitorsim::EcgRecord(0, 0, i % 120 - 60, -60, 30), 1));
         },
         kShownEcgLead1 | kShownEcgLead2},
        {"pleth samples and a new SpO2",
         [](MonitorSink& s) {
             for (int i = 0; i < 300; ++i)
                 s.AddPlethAndSpO2(Record(monitorsim::OximetryRecord(88, 70, i % 100 - 50), 3));
         },
         kShownSpo2Wave | kShownValueBoxes},
        {"a pressure wider than the one shown", [](MonitorSink& s) { s.SetPressure(101, 233, 0); }, kShownValueBoxes},
        {"no pressure", [](MonitorSink& s) { s.SetPressure(255, 255, 0); }, kShownValueBoxes},
    };
    for (const Step& step : steps) {
        step.readings(dlg.Sinks());
        const QRegion region = dlg.RegionOfParts(step.parts);
        ASSERT_FALSE(region.isEmpty()) << step.name;
        ASSERT_NE(region, client) << step.name << ": only the parts are invalidated";
        // A pixel outside the region shows that nothing else was copied.
        const QPoint outside(2, size.height() - 2);
        ASSERT_FALSE(region.contains(outside));
        const QRgb before = screen.pixel(outside);
        screen.setPixel(outside, qRgb(0, 255, 0));
        Paint(dlg, screen, region);
        EXPECT_EQ(screen.pixel(outside), qRgb(0, 255, 0)) << step.name;
        screen.setPixel(outside, before);

        QImage whole(size, QImage::Format_RGB32);
        Paint(dlg, whole);
        EXPECT_EQ(Difference(screen, whole), "") << step.name;
    }
}

// A patient line longer than the information region runs on to the right,
// across the value panel: a repaint of the value boxes draws it again over
// them, and one of a curve's columns leaves it as it was.
TEST_F(PaintPaths, PartRepaintsKeepAPatientLineThatRunsOnAcrossTheValues) {
    const QSize size(1280, 720);
    CKavrelDlg dlg;
    ShowScene(dlg, size);
    dlg.PatientInfoLines[1] = std::string(200, 'W');
    QImage screen(size, QImage::Format_RGB32);
    Paint(dlg, screen);
    ASSERT_GT(dlg.InfoRegion().separatorY, 0);

    struct Step {
        const char* name;
        std::function<void(MonitorSink&)> readings;
        unsigned parts;
    };
    const Step steps[] = {
        {"a pressure wider than the one shown", [](MonitorSink& s) { s.SetPressure(101, 233, 0); }, kShownValueBoxes},
        {"ECG samples",
         [](MonitorSink& s) {
             for (int i = 0; i < 20; ++i)
                 s.AddEcgSamples(Record(monitorsim::EcgRecord(0, 0, i * 7 % 120 - 60, i % 50, -i % 40), 1));
         },
         kShownEcgLead1 | kShownEcgLead2},
    };
    dlg.RegionOfParts(kShownEcgLead1 | kShownEcgLead2);  // from now on the panels know what is shown
    for (const Step& step : steps) {
        const char* name = step.name;
        step.readings(dlg.Sinks());
        const QRegion region = dlg.RegionOfParts(step.parts);
        ASSERT_FALSE(region.isEmpty()) << name;
        ASSERT_NE(region, QRegion(0, 0, size.width(), size.height())) << name;
        Paint(dlg, screen, region);
        QImage whole(size, QImage::Format_RGB32);
        Paint(dlg, whole);
        EXPECT_EQ(Difference(screen, whole), "") << name;
    }
}

// A few samples at a time, as the link delivers them: each repaint covers
// the columns they changed, round the ring's end and on.
TEST_F(PaintPaths, NewSamplesRepaintTheirColumns) {
    const QSize size(1280, 720);
    CKavrelDlg dlg;
    // The curve buttons stay as the mouse move left them, however long the
    // steps take (under a sanitizer they pass five seconds).
    platform::VirtualClock clock;
    ShowScene(dlg, size, &clock);
    QImage screen(size, QImage::Format_RGB32);
    Paint(dlg, screen);
    const Rect lead1 = dlg.Panels().Ecg(1).rect;
    const unsigned parts = kShownEcgLead1 | kShownEcgLead2 | kShownSpo2Wave;
    dlg.RegionOfParts(parts);  // from now on the panels know what is shown
    int narrow = 0;
    for (int step = 0; step < 150; ++step) {
        for (int i = 0; i < 3; ++i) {
            const int k = step * 3 + i;
            dlg.Sinks().AddEcgSamples(Record(monitorsim::EcgRecord(0, 0, k * 7 % 120 - 60, k % 50, -k % 40), 1));
            dlg.Sinks().AddPlethAndSpO2(Record(monitorsim::OximetryRecord(97, 72, k * 5 % 100 - 50), 3));
        }
        const QRegion region = dlg.RegionOfParts(parts);
        ASSERT_FALSE(region.isEmpty()) << step;
        if (region.boundingRect().width() < lead1.Width() / 8) ++narrow;
        Paint(dlg, screen, region);
        QImage whole(size, QImage::Format_RGB32);
        Paint(dlg, whole);
        ASSERT_EQ(Difference(screen, whole), "") << "step " << step;
    }
    EXPECT_GT(narrow, 100) << "most repaints are a few columns wide";
}

TEST_F(PaintPaths, WhatElseThePaintShowsChangedRepaintsTheWholeWindow) {
    const QSize size(1000, 600);
    const QRegion client(0, 0, size.width(), size.height());
    platform::VirtualClock clock;
    CKavrelDlg dlg;
    ShowScene(dlg, size, &clock);
    EXPECT_EQ(dlg.RegionOfParts(kShownEcgLead1), client) << "nothing painted yet";
    QImage screen(size, QImage::Format_RGB32);
    Paint(dlg, screen);
    EXPECT_NE(dlg.RegionOfParts(kShownEcgLead1), client);
    EXPECT_EQ(dlg.RegionOfParts(kShownWholeWindow), client);

    // The curve panels' buttons go away 5 s after the mouse last moved: the
    // next repaint of one panel is one of every panel.
    clock.Advance(CurveDrawData::kButtonsShownMs);
    EXPECT_EQ(dlg.RegionOfParts(kShownEcgLead1), client);
    Paint(dlg, screen);
    EXPECT_NE(dlg.RegionOfParts(kShownEcgLead1), client);

    // So does the blink of a protocol run's needed values.
    SetBlinkPhase(1);
    EXPECT_EQ(dlg.RegionOfParts(kShownValueBoxes), client);
    SetBlinkPhase(0);
    EXPECT_NE(dlg.RegionOfParts(kShownValueBoxes), client);
    dlg.Panels().Host().Clock().Set(nullptr);
}

}  // namespace
