#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <string>

#include "platform/qt/qt_device_context.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/main_window/main_window_painting.h"
#include "workstation/panels/panel_button.h"
#include "workstation/shown/show_strings.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/vitals/vital_values.h"

namespace {

class MainWindowPaint : public WindowFixture {
protected:
    void TearDown() override {
        VitalValues = VitalValueSet{};
        CleanShowStr();
        WindowFixture::TearDown();
    }

    // The window's paint into an image of the client size, first filled blue.
    static QImage Paint(CKavrelDlg& dlg, int width, int height) {
        dlg.OnSize(width, height);
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(Qt::blue);
        QPainter painter(&target);
        dlg.OnPaint(painter);
        return target;
    }
    static COLORREF At(const QImage& image, int x, int y) {
        return platform::FromQColor(image.pixelColor(x, y));
    }
};

TEST_F(MainWindowPaint, DrawsRegionsValuesAndOnlyThePlacedCurvePanels) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    WriteVital(VitalValues.heartRate, 80);
    AddShowStr("line");
    // The window starts with the SpO2 wave and leads 1 and 2; lead 9 is
    // never laid out, so it is not drawn either.
    dlg.ecg_visible[8] = 1;
    dlg.Panels().Ecg(9).rect = {};

    const QImage image = Paint(dlg, 1200, 700);
    const MainLayout& layout = dlg.Regions();

    EXPECT_EQ(At(image, 1199, 699), kMainWindowBackground);  // below the curve region
    EXPECT_EQ(At(image, layout.infoRegion.left, layout.infoRegion.top + 50), kBevelLight);
    EXPECT_EQ(At(image, layout.infoRegion.left + 50, dlg.InfoRegion().separatorY), 0xFFFFFFu);
    EXPECT_EQ(At(image, layout.valuePanel.left, layout.valuePanel.top + 10), kBevelLight);
    EXPECT_GT(HeartRateDisplay.boxRect.left, layout.valuePanel.left);
    EXPECT_LT(HeartRateDisplay.boxRect.bottom, layout.valuePanel.bottom);

    ASSERT_EQ(layout.curvePanels.size(), 3u);
    EXPECT_EQ(dlg.Panels().Spo2Wave().rect, layout.curvePanels[0]);
    EXPECT_EQ(dlg.Panels().Ecg(1).rect, layout.curvePanels[1]);
    EXPECT_EQ(dlg.Panels().Ecg(2).rect, layout.curvePanels[2]);
    EXPECT_TRUE(dlg.Panels().Ecg(9).rect.IsRectEmpty());
    for (const Rect& panel : layout.curvePanels)
        EXPECT_EQ(At(image, panel.left, panel.top + panel.Height() / 2), kBevelLight);

    // Hiding the wave moves the leads up at the next paint.
    dlg.spo2_curve_visible = 0;
    Paint(dlg, 1200, 700);
    ASSERT_EQ(dlg.Regions().curvePanels.size(), 2u);
    EXPECT_EQ(dlg.Panels().Ecg(1).rect.top, dlg.Regions().curveRegion.top);
}

TEST_F(MainWindowPaint, ThePumpColumnHoldsThreeMeasuredPanels) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    const QImage image = Paint(dlg, 1200, 700);
    const MainLayout& layout = dlg.Regions();
    // The first panel as measured, all three that size, one below the other.
    InfusDrawData measured;
    measured.number = 1;
    QImage scratch(10, 10, QImage::Format_RGB32);
    platform::QtDeviceContext dc(&scratch);
    const platform::Size needed = measured.Draw(dc, false);
    const Rect first = layout.pumpPanels[0];
    EXPECT_EQ(first.Width(), std::max(needed.cx, dlg.ClientArea()->findChild<QPushButton*>(QStringLiteral("142"))->width()));
    EXPECT_GE(first.Height(), needed.cy);
    for (int i = 0; i < kPumpPanelCount; ++i) {
        const Rect panel = layout.pumpPanels[i];
        EXPECT_EQ(dlg.InfusData[i].rect, panel);
        EXPECT_EQ(panel.Width(), first.Width());
        EXPECT_EQ(panel.top, first.top + i * (first.Height() + kLayoutGap));
        EXPECT_EQ(At(image, panel.left, panel.top + 10), kBevelLight) << i;
        EXPECT_EQ(At(image, panel.right, panel.top + 10), kBevelDark) << i;
        // Its stop button's face, below its title.
        const Rect stop = dlg.InfusData[i].stopButton.rect;
        EXPECT_EQ(At(image, stop.left + 3, stop.top + 3), kButtonFace) << i;
        EXPECT_GT(stop.top, panel.top);
    }
    EXPECT_EQ(layout.infoRegion.left, first.right + kLayoutGap);
}

TEST_F(MainWindowPaint, ValuesAndShownLinesReachTheScreen) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    const QImage empty = Paint(dlg, 1200, 700);
    WriteVital(VitalValues.heartRate, 80);
    AddShowStr("\x01" "Вызов врача");
    const QImage filled = Paint(dlg, 1200, 700);

    auto differs = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (empty.pixel(x, y) != filled.pixel(x, y)) return true;
        return false;
    };
    const Rect heartValue = HeartRateDisplay.boxRect;
    EXPECT_TRUE(differs(heartValue));
    EXPECT_TRUE(differs(dlg.InfoRegion().shownList));
    EXPECT_FALSE(differs(SpO2Display.boxRect));
    // The red line is drawn in pure red somewhere in the shown list.
    bool red = false;
    const Rect list = dlg.InfoRegion().shownList;
    for (int y = list.top; y < list.bottom && !red; ++y)
        for (int x = list.left; x < list.right && !red; ++x) red = At(filled, x, y) == 0x0000FFu;
    EXPECT_TRUE(red);
}

TEST_F(MainWindowPaint, TinyClientAreaIsNotCopied) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    for (int size : {1, 5}) {
        const QImage image = Paint(dlg, size, size);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue)) << size;
    }
    const QImage image = Paint(dlg, 6, 6);
    EXPECT_EQ(At(image, 5, 5), kMainWindowBackground);
}

// The widest value each box can be given (by hand any value from 1 to 300,
// SpO2 up to 100, stored to one decimal place; by the monitor whole numbers
// up to 254 and temperatures up to 45.4) never runs into the next box's
// label, at every window size from 800x600 up. Each record draws its label
// and its value in colours of their own, so the pixels tell which is which.
// However narrow the window, every box lies wholly inside the value panel,
// its value drawn there.
TEST_F(MainWindowPaint, NoValueRunsIntoTheNextLabelAndNoneLiesPastTheEdge) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    DataTypeDisplay* const records[] = {&HeartRateDisplay, &SpO2Display, &TemperatureDisplay, &PressureDisplay,
                                        &RespirationDisplay};
    for (int i = 0; i < 5; ++i) {
        DataTypeDisplay& d = *records[i];
        d.valueColour = d.alarmValueColour = 0x000010u * (i + 1) + 0x00FF00u;
        d.labelColour = d.alarmLabelColour = 0x100000u * (i + 1) + 0x0000FFu;
    }
    struct Values {
        const char* name;
        float heartRate, spo2, temperature, diastolic, systolic, mean, respiration;
    } const cases[] = {
        {"typed by hand", 288.8f, 88.8f, 288.8f, 188.8f, 288.8f, 221.8f, 288.8f},
        {"from the monitor", 254, 254, 45.4f, 254, 254, 254, 254},
        {"usual", 72, 97, 36.6f, 80, 120, 93, 16},
    };
    // The left-most and right-most column of a colour in a box's row.
    auto columns = [](const QImage& image, const platform::Rect& row, COLORREF colour) {
        int first = INT_MAX, last = INT_MIN;
        for (int y = std::max(0, row.top); y < std::min(image.height(), row.bottom); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (platform::FromQColor(image.pixelColor(x, y)) == colour) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, last);
    };
    int compared = 0;
    for (const Values& v : cases) {
        VitalValues = {v.heartRate, v.spo2, v.temperature, v.diastolic, v.systolic, v.mean, v.respiration};
        for (int height : {600, 1080}) {
            for (int width = 800; width <= 1920; width += 32) {  // 1024, 1280 and 1920 among them
                SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(width) + "x" + std::to_string(height));
                const QImage image = Paint(dlg, width, height);
                const platform::Rect panel = dlg.Regions().valuePanel;
                for (const DataTypeDisplay* record : records) {
                    EXPECT_GE(record->boxRect.left, panel.left) << record->label;
                    EXPECT_LE(record->boxRect.right, panel.right - 3) << record->label << " lies past the edge";
                    EXPECT_LE(record->boxRect.bottom, panel.bottom - 3) << record->label << " lies below the panel";
                    const auto [first, last] = columns(image, record->boxRect, record->valueColour);
                    EXPECT_NE(first, INT_MAX) << record->label << ": no value drawn";
                    EXPECT_LT(last, panel.right - 3) << record->label << ": its value runs past the edge";
                }
                for (int i = 0; i + 1 < 5; ++i) {
                    const DataTypeDisplay& box = *records[i];
                    const DataTypeDisplay& next = *records[i + 1];
                    if (next.boxRect.top != box.boxRect.top) continue;  // the next box starts a row
                    const int valueEnd = columns(image, box.boxRect, box.valueColour).second;
                    const int labelStart = columns(image, next.boxRect, next.labelColour).first;
                    ASSERT_NE(valueEnd, INT_MIN) << box.label;
                    ASSERT_NE(labelStart, INT_MAX) << next.label;
                    EXPECT_LT(valueEnd, labelStart) << box.label << " runs into " << next.label;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 3 * 2 * 20);
}

}  // namespace
