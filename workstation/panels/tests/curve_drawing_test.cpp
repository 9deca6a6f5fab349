/*
 * Checks what CurveDrawData::Draw puts on screen, in two ways. A RecordingDeviceContext lists the
 * polylines, texts, fills, blits and clip that a draw issues. A QtDeviceContext paints into a
 * QImage whose pixels are read back. StillHost is a PanelHost that does nothing except report the
 * time since the last mouse move, and that time decides whether the panel's buttons are drawn. The
 * fixture gives a 200 x 100 panel with its buttons laid out, and Trace returns the points of the
 * first polyline drawn.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>

#include "platform/qt/qt_device_context.h"
#include "platform/recording_device_context.h"
#include "workstation/panels/curve_draw_data.h"

using platform::DrawCall;

namespace {

class StillHost : public PanelHost {
public:
    void Repaint() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    int64_t MsSinceMouseMove() override { return msSinceMove; }
    void OpenTrendWindowDialog() override {}
    // INT64_MAX by default means no recent mouse move, so buttons stay hidden until a test lowers
    // this.
    int64_t msSinceMove = INT64_MAX;
};

class CurveDrawing : public ::testing::Test {
protected:
    CurveDrawing() {
        display_.valueColour = 0x00FF00;
        panel_.rect = {0, 0, 200, 100};
        // Laid out after the rect is set, so the button rects follow it; the interval button's
        // place is checked against this 200 x 100 rect.
        panel_.LayoutButtons();
    }
    std::vector<platform::Point> Trace() {
        platform::RecordingDeviceContext dc;
        panel_.Draw(dc);
        auto lines = dc.CallsOf(DrawCall::Polyline);
        // Gives the first polyline's points, or an empty list when no trace was drawn.
        return lines.empty() ? std::vector<platform::Point>{} : lines.front().points;
    }

    StillHost host_;
    DataTypeDisplay display_;
    // Declared after host_ and display_, so both exist when the panel is built with their
    // addresses.
    CurveDrawData panel_{"SpO2", &display_, 1000, 512, &host_};
};

TEST_F(CurveDrawing, FewerThanThreeSamplesDrawOnlyPanelAndTitle) {
    for (int k = 0; k < 3; ++k) {
        platform::RecordingDeviceContext dc;
        panel_.Draw(dc);
        EXPECT_TRUE(dc.CallsOf(DrawCall::Polyline).empty()) << k << " samples";
        EXPECT_EQ(dc.Texts(), std::vector<std::string>{"SpO2"});
        EXPECT_EQ(dc.CallsOf(DrawCall::Fill).front().colour, kCurvePanelFill);
        EXPECT_FALSE(dc.ClipRect().has_value()) << "clipping removed";
        // The sample is added after the checks, so the loop draws with 0, 1 and 2 samples and the
        // check after it sees 3.
        panel_.AddValue(10);
    }
    EXPECT_FALSE(Trace().empty()) << "3 samples";
}

TEST_F(CurveDrawing, HalfFilledRingEndsTheTraceAtTheMiddle) {
    for (int k = 0; k < 256; ++k) panel_.AddValue(0);
    std::vector<platform::Point> trace = Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), (platform::Point{0, 50}));   // 0 is mid-scale
    // 256 samples fill half of the 512 window; index 256 maps to about 256 * 200 / 511 ≈ 100, the
    // middle column.
    EXPECT_EQ(trace.back(), (platform::Point{100, 50}));
    // One point per pixel column at most.
    for (size_t i = 1; i < trace.size(); ++i) EXPECT_GT(trace[i].x, trace[i - 1].x);

    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        platform::QtDeviceContext dc(&image);
        panel_.Draw(dc);
    }
    const QColor green(0, 255, 0);
    EXPECT_EQ(image.pixelColor(10, 50), green);
    EXPECT_EQ(image.pixelColor(99, 50), green);
    // Row 50 is green up to the trace's end at x = 100 and not beyond it.
    EXPECT_NE(image.pixelColor(102, 50), green);
    EXPECT_NE(image.pixelColor(150, 50), green);
}

// Where samples were lost the trace has a gap: the pieces on either side
// are drawn apart, never joined across it, and a lone sample between two
// gaps draws no line.
TEST_F(CurveDrawing, AGapPartsTheTraceAndNothingJoinsAcrossIt) {
    for (int k = 0; k < 100; ++k) panel_.AddValue(-50);
    panel_.samples.AddGap();
    panel_.AddValue(40);
    panel_.samples.AddGap();
    for (int k = 0; k < 100; ++k) panel_.AddValue(50);
    platform::RecordingDeviceContext dc;
    panel_.Draw(dc);
    const auto pieces = dc.CallsOf(DrawCall::Polyline);
    // The lone 40 between the two gaps draws no polyline, which leaves just two pieces.
    ASSERT_EQ(pieces.size(), 2u);
    // Index 0 holds the new ring's 0 until the sweep comes round.
    for (size_t i = 1; i < pieces[0].points.size(); ++i) EXPECT_EQ(pieces[0].points[i].y, 75);
    // Here -50 lands at y = 75 and 50 at y = 25: 0 sits on the middle row and 50 units span 25
    // pixels.
    for (const platform::Point& p : pieces[1].points) EXPECT_EQ(p.y, 25);
    // The first piece ends left of where the second begins.
    EXPECT_LT(pieces[0].points.back().x, pieces[1].points.front().x);
}

TEST_F(CurveDrawing, TraceScalesSamplesOntoThePanelHeight) {
    display_.scaleMin = 0;
    display_.scaleMax = 100;
    panel_.SetSize(1000, 4);
    panel_.rect = {0, 0, 200, 100};
    panel_.name = "SpO2";
    // Indices 0 to 3 hold 50, 0, 25 and 100. Then x = i * 200 / 3 gives 0, 67, 133 and 200, and y
    // = 100 - v on a 0..100 scale gives 50, 100, 75 and 0.
    for (int v : {0, 25, 100, 50}) panel_.AddValue(v);
    // Stored from index 0 on: 50 (the 4th sample wrapped), 0, 25, 100.
    EXPECT_EQ(Trace(), (std::vector<platform::Point>{{0, 50}, {67, 100}, {133, 75}, {200, 0}}));
}

TEST_F(CurveDrawing, LargestScaleAndExtremeSamplesDoNotOverflow) {
    panel_.scaleMin = INT_MIN;
    panel_.scaleMax = INT_MAX;
    panel_.samples.SetWindow(4);
    for (int v : {INT_MIN, INT_MAX, 0, INT_MAX}) panel_.AddValue(v);
    std::vector<platform::Point> trace = Trace();
    // The full int range as the scale still maps each extreme sample onto the 0..100 rows.
    ASSERT_EQ(trace.size(), 4u);
    // The 4th sample wrapped to index 0.
    EXPECT_EQ(trace[0].y, 0);    // INT_MAX at the top
    EXPECT_EQ(trace[1].y, 100);  // INT_MIN at the bottom
    EXPECT_EQ(trace[2].y, 0);
    EXPECT_EQ(trace[3].y, 50);   // 0 in the middle

    // A narrow scale puts far samples far outside, but still on screen terms.
    panel_.scaleMin = -1;
    panel_.scaleMax = 1;
    for (const platform::Point& p : Trace()) {
        EXPECT_GE(p.y, -64 * 100);
        // With the scale from -1 to 1, INT_MAX lies far off the panel, yet every y stays within 64
        // panel heights of it.
        EXPECT_LE(p.y, 100 + 64 * 100);
    }
}

TEST_F(CurveDrawing, ButtonsShowOnlyAfterARecentMouseMove) {
    auto blits = [&] {
        platform::RecordingDeviceContext dc;
        panel_.Draw(dc);
        return dc.CallsOf(DrawCall::Blit).size();
    };
    host_.msSinceMove = 5000;
    // At 5000 ms since the mouse moved no button is drawn; at 4999 ms they are.
    EXPECT_EQ(blits(), 0u);
    host_.msSinceMove = 4999;
    EXPECT_EQ(blits(), 8u);  // 201 to 207 and the freeze button

    panel_.intervalMode = 1;
    platform::RecordingDeviceContext dc;
    panel_.Draw(dc);
    // In interval mode one blit gives way to the text button, whose caption appears after the
    // panel's name.
    EXPECT_EQ(dc.CallsOf(DrawCall::Blit).size(), 7u);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"SpO2", "интервал"}));
    const platform::Rect& interval = panel_.Button(kTrendWindowButton).rect;
    // The interval button sits 4 pixels in from the panel's left and bottom edges.
    EXPECT_EQ(interval.left, 4);
    EXPECT_EQ(interval.bottom, 96);
    EXPECT_GT(interval.Width(), 7);
    EXPECT_GT(interval.Height(), 6);
}

TEST_F(CurveDrawing, PanelWithoutARingDrawsNothing) {
    panel_.FreeSamples();
    platform::RecordingDeviceContext dc;
    panel_.DrawCurve(dc, {0, 0, 200, 100});
    // Once the ring is freed, DrawCurve issues no call at all.
    EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
