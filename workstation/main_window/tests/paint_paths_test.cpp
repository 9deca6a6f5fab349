// The ways a paint can take must not change a pixel: the screenshot scene is
// painted with the kept fonts and the direct line writing each turned off and
// on, and every image must equal the one painted without either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <string>

#include "platform/qt/qt_device_context.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/screenshot_scene.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

class PaintPaths : public WindowFixture {
protected:
    void TearDown() override {
        platform::SetFontCaching(true);
        platform::SetDirectDrawing(true);
        VitalValues = VitalValueSet{};
        CleanShowStr();
        WindowFixture::TearDown();
    }

    // The scene with every curve panel shown and their buttons up (the
    // mouse has just moved), painted `paints` times at the size.
    static QImage PaintScene(QSize size, int paints = 1) {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        CleanShowStr();
        ShowScreenshotScene(dlg);
        dlg.ecg_visible.fill(1);
        dlg.trend_visible.fill(1);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.ClientArea(), &move);
        dlg.OnSize(size.width(), size.height());
        QImage target(size, QImage::Format_RGB32);
        for (int i = 0; i < paints; ++i) {
            target.fill(Qt::blue);
            QPainter painter(&target);
            dlg.OnPaint(painter);
        }
        return target;
    }

    // Empty when the images are equal, else where they first differ.
    static std::string Difference(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return "sizes differ";
        int count = 0;
        std::string first;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y);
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

}  // namespace
