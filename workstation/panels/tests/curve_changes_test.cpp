// What part of a curve panel new samples change on the screen.
#include <gtest/gtest.h>

#include <functional>

#include "workstation/panels/curve_draw_data.h"

namespace {

// Each test starts from an empty ring, so the first take reports the whole raised panel.
class CurveChanges : public ::testing::Test {
protected:
    CurveChanges() {
        panel_.rect = {100, 50, 1100, 150};  // 1000 columns for a window of 512
        // whole_ is what TakeChangedArea gives when the whole trace must be drawn again. It is
        // computed again whenever the rect changes.
        whole_ = RaisedPanelExtent(panel_.rect);
    }
    void Add(int n) {
        for (int i = 0; i < n; ++i) panel_.AddValue(i % 7);
    }
    // Column(j) is the x at which ring index j is drawn, with indices 0 to 511 spread between the
    // panel's edges. At 1000 pixels over 511 steps, one index is about 2 pixels wide.
    int Column(int j) { return CurveDrawData::TraceColumn(j, 0, 511, panel_.rect.right, panel_.rect.left); }

    CurveDrawData panel_{"ECG", nullptr, 1000, 512, nullptr};
    platform::Rect whole_;
};

TEST_F(CurveChanges, FewSamplesInAFullRingChangeTheirColumns) {
    EXPECT_EQ(panel_.TakeChangedArea(), whole_) << "nothing shown yet";
    Add(100);
    EXPECT_EQ(panel_.TakeChangedArea(), whole_) << "a filling ring moves the whole trace";
    // 100 + 412 = 512 samples fill the window exactly.
    Add(412);  // full: the newest sample at index 0
    EXPECT_EQ(panel_.TakeChangedArea(), whole_);
    EXPECT_EQ(panel_.TakeChangedArea(), platform::Rect{}) << "nothing new";

    Add(2);  // indices 1 and 2
    const platform::Rect strip = panel_.TakeChangedArea();
    EXPECT_EQ(strip.top, whole_.top);
    EXPECT_EQ(strip.bottom, whole_.bottom);
    // With new samples at indices 1 and 2, the strip runs from index 0's column to past index 3's.
    // That is about 6 pixels of trace, which is why it stays under 20 wide.
    EXPECT_LE(strip.left, Column(0)) << "the line from the sample before";
    EXPECT_GT(strip.right, Column(3)) << "the line to the sample after";
    EXPECT_LT(strip.Width(), 20);

    Add(509);  // indices 3 to 511
    // 3 + 509 = 512 puts the newest sample on index 511, the ring's end, so the ring has not
    // wrapped yet.
    EXPECT_LT(panel_.TakeChangedArea().Width(), whole_.Width()) << "up to the end of the ring";
    Add(1);  // index 0 again
    EXPECT_LT(panel_.TakeChangedArea().Width(), 20);
}

TEST_F(CurveChanges, TheWholePanelWhenTheTraceMovesAsAWhole) {
    Add(600);
    panel_.TakeChangedArea();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // After the 600 samples above, each change below makes the whole trace move rather than one
    // strip.
    const Case cases[] = {
        {"round the ring's end", [&] { Add(500); }},
        {"more than a window", [&] { Add(512); }},
        {"a new window", [&] { panel_.samples.SetWindow(256); }},
        {"a new scale", [&] { panel_.scaleMax = 50; }},
        {"a new place", [&] { panel_.rect.bottom += 10; whole_ = RaisedPanelExtent(panel_.rect); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(panel_.TakeChangedArea(), whole_) << c.name;
        // 600 more samples and a take leave nothing pending before the next case.
        Add(600);
        panel_.TakeChangedArea();
    }
}

}  // namespace
