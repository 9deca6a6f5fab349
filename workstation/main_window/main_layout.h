// The layout of the main window's regions, worked out anew at every paint
// from the client size, the three placeholder rectangles, the size the pump
// panels need, the text extents of the value boxes and the number of visible
// curve panels. Qt-free: text is measured through a TextMeasurer, so the
// layout is the same for any measurer that gives the same extents.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/logfont.h"
#include "workstation/display/data_type_display.h"
#include "workstation/panels/panel_counts.h"
#include "workstation/settings_files.h"

using platform::Point;
using platform::Rect;
using platform::Size;

// Integer helpers of the layout. The double is truncated toward zero when it
// is the larger.
int MaxInt(int a, int b);
int MinInt(int a, int b);
int MaxIntDouble(int a, double b);

// Extents of text as the painter's device context gives them.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The extent of the text in the font; a null font is the device
    // context's default font.
    virtual Size Extent(const LOGFONT* font, std::string_view text) = 0;
};

constexpr int kLayoutGap = 3;
constexpr int kValueBoxCount = 5;

// Boxes in their order: heart rate, SpO2, temperature, pressure, respiration.
enum ValueBoxIndex { kHeartRateBox, kSpO2Box, kTemperatureBox, kPressureBox, kRespirationBox };
using ValueBoxDisplays = std::array<const DataTypeDisplay*, kValueBoxCount>;

// One value box: its rectangle and the bottom-left points of its label and
// value texts.
struct ValueBoxGeometry {
    Rect box;
    Point labelAt;
    Point valueAt;
    friend bool operator==(const ValueBoxGeometry&, const ValueBoxGeometry&) = default;
};

struct ValueBoxesGeometry {
    std::array<Size, kValueBoxCount> labelExtents{};  // the label and one space, label font
    std::array<Size, kValueBoxCount> valueExtents{};  // the width sample, value font
    std::array<ValueBoxGeometry, kValueBoxCount> boxes{};
    // Modes 0 and 1: the width of the one row; mode 2: both rows' widths added.
    int width = 0;
    int rows = 1;
    friend bool operator==(const ValueBoxesGeometry&, const ValueBoxesGeometry&) = default;
};

// Places the five boxes in the value panel, in one row (modes 0 and 1) or
// in two (mode 2: pressure and respiration rate in the second row). In modes
// 2 and up a box that would reach past the panel's right edge starts a
// further row, so that a narrow panel shows every box (mode 2 is then the
// number of rows that needs, as LayoutMainWindow gives it).
ValueBoxesGeometry PlaceValueBoxes(TextMeasurer& measurer, const ValueBoxDisplays& displays,
                                   const Rect& valuePanel, int mode);

struct LayoutInput {
    Rect client;
    Rect pumpPlaceholder;   // the smallest pump panel
    Rect infoPlaceholder;   // top and right of the information region, bottom of the value panel
    Rect curvePlaceholder;  // its height is the largest height of one curve panel
    Size pumpPanelSize;     // what the first pump panel needs; {} when it needs nothing more
    int visibleCurvePanels = 0;
    // The height of the lasting marks below the value boxes; 0: none.
    int valueMarksHeight = 0;
};

struct MainLayout {
    std::array<Rect, kPumpPanelCount> pumpPanels{};
    Rect infoRegion;
    Rect valuePanel;
    int valueRows = 1;
    Rect curveRegion;
    std::vector<Rect> curvePanels;  // one per visible panel, top to bottom
    ValueBoxesGeometry valueBoxes;  // as measured for the row decision
    Rect valueMarks;                // inside the value panel, below its boxes; empty: none
    friend bool operator==(const MainLayout&, const MainLayout&) = default;
};

// The regions of the main window. `heartRateValueFont` sizes the value
// panel's height; the boxes are measured with their displays' fonts.
MainLayout LayoutMainWindow(const LayoutInput& input, TextMeasurer& measurer,
                            const ValueBoxDisplays& displays, const LOGFONT& heartRateValueFont);

struct InfoRegionGeometry {
    // The bottom-left point of each patient line; empty lines get none.
    std::array<Point, kPatientLineCount> lineAt{};
    std::array<bool, kPatientLineCount> lineShown{};
    // Each line as drawn: a line wider than the region is cut where it still
    // fits with the mark kLineGoesOn behind it.
    std::array<std::string, kPatientLineCount> lineText{};
    int separatorY = 0;
    Rect patientLines;  // from the region's top to the separator
    Rect shownList;     // from 2 pixels below the separator to the region's bottom
};

// Ends a patient line that the information region cuts: "…".
extern const char kLineGoesOn[];

// The patient lines stacked from the top of the information region in
// `font`, the separator below them and the shown-string list below that.
InfoRegionGeometry PlaceInfoRegion(TextMeasurer& measurer, const LOGFONT& font, const Rect& region,
                                   const std::string (&lines)[kPatientLineCount]);
