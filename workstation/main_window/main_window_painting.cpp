/*
 * Draws the main window's information region, value boxes and value marks through a platform
 * device context. Positions come from the Qt-free layout functions PlaceValueBoxes and
 * PlaceInfoRegion, fed by a DeviceTextMeasurer on the same context, so text is cut and placed with
 * the extents it is drawn with. DrawValueBoxes places the boxes for its mode, reports the band
 * they cover and draws each box in the order of ValueBoxIndex. Text alignment, pens and clips are
 * put back after drawing, and fonts are held in SelectFontScope objects.
 */
#include "workstation/main_window/main_window_painting.h"

#include <algorithm>
#include <cstdio>

#include "workstation/panels/panel_button.h"
#include "protocol-library/host_services.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/shown/show_strings_drawing.h"

using platform::DeviceContext;

namespace {

// Passed as the last SelectFontScope argument for every text drawn here, so the texts leave what
// lies beneath them.
constexpr int kTransparent = 1;  // SelectFontScope's background request

// A box's label and value texts, in its colours, bottom-left at their points.
void DrawBoxTexts(DeviceContext& dc, const DataTypeDisplay& display, const ValueBoxGeometry& place,
                  COLORREF labelColour, COLORREF valueColour, const std::string& valueText) {
    {
        // The label's font scope ends at the closing brace, so the value font is selected only
        // after the label font has been given back.
        SelectFontScope label(display.labelFont, labelColour, dc, 0, kTransparent);
        dc.TextOut(place.labelAt.x, place.labelAt.y, display.label);
    }
    SelectFontScope value(display.valueFont, valueColour, dc, 0, kTransparent);
    dc.TextOut(place.valueAt.x, place.valueAt.y, valueText);
}

// A needed value blinks: the box takes kNeededValueBlink while the blink phase is on, else the
// window background; a zero needFlag never blinks.
void DrawMissingValueBox(DeviceContext& dc, const Rect& box, int needFlag) {
    DrawRaisedPanel(dc, box, needFlag && IsBlinkPhaseOn() ? kNeededValueBlink : kMainWindowBackground);
}

// The rows of the value panel, its boxes and their texts' cells, whose
// heights are the fonts' and do not depend on the value shown.
Rect ValueBoxesBand(const ValueBoxesGeometry& geometry, const Rect& valuePanel) {
    // The band starts as the whole panel's raised frame and grows to take in each box's raised
    // frame and the full height of each label and value text above its baseline; CKavrelDlg keeps
    // it as the region a value-box repaint covers.
    Rect band = RaisedPanelExtent(valuePanel);
    for (int i = 0; i < kValueBoxCount; ++i) {
        const ValueBoxGeometry& place = geometry.boxes[i];
        const Rect box = RaisedPanelExtent(place.box);
        band.top = std::min({band.top, box.top, place.labelAt.y - geometry.labelExtents[i].cy,
                             place.valueAt.y - geometry.valueExtents[i].cy});
        band.bottom = std::max({band.bottom, box.bottom, place.labelAt.y, place.valueAt.y});
        band.right = std::max(band.right, box.right);
    }
    return band;
}

}  // namespace

// A null font measures in a default platform::Font, selected only for the measurement and swapped
// back afterwards.
Size DeviceTextMeasurer::Extent(const LOGFONT* font, std::string_view text) {
    if (!font) {
        platform::Font previous = dc_.SelectFont(platform::Font{});
        Size extent = dc_.GetTextExtent(text);
        dc_.SelectFont(previous);
        return extent;
    }
    SelectFontScope scope(*font, dc_, 0);
    return dc_.GetTextExtent(text);
}

// The order must match ValueBoxIndex, since PlaceValueBoxes and DrawValueBoxes index boxes by it.
ValueBoxDisplays MainWindowValueDisplays() {
    return {&HeartRateDisplay, &SpO2Display, &TemperatureDisplay, &PressureDisplay, &RespirationDisplay};
}

InfoRegionGeometry DrawInfoRegion(DeviceContext& dc, const Rect& region,
                                  const std::string (&patientLines)[kPatientLineCount]) {
    DrawRaisedPanel(dc, region, kMainWindowBackground);
    const LOGFONT& font = PumpTextDisplay.labelFont;
    // The measurer is built on the same context after this font is selected, so PlaceInfoRegion
    // cuts lines by the extents they are drawn with.
    SelectFontScope scope(font, 0xFFFFFF, dc, 0, kTransparent);
    DeviceTextMeasurer measurer(dc);
    const InfoRegionGeometry geometry = PlaceInfoRegion(measurer, font, region, patientLines);

    // The geometry's points are bottom-left corners, hence TA_BOTTOM.
    const unsigned previousAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    for (int i = 0; i < kPatientLineCount; ++i)
        if (geometry.lineShown[i]) dc.TextOut(geometry.lineAt[i].x, geometry.lineAt[i].y, geometry.lineText[i]);
    dc.SetTextAlign(previousAlign);

    // A white separator 2 pixels wide, drawn from one pixel inside the left edge to three short of
    // the right.
    const platform::Pen previousPen = dc.SelectPen({platform::PS_SOLID, 2, 0xFFFFFF});
    dc.MoveTo(region.left + 1, geometry.separatorY);
    dc.LineTo(region.right - 3, geometry.separatorY);
    dc.SelectPen(previousPen);

    PaintShowStrings(dc, geometry.shownList);
    return geometry;
}

int DrawValueBoxes(DeviceContext& dc, const Rect& valuePanel, int mode, const VitalValueSet& values,
                   Rect* band, bool pressureOutdated) {
    DeviceTextMeasurer measurer(dc);
    const ValueBoxesGeometry geometry = PlaceValueBoxes(measurer, MainWindowValueDisplays(), valuePanel, mode);
    // The band is taken from the same geometry the boxes are drawn with, before any drawing.
    if (band) *band = ValueBoxesBand(geometry, valuePanel);
    // In mode 0 no panel is drawn and each box call only records its boxRect, so mode 0 measures
    // without drawing.
    if (mode != 0) DrawRaisedPanel(dc, valuePanel, kMainWindowBackground);
    const unsigned previousAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);

    const auto& boxes = geometry.boxes;
    DrawValueBox(dc, HeartRateDisplay, IsValueNeeded(nuvor::value_kind::kCHSS), ReadVital(values.heartRate), mode,
                 boxes[kHeartRateBox]);
    DrawValueBox(dc, SpO2Display, IsValueNeeded(nuvor::value_kind::kSPO2), ReadVital(values.spo2), mode, boxes[kSpO2Box]);
    DrawValueBox(dc, TemperatureDisplay, IsValueNeeded(nuvor::value_kind::kTEMP), ReadVital(values.temperature),
                 mode, boxes[kTemperatureBox]);
    DrawPressureBox(dc, PressureDisplay, IsValueNeeded(nuvor::value_kind::kAD), ReadVital(values.diastolic),
                    ReadVital(values.systolic), ReadVital(values.mean), mode, boxes[kPressureBox], pressureOutdated);
    DrawValueBox(dc, RespirationDisplay, IsValueNeeded(nuvor::value_kind::kCHDD), ReadVital(values.respiration),
                 mode, boxes[kRespirationBox]);

    dc.SetTextAlign(previousAlign);
    return geometry.width;
}

const char* ValueMarkText(MonitorDataSinks::ValueMark mark) {
    switch (mark) {
        case MonitorDataSinks::ValueMark::kReplay: return "ЗАПИСЬ из r.bin: значения не от пациента";
        case MonitorDataSinks::ValueMark::kSilent: return "Монитор не отвечает";
        case MonitorDataSinks::ValueMark::kUnreadable: return "Данные монитора не читаются";
        case MonitorDataSinks::ValueMark::kCuffRunning: return "Идет измерение давления";
    }
    // A mark that the switch does not list draws an empty line.
    return "";
}

int ValueMarkLineHeight(TextMeasurer& measurer) {
    return measurer.Extent(&PumpTextDisplay.labelFont, "Ay").cy + 2;
}

void DrawValueMarks(DeviceContext& dc, const Rect& area, const std::vector<MonitorDataSinks::ValueMark>& marks) {
    // The clip keeps the lines inside `area`, so marks beyond its height are cut off at its
    // bottom.
    if (marks.empty() || area.Width() <= 0 || area.Height() <= 0) return;
    DeviceTextMeasurer measurer(dc);
    const int line = ValueMarkLineHeight(measurer);
    dc.SetClipRect(area);
    const unsigned previousAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    int top = area.top;
    for (MonitorDataSinks::ValueMark mark : marks) {
        const char* text = ValueMarkText(mark);
        COLORREF colour = 0xFFFFFF;
        if (mark != MonitorDataSinks::ValueMark::kCuffRunning) {
            const bool replay = mark == MonitorDataSinks::ValueMark::kReplay;
            const Size extent = measurer.Extent(&PumpTextDisplay.labelFont, text);
            // Each mark but the cuff measurement gets a coloured cell 8 pixels wider than its
            // text, capped at area.right and one pixel short of the line height.
            const COLORREF cell = replay ? 0x00FFFF : 0x0000FF;  // yellow, red
            dc.FillSolidRect({area.left, top, std::min(area.right, area.left + extent.cx + 8), top + line - 1}, cell);
            colour = replay ? 0x000000 : 0xFFFFFF;
        }
        SelectFontScope font(PumpTextDisplay.labelFont, colour, dc, 0, kTransparent);
        // The baseline sits 2 pixels above the line's bottom, matching the 2 pixels
        // ValueMarkLineHeight adds to the height of "Ay".
        dc.TextOut(area.left + 4, top + line - 2, text);
        top += line;
    }
    dc.SetTextAlign(previousAlign);
    dc.RemoveClip();
}

void DrawValueBox(DeviceContext& dc, DataTypeDisplay& display, int needFlag, float value, int mode,
                  const ValueBoxGeometry& place) {
    display.boxRect = place.box;
    // Mode 0 only records where the box is.
    if (mode == 0) return;
    // A value of 0 or less counts as none: the box is drawn as missing only while a protocol runs,
    // and its text stays "---".
    if (IsProtocolRunning() && value <= 0) DrawMissingValueBox(dc, place.box, needFlag);
    char text[32] = "---";
    // %g drops trailing zeros: 36.6 gives "36.6" and 120 gives "120".
    if (value > 0) std::snprintf(text, sizeof text, "%g", value);
    DrawBoxTexts(dc, display, place, display.LabelColour(value), display.ValueColour(value), text);
}

void DrawPressureBox(DeviceContext& dc, DataTypeDisplay& display, int needFlag, float diastolic,
                     float systolic, float mean, int mode, const ValueBoxGeometry& place, bool outdated) {
    display.boxRect = place.box;
    if (mode == 0) return;
    // The box counts as missing only when all three pressures lack a value.
    if (IsProtocolRunning() && diastolic <= 0 && systolic <= 0 && mean <= 0)
        DrawMissingValueBox(dc, place.box, needFlag);
    char text[96] = "---";
    if (diastolic > 0 || systolic > 0 || mean > 0) {
        // A part without a value shows dashes, as a box without one does:
        // the -1 that marks it is no pressure.
        char parts[3][32];
        const float values[3] = {diastolic, systolic, mean};
        for (int i = 0; i < 3; ++i) {
            if (values[i] > 0) std::snprintf(parts[i], sizeof parts[i], "%g", values[i]);
            else std::snprintf(parts[i], sizeof parts[i], "---");
        }
        // Diastolic comes first: diastolic 80, systolic 120 and mean -1 give "80/120 (---)".
        std::snprintf(text, sizeof text, "%s/%s (%s)", parts[0], parts[1], parts[2]);
    }
    // Outdated pressures draw both texts in kNoValueColour, whatever the values are.
    if (outdated) {
        DrawBoxTexts(dc, display, place, DataTypeDisplay::kNoValueColour, DataTypeDisplay::kNoValueColour, text);
        return;
    }
    DrawBoxTexts(dc, display, place, display.LabelColour3(diastolic, systolic, mean),
                 display.ValueColour3(diastolic, systolic, mean), text);
}
