#include "workstation/main_window/main_layout.h"

int MaxInt(int a, int b) { return a > b ? a : b; }
int MinInt(int a, int b) { return a < b ? a : b; }
int MaxIntDouble(int a, double b) { return b > a ? static_cast<int>(b) : a; }

namespace {

// The right-most column inside the value panel's raised frame.
int InnerRight(const Rect& valuePanel) { return valuePanel.right - 3; }

bool EveryBoxInside(const ValueBoxesGeometry& placed, const Rect& valuePanel) {
    for (const ValueBoxGeometry& box : placed.boxes)
        if (box.box.right > InnerRight(valuePanel)) return false;
    return true;
}

int WidestBox(const ValueBoxesGeometry& placed) {
    int widest = 0;
    for (const ValueBoxGeometry& box : placed.boxes) widest = MaxInt(widest, box.box.Width());
    return widest;
}

}  // namespace

ValueBoxesGeometry PlaceValueBoxes(TextMeasurer& measurer, const ValueBoxDisplays& displays,
                                   const Rect& valuePanel, int mode) {
    ValueBoxesGeometry result;
    for (int i = 0; i < kValueBoxCount; ++i) {
        const DataTypeDisplay& display = *displays[i];
        result.labelExtents[i] = measurer.Extent(&display.labelFont, display.label + " ");
        result.valueExtents[i] = measurer.Extent(&display.valueFont, display.widthSample);
    }
    const int defaultDash = measurer.Extent(nullptr, "-").cx;
    const int rowHeight = MaxInt(result.labelExtents[0].cy, result.valueExtents[0].cy);
    const int startX = valuePanel.left + 3;
    int x = startX;
    int y = valuePanel.top + 3 + rowHeight;
    int firstRowWidth = 0;

    for (int i = 0; i < kValueBoxCount; ++i) {
        const Size label = result.labelExtents[i];
        const Size value = result.valueExtents[i];
        const bool pastTheEdge = x > startX && x + label.cx + value.cx + defaultDash + 1 > InnerRight(valuePanel);
        if (mode >= 2 && (i == kPressureBox || pastTheEdge)) {
            firstRowWidth += x - startX;
            y += rowHeight + 3;
            x = startX;
            ++result.rows;
        }
        ValueBoxGeometry& box = result.boxes[i];
        box.box = {x + 1, y - MaxInt(value.cy, label.cy) + 1, x + label.cx + value.cx + defaultDash + 1, y};
        box.labelAt = {x + 5, y - MaxInt(0, (value.cy - label.cy) / 2)};
        x += label.cx;
        box.valueAt = {x + 5, y};
        x += value.cx + measurer.Extent(&displays[i]->valueFont, "-").cx;
    }
    result.width = firstRowWidth + (x - startX);
    return result;
}

MainLayout LayoutMainWindow(const LayoutInput& input, TextMeasurer& measurer,
                            const ValueBoxDisplays& displays, const LOGFONT& heartRateValueFont) {
    const Rect& client = input.client;
    MainLayout layout;

    // The pump column: the placeholder grown to what the first panel needs.
    Rect pump = input.pumpPlaceholder;
    pump.right = pump.left + MaxInt(pump.Width(), input.pumpPanelSize.cx);
    pump.bottom = pump.top + MaxInt(pump.Height(), input.pumpPanelSize.cy);
    for (int i = 0; i < kPumpPanelCount; ++i) {
        layout.pumpPanels[i] = pump;
        layout.pumpPanels[i].OffsetRect(0, i * (pump.Height() + kLayoutGap));
    }

    Rect& info = layout.infoRegion;
    info = input.infoPlaceholder;
    info.left = layout.pumpPanels[0].right + kLayoutGap;
    info.bottom = client.bottom - kLayoutGap;

    // The value panel: one row of boxes when they fit with 30 pixels to
    // spare, else two; at least rows + 1/2 times the height of "99" tall.
    Rect& values = layout.valuePanel;
    values = {info.right + kLayoutGap, 0, client.right - 2, input.infoPlaceholder.bottom};
    layout.valueBoxes = PlaceValueBoxes(measurer, displays, values, 0);
    layout.valueRows = layout.valueBoxes.width > values.Width() - 30 ? 2 : 1;
    const int digitsHeight = measurer.Extent(&heartRateValueFont, "99").cy;
    values.bottom = MaxIntDouble(values.bottom, values.top + (layout.valueRows + 0.5) * digitsHeight);

    // A narrow information region takes a third of the width it shares with
    // the value panel, which then starts right at its edge.
    if (info.Width() < values.Width() / 2) {
        info.right = info.left + (info.Width() + values.Width()) / 3;
        values.left = info.right;
    }

    // Boxes that their rows would leave past the panel's right edge (a
    // narrow window) are never hidden: the panel widens to the widest box,
    // taking width from the information region down to a third of what the
    // two share, and the boxes take as many rows as that width needs.
    ValueBoxesGeometry placed = PlaceValueBoxes(measurer, displays, values, layout.valueRows);
    if (placed.rows != layout.valueRows || !EveryBoxInside(placed, values)) {
        const int needed = 3 + 1 + WidestBox(placed) + 3;
        if (values.Width() < needed) {
            values.left = MaxInt(values.right - needed, info.left + (values.right - info.left) / 3);
            info.right = values.left - kLayoutGap;
        }
        placed = PlaceValueBoxes(measurer, displays, values, 2);
        layout.valueRows = placed.rows;
        values.bottom = MaxIntDouble(values.bottom, values.top + (layout.valueRows + 0.5) * digitsHeight);
        for (const ValueBoxGeometry& box : placed.boxes) values.bottom = MaxInt(values.bottom, box.box.bottom + 3);
    }

    // The lasting marks (a replay, a silent monitor, a running cuff
    // measurement) lie below the boxes; the panel grows to hold them.
    if (input.valueMarksHeight > 0) {
        int rowsBottom = values.top;
        for (const ValueBoxGeometry& box : PlaceValueBoxes(measurer, displays, values, layout.valueRows).boxes)
            rowsBottom = MaxInt(rowsBottom, box.box.bottom);
        layout.valueMarks = {values.left + 3, rowsBottom + 3, values.right - 3,
                             rowsBottom + 3 + input.valueMarksHeight};
        values.bottom = MaxInt(values.bottom, layout.valueMarks.bottom + 3);
    }

    Rect& curves = layout.curveRegion;
    curves = values;
    curves.top = values.bottom + kLayoutGap;
    curves.bottom = client.bottom - kLayoutGap;

    const int panelHeight = MinInt(input.curvePlaceholder.Height(),
                                   curves.Height() / MaxInt(1, input.visibleCurvePanels));
    for (int k = 0; k < input.visibleCurvePanels; ++k)
        layout.curvePanels.push_back({curves.left, curves.top + k * panelHeight, curves.right,
                                      curves.top + (k + 1) * panelHeight - kLayoutGap});
    return layout;
}

const char kLineGoesOn[] = "…";

namespace {

// The line as it fits between `left` and `right`: whole, or its longest
// beginning that fits with the mark behind it (the mark alone when nothing
// else fits).
std::string FittedLine(TextMeasurer& measurer, const LOGFONT& font, const std::string& line, int left, int right) {
    const auto fits = [&](const std::string& text) { return left + measurer.Extent(&font, text).cx <= right; };
    if (fits(line)) return line;
    size_t low = 0, high = line.size();  // the beginning of `low` bytes fits with the mark
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (fits(line.substr(0, middle) + kLineGoesOn)) low = middle;
        else high = middle - 1;
    }
    return line.substr(0, low) + kLineGoesOn;
}

}  // namespace

InfoRegionGeometry PlaceInfoRegion(TextMeasurer& measurer, const LOGFONT& font, const Rect& region,
                                   const std::string (&lines)[kPatientLineCount]) {
    InfoRegionGeometry result;
    int y = 4;
    for (int i = 0; i < kPatientLineCount; ++i) {
        if (lines[i].empty()) continue;
        y += measurer.Extent(&font, lines[i]).cy + 1;
        result.lineAt[i] = {region.left + 2, region.top + y};
        result.lineShown[i] = true;
        result.lineText[i] = FittedLine(measurer, font, lines[i], result.lineAt[i].x, region.right - 3);
    }
    y += 4;
    result.separatorY = region.top + y;
    result.patientLines = {region.left, region.top, region.right, result.separatorY};
    result.shownList = {region.left, result.separatorY + 2, region.right, region.bottom};
    return result;
}
