#include <gtest/gtest.h>

#include <cstdlib>

#include "workstation/main_window/main_layout.h"

namespace {

// Text extents without fonts: a font's cell is |lfHeight| high and every byte
// half that wide; the default font is 12 high and 6 wide per byte.
class FakeMeasurer : public TextMeasurer {
public:
    Size Extent(const LOGFONT* font, std::string_view text) override {
        const int height = font ? std::abs(font->lfHeight) : 12;
        const int perByte = font ? height / 2 : 6;
        return {static_cast<int>(text.size()) * perByte, height};
    }
};

LOGFONT FontOfHeight(int height) {
    LOGFONT font;
    font.lfHeight = height;
    return font;
}

// Labels are 3 bytes ("ЧСС" and alike) in a 10-pixel font: with the space
// 20 x 10. Values in a 30-pixel font: "999" is 45 x 30, "-" 15 wide. So each
// box advances 20 + 45 + 15 = 80, the pressure box (13-byte sample)
// 20 + 195 + 15 = 230: one row is 550 wide.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* labels[kValueBoxCount] = {"ЧСС", "SpO", "Тем", "АД:", "ЧДД"};
        for (int i = 0; i < kValueBoxCount; ++i) {
            displays_[i].label = labels[i];
            displays_[i].labelFont = FontOfHeight(10);
            displays_[i].valueFont = FontOfHeight(30);
            displays_[i].widthSample = i == kPressureBox ? "999/999 (999)" : "999";
            pointers_[i] = &displays_[i];
        }
    }

    MainLayout Layout(int width, int height, int curvePanels) {
        LayoutInput input;
        input.client = {0, 0, width, height};
        input.pumpPlaceholder = {2, 2, 226, 128};
        input.infoPlaceholder = {2, 2, 592, 67};
        input.curvePlaceholder = {600, 2, 1030, 170};
        input.visibleCurvePanels = curvePanels;
        return LayoutMainWindow(input, measurer_, pointers_, displays_[0].valueFont);
    }

    FakeMeasurer measurer_;
    DataTypeDisplay displays_[kValueBoxCount];
    ValueBoxDisplays pointers_{};
};

TEST(LayoutUtilities, LargerAndSmaller) {
    EXPECT_EQ(MaxInt(3, -4), 3);
    EXPECT_EQ(MinInt(3, -4), -4);
    EXPECT_EQ(MaxIntDouble(3, 4.9), 4);     // the double is larger: truncated
    EXPECT_EQ(MaxIntDouble(3, 3.5), 3);
    EXPECT_EQ(MaxIntDouble(5, 2.5), 5);
    EXPECT_EQ(MaxIntDouble(-5, -1.5), -1);  // toward zero, not down
}

TEST_F(LayoutTest, OneRowOfBoxes) {
    const ValueBoxesGeometry g = PlaceValueBoxes(measurer_, pointers_, {100, 10, 800, 80}, 1);
    EXPECT_EQ(g.width, 550);
    EXPECT_EQ(g.labelExtents[0], (Size{20, 10}));
    EXPECT_EQ(g.valueExtents[kPressureBox], (Size{195, 30}));
    // Start at (103, 10 + 3 + 30); the box is one pixel right of the pen,
    // lw + vw + the default font's "-" (6) wide, the taller text high.
    EXPECT_EQ(g.boxes[0].box, (Rect{104, 14, 104 + 20 + 45 + 6, 43}));
    EXPECT_EQ(g.boxes[0].labelAt, (Point{108, 43 - 10}));  // centred on the taller value
    EXPECT_EQ(g.boxes[0].valueAt, (Point{128, 43}));
    EXPECT_EQ(g.boxes[kPressureBox].box.left, 104 + 3 * 80);
    EXPECT_EQ(g.boxes[kRespirationBox].valueAt, (Point{103 + 3 * 80 + 230 + 20 + 5, 43}));
}

TEST_F(LayoutTest, TwoRowsOfBoxes) {
    const ValueBoxesGeometry g = PlaceValueBoxes(measurer_, pointers_, {100, 10, 800, 80}, 2);
    EXPECT_EQ(g.width, 240 + 310);  // both rows' widths
    EXPECT_EQ(g.boxes[kTemperatureBox].box.bottom, 43);
    // The second row starts at the panel's left again, 30 + 3 lower.
    EXPECT_EQ(g.boxes[kPressureBox].box, (Rect{104, 76 - 30 + 1, 104 + 20 + 195 + 6, 76}));
    EXPECT_EQ(g.boxes[kRespirationBox].labelAt, (Point{103 + 230 + 5, 76 - 10}));
}

TEST_F(LayoutTest, LabelTallerThanValueStaysOnTheBottomLine) {
    displays_[0].labelFont = FontOfHeight(40);
    const ValueBoxesGeometry g = PlaceValueBoxes(measurer_, pointers_, {0, 0, 800, 80}, 1);
    EXPECT_EQ(g.boxes[0].labelAt.y, 3 + 40);
    EXPECT_EQ(g.boxes[0].box.top, 3 + 40 - 40 + 1);
}

// The regions for a client area: pump column, information region, value
// panel, curve region.
struct RegionCase {
    const char* what;
    int width;
    int rows;
    Rect info;
    Rect values;
};

TEST_F(LayoutTest, RegionsForClientWidths) {
    const RegionCase cases[] = {
        // 550 fits in 603 - 30: one row; the panel keeps the placeholder's bottom.
        {"one row", 1200, 1, {229, 2, 592, 597}, {595, 0, 1198, 67}},
        // 550 does not fit in 403 - 30: two rows, at least 2.5 x 30 tall.
        {"two rows", 1000, 2, {229, 2, 592, 597}, {595, 0, 998, 75}},
        // 363 is narrower than 803 / 2: a third of 363 + 803, the value panel
        // starting right at its edge.
        {"widened information region", 1400, 1, {229, 2, 229 + 388, 597}, {617, 0, 1398, 67}},
        // Two rows would leave boxes past the edge of 595..798: the panel
        // widens to the pressure box (221 + 7) and the boxes wrap to its
        // width: ЧСС SpO2 / Тем / АД / ЧДД, 4.5 x 30 tall.
        {"narrow window", 800, 4, {229, 2, 567, 597}, {570, 0, 798, 135}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const MainLayout layout = Layout(c.width, 600, 0);
        EXPECT_EQ(layout.valueRows, c.rows);
        EXPECT_EQ(layout.infoRegion, c.info);
        EXPECT_EQ(layout.valuePanel, c.values);
        EXPECT_EQ(layout.curveRegion, (Rect{c.values.left, c.values.bottom + 3, c.values.right, 597}));
        EXPECT_EQ(layout.pumpPanels[0], (Rect{2, 2, 226, 128}));
        EXPECT_EQ(layout.pumpPanels[2], (Rect{2, 2 + 2 * 129, 226, 128 + 2 * 129}));
        const ValueBoxesGeometry placed = PlaceValueBoxes(measurer_, pointers_, layout.valuePanel, layout.valueRows);
        EXPECT_EQ(placed.rows, c.rows);
        for (const ValueBoxGeometry& box : placed.boxes) {
            EXPECT_LE(box.box.right, layout.valuePanel.right - 3);
            EXPECT_LE(box.box.bottom, layout.valuePanel.bottom - 3);
        }
    }
}

TEST_F(LayoutTest, PumpColumnGrowsToWhatThePanelNeeds) {
    LayoutInput input;
    input.client = {0, 0, 1200, 600};
    input.pumpPlaceholder = {2, 2, 226, 128};
    input.infoPlaceholder = {2, 2, 592, 67};
    input.curvePlaceholder = {600, 2, 1030, 170};
    input.pumpPanelSize = {300, 100};  // wider, not taller
    const MainLayout layout = LayoutMainWindow(input, measurer_, pointers_, displays_[0].valueFont);
    EXPECT_EQ(layout.pumpPanels[0], (Rect{2, 2, 302, 128}));
    EXPECT_EQ(layout.pumpPanels[1], (Rect{2, 131, 302, 257}));
    EXPECT_EQ(layout.infoRegion.left, 305);
}

TEST_F(LayoutTest, CurveStacks) {
    // The curve region of a 1200 x 600 client is {595, 70, 1198, 597}: 527 high.
    struct StackCase {
        int panels;
        int height;  // of each slot
    };
    const StackCase cases[] = {{0, 0}, {1, 168}, {3, 168}, {13, 527 / 13}};
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.panels);
        const MainLayout layout = Layout(1200, 600, c.panels);
        ASSERT_EQ(static_cast<int>(layout.curvePanels.size()), c.panels);
        for (int k = 0; k < c.panels; ++k) {
            const Rect expected{595, 70 + k * c.height, 1198, 70 + (k + 1) * c.height - 3};
            EXPECT_EQ(layout.curvePanels[k], expected) << "panel " << k;
        }
        if (c.panels > 0) {
            EXPECT_LE(layout.curvePanels.back().bottom, layout.curveRegion.bottom);
        }
    }
}

TEST_F(LayoutTest, TinyClientLeavesEveryRegionEmpty) {
    const MainLayout layout = Layout(4, 4, 3);
    EXPECT_TRUE(layout.infoRegion.IsRectEmpty());
    EXPECT_TRUE(layout.valuePanel.IsRectEmpty());
    EXPECT_TRUE(layout.curveRegion.IsRectEmpty());
    ASSERT_EQ(layout.curvePanels.size(), 3u);
    for (const Rect& panel : layout.curvePanels) EXPECT_TRUE(panel.IsRectEmpty());
}

TEST_F(LayoutTest, InfoRegionStacksTheNonEmptyPatientLines) {
    std::string lines[kPatientLineCount];
    const Rect region{229, 2, 592, 597};

    InfoRegionGeometry none = PlaceInfoRegion(measurer_, FontOfHeight(10), region, lines);
    EXPECT_EQ(none.separatorY, 2 + 8);
    EXPECT_EQ(none.shownList, (Rect{229, 12, 592, 597}));
    EXPECT_EQ(none.patientLines, (Rect{229, 2, 592, 10}));

    lines[0] = "Иванов";
    lines[3] = "Палата 4";
    InfoRegionGeometry two = PlaceInfoRegion(measurer_, FontOfHeight(10), region, lines);
    EXPECT_TRUE(two.lineShown[0]);
    EXPECT_FALSE(two.lineShown[1]);
    EXPECT_EQ(two.lineAt[0], (Point{231, 2 + 4 + 11}));
    EXPECT_EQ(two.lineAt[3], (Point{231, 2 + 4 + 22}));
    EXPECT_EQ(two.separatorY, 2 + 4 + 22 + 4);
    EXPECT_EQ(two.shownList.top, two.separatorY + 2);
}

// A line wider than the region ends in the mark that it goes on: its
// longest beginning that fits with the mark. Lines start 2 pixels into the
// region and may reach 3 pixels before its right edge; a byte is 5 pixels.
TEST_F(LayoutTest, APatientLineThatDoesNotFitEndsInTheMark) {
    const Rect region{229, 2, 592, 597};  // lines from x 231 up to 589: 71 bytes
    const struct {
        size_t bytes;
        size_t kept;  // bytes of the line before the mark; all when whole
        bool marked;
    } cases[] = {
        {1, 1, false}, {71, 71, false}, {72, 70, true}, {300, 70, true},
    };
    for (const auto& c : cases) {
        std::string lines[kPatientLineCount];
        lines[2] = std::string(c.bytes, 'a');
        lines[2][0] = 'Z';
        const LOGFONT font = FontOfHeight(10);
        const InfoRegionGeometry g = PlaceInfoRegion(measurer_, font, region, lines);
        const std::string expected = lines[2].substr(0, c.kept) + (c.marked ? kLineGoesOn : "");
        EXPECT_EQ(g.lineText[2], expected) << c.bytes;
        EXPECT_LE(g.lineAt[2].x + measurer_.Extent(&font, g.lineText[2]).cx, region.right - 3) << c.bytes;
    }
    // Where not even one byte fits beside it, the mark stands alone.
    std::string lines[kPatientLineCount] = {"Иванов"};
    EXPECT_EQ(PlaceInfoRegion(measurer_, FontOfHeight(10), Rect{0, 0, 12, 100}, lines).lineText[0], kLineGoesOn);
}

}  // namespace
