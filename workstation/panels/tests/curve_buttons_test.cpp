/*
 * Drives one CurveDrawData panel through its buttons, with a fake host that counts repaints and
 * trend-dialog openings and records mouse capture. Each fixture panel sits at (10,20)-(410,220),
 * with a ring of 1000, a window of 512 and the scale −300..600 from its display record. Click
 * presses and releases at a button's centre, and checks that capture is taken and then given back.
 * The tests cover the construction defaults, button places, window and scale limits, freeze,
 * interval mode, and press and release on their own. A last test checks segment-count parsing and
 * the trend-window defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "workstation/panels/curve_draw_data.h"
#include "workstation/panels/trend_window.h"

namespace {

// Records what the panel asks of its window. msSinceMove is handed back as the time since the
// mouse last moved.
class FakeHost : public PanelHost {
public:
    void Repaint() override { ++repaints; }
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }
    int64_t MsSinceMouseMove() override { return msSinceMove; }
    void OpenTrendWindowDialog() override { ++dialogs; }

    int repaints = 0;
    bool captured = false;
    int dialogs = 0;
    int64_t msSinceMove = 0;
};

// The scale a panel should copy when built, and restore from the display scale button.
DataTypeDisplay ScaledDisplay() {
    DataTypeDisplay display;
    display.scaleMin = -300;
    display.scaleMax = 600;
    return display;
}

class CurvePanel : public ::testing::Test {
protected:
    // The buttons are laid out against the rect set just before.
    CurvePanel() {
        panel_.rect = {10, 20, 410, 220};
        panel_.LayoutButtons();
    }
    // A click on the button: press and release at its centre.
    void Click(int id) {
        platform::Point centre = panel_.Button(id).rect.CenterPoint();
        ASSERT_EQ(panel_.OnLButtonDown(centre), 1) << id;
        EXPECT_TRUE(host_.captured);
        EXPECT_EQ(panel_.OnLButtonUp(centre), 0);
        EXPECT_FALSE(host_.captured);
    }

    FakeHost host_;
    DataTypeDisplay display_ = ScaledDisplay();
    // Declared after host_ and display_, so both exist by the time the panel is built from their
    // addresses.
    CurveDrawData panel_{"ЭКГ#1", &display_, 1000, 512, &host_};
};

// There are nine buttons with ids 201 to 209. All except the ninth carry a 13-pixel picture; the
// ninth is the caption-only interval button.
TEST_F(CurvePanel, NewPanelHasItsRingScaleAndNineButtons) {
    EXPECT_EQ(panel_.name, "ЭКГ#1");
    EXPECT_EQ(panel_.samples.Capacity(), 1000);
    EXPECT_EQ(panel_.samples.Window(), 512);
    EXPECT_EQ(panel_.defaultWindow, 512);
    EXPECT_EQ(panel_.scaleMin, -300);
    EXPECT_EQ(panel_.scaleMax, 600);
    for (int i = 0; i < CurveDrawData::kButtons; ++i) {
        EXPECT_EQ(panel_.buttons[i].id, 201 + i);
        EXPECT_EQ(panel_.buttons[i].hasBitmap, i == 8 ? 0 : 1);
        EXPECT_EQ(panel_.buttons[i].bitmap.width, i == 8 ? 0 : 13);
    }
    EXPECT_EQ(panel_.Button(kTrendWindowButton).caption, "интервал");

    // With no display record the scale falls back to −100..100, and a requested capacity of 50
    // comes out as 100.
    CurveDrawData plain("SpO2", nullptr, 50, 512, nullptr);
    EXPECT_EQ(plain.samples.Capacity(), 100);
    EXPECT_EQ(plain.scaleMin, -100);
    EXPECT_EQ(plain.scaleMax, 100);
}

// The buttons are 16 pixels square, 5 pixels in from the right and bottom edges, at steps of 21.
// For example, 410 − 5 = 405 and 405 − 16 = 389. Four go leftward along the bottom, three go
// upward at the right, and freeze sits at the bottom left (10 + 5 = 15).
TEST_F(CurvePanel, ButtonsSitInTheBottomCorners) {
    // rect right 410, bottom 220
    struct Place {
        int id;
        platform::Rect rect;
    } places[] = {
        {kDefaultViewButton, {389, 199, 405, 215}},
        {kDefaultWindowButton, {368, 199, 384, 215}},
        {kNarrowWindowButton, {347, 199, 363, 215}},
        {kWidenWindowButton, {326, 199, 342, 215}},
        {kDisplayScaleButton, {389, 178, 405, 194}},
        {kEnlargeTraceButton, {389, 157, 405, 173}},
        {kShrinkTraceButton, {389, 136, 405, 152}},
        {kFreezeButton, {15, 199, 31, 215}},
    };
    for (const Place& p : places) EXPECT_EQ(panel_.Button(p.id).rect, p.rect) << p.id;
}

// Narrowing halves the window down to a floor of 10: 16 halved would be 8, but it stays at 10.
TEST_F(CurvePanel, WindowButtonsStopAtTheirLimits) {
    std::vector<int> windows;
    for (int k = 0; k < 7; ++k) {
        Click(kNarrowWindowButton);
        windows.push_back(panel_.samples.Window());
    }
    EXPECT_EQ(windows, (std::vector<int>{256, 128, 64, 32, 16, 10, 10}));

    Click(kDefaultWindowButton);
    EXPECT_EQ(panel_.samples.Window(), 512);
    // Widening doubles 512 to 1024, which is held to the ring capacity of 1000.
    Click(kWidenWindowButton);
    EXPECT_EQ(panel_.samples.Window(), 1000);  // the capacity, not 1024
    Click(kWidenWindowButton);
    EXPECT_EQ(panel_.samples.Window(), 1000);

    // Default view restores both the window and the display record's scale.
    panel_.scaleMin = 5;
    Click(kDefaultViewButton);
    EXPECT_EQ(panel_.samples.Window(), 512);
    EXPECT_EQ(panel_.scaleMin, -300);
}

// Each row traces one press. Enlarge takes −100..100 to −50..50 and 10..40 to −1..20. Shrink takes
// INT_MIN/2..INT_MAX/2 to INT_MIN..INT_MAX − 1, and then stays put at those limits. With
// −5..INT_MAX/2 + 1, only the minimum doubles.
TEST_F(CurvePanel, ScaleButtonsHalveDoubleAndRestore) {
    struct Step {
        int button;
        int min_before, max_before;
        int min_after, max_after;
    } steps[] = {
        {kEnlargeTraceButton, -100, 100, -50, 50},
        {kEnlargeTraceButton, -1, 1, -1, 1},
        {kEnlargeTraceButton, 10, 40, -1, 20},
        {kShrinkTraceButton, -100, 100, -200, 200},
        {kShrinkTraceButton, INT_MIN / 2, INT_MAX / 2, INT_MIN, INT_MAX - 1},
        {kShrinkTraceButton, INT_MIN, INT_MAX - 1, INT_MIN, INT_MAX - 1},
        {kShrinkTraceButton, -5, INT_MAX / 2 + 1, -10, INT_MAX / 2 + 1},
        {kDisplayScaleButton, 1, 2, -300, 600},
    };
    for (const Step& s : steps) {
        // The trace tag joins the button id and the starting minimum, so a failing row can be told
        // apart.
        SCOPED_TRACE(s.button * 1000 + s.min_before);
        panel_.scaleMin = s.min_before;
        panel_.scaleMax = s.max_before;
        Click(s.button);
        EXPECT_EQ(panel_.scaleMin, s.min_after);
        EXPECT_EQ(panel_.scaleMax, s.max_after);
    }
    EXPECT_EQ(panel_.samples.Window(), 512) << "scale buttons leave the window alone";
}

// A sample added while frozen is dropped, so the count stays at 1. After unfreezing, the next
// sample lands at position 2.
TEST_F(CurvePanel, FreezeButtonTogglesAndFrozenPanelDropsSamples) {
    panel_.AddValue(5);
    Click(kFreezeButton);
    EXPECT_TRUE(panel_.Frozen());
    panel_.AddValue(6);
    EXPECT_EQ(panel_.samples.Count(), 1);
    Click(kFreezeButton);
    EXPECT_FALSE(panel_.Frozen());
    panel_.AddValue(7);
    EXPECT_EQ(panel_.samples.Position(), 2);
    EXPECT_EQ(host_.dialogs, 0);
}

// In interval mode the freeze button's spot no longer takes a press.
TEST_F(CurvePanel, TrendPanelOffersTheIntervalButtonInsteadOfFreeze) {
    panel_.intervalMode = 1;
    platform::Point freeze = panel_.Button(kFreezeButton).rect.CenterPoint();
    EXPECT_EQ(panel_.OnLButtonDown(freeze), 0);
    EXPECT_FALSE(panel_.Frozen());

    // Until it is drawn the interval button has no rect.
    panel_.Button(kTrendWindowButton).rect = {14, 190, 80, 216};
    Click(kTrendWindowButton);
    EXPECT_EQ(host_.dialogs, 1);
    EXPECT_FALSE(panel_.Frozen());
}

// With the buttons hidden after 60000 ms without a mouse move, a press outside any button still
// reports 0 and asks for no repaint.
TEST_F(CurvePanel, PressAndReleaseDecideSeparately) {
    // Hit-testing does not depend on whether the buttons are drawn.
    host_.msSinceMove = 60000;
    EXPECT_EQ(panel_.OnLButtonDown({200, 100}), 0);
    EXPECT_EQ(host_.repaints, 0);

    platform::Point narrow = panel_.Button(kNarrowWindowButton).rect.CenterPoint();
    ASSERT_EQ(panel_.OnLButtonDown(narrow), 1);
    EXPECT_EQ(panel_.Button(kNarrowWindowButton).pressed, 1);
    EXPECT_EQ(host_.repaints, 1);
    // Released elsewhere: nothing happens, but the button comes up again.
    panel_.OnLButtonUp({200, 100});
    EXPECT_EQ(panel_.samples.Window(), 512);
    EXPECT_EQ(panel_.Button(kNarrowWindowButton).pressed, 0);
    EXPECT_FALSE(host_.captured);
    EXPECT_EQ(host_.repaints, 2);

    // A release without a press changes nothing and asks for no repaint.
    panel_.OnLButtonUp(narrow);
    EXPECT_EQ(panel_.samples.Window(), 512);
    EXPECT_EQ(host_.repaints, 2);
}

// ParseSegmentCount reads a leading integer as %d does: it skips spaces, accepts a sign and stops
// at the first non-digit. With no number it returns nullopt. The defaults checked are 5 hours, 5
// days, until now on, and a two-day interval. This holds only while nothing earlier has changed
// those globals.
TEST(TrendWindow, CountsParseAsPercentD) {
    EXPECT_EQ(ParseSegmentCount("30"), 30);
    EXPECT_EQ(ParseSegmentCount(" 7 hours"), 7);
    EXPECT_EQ(ParseSegmentCount("-2"), -2);
    EXPECT_EQ(ParseSegmentCount(""), std::nullopt);
    EXPECT_EQ(ParseSegmentCount("abc"), std::nullopt);
    EXPECT_EQ(SegmentHoursCount, 5);
    EXPECT_EQ(SegmentDaysCount, 5);
    EXPECT_EQ(SegmentUntilNow, 1);
    EXPECT_EQ(SegmentDefaultEnd - SegmentDefaultStart, 2 * 24 * 3600);
}

}  // namespace
