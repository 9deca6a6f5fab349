// The main window's painters: the information region and the value boxes,
// drawn into the window's back buffer from the layout of this paint.
#pragma once
#include <string>
#include <vector>

#include "platform/device_context.h"
#include "workstation/main_window/main_layout.h"
#include "workstation/vitals/monitor_data_sinks.h"
#include "workstation/vitals/vital_values.h"

// The background of the main window and of its regions.
constexpr COLORREF kMainWindowBackground = 0x000000;
// A needed missing value's box in the blink's on phase: light red.
constexpr COLORREF kNeededValueBlink = 0x6464FF;

// Measures text in the device context with each font created and selected
// for the one measurement, as painting selects it.
class DeviceTextMeasurer : public TextMeasurer {
public:
    explicit DeviceTextMeasurer(platform::DeviceContext& dc) : dc_(dc) {}
    Size Extent(const LOGFONT* font, std::string_view text) override;

private:
    platform::DeviceContext& dc_;
};

// The five display records in box order.
ValueBoxDisplays MainWindowValueDisplays();

// The raised information region with the non-empty patient lines, the
// separator and the shown-string list below it; returns where they went.
InfoRegionGeometry DrawInfoRegion(platform::DeviceContext& dc, const Rect& region,
                                  const std::string (&patientLines)[kPatientLineCount]);

// Mode 0 measures only; 1 draws the boxes in one row, 2 in two rows. Each
// display record keeps its box in boxRect. Returns the width as
// PlaceValueBoxes gives it. `band`, when given, gets the rows the boxes draw
// in, from the value panel's left edge: texts may run on to the right past
// the panel, never above or below the band.
// `pressureOutdated`: the pressure shown is a silent or stopped monitor's,
// drawn in the grey of a missing value.
int DrawValueBoxes(platform::DeviceContext& dc, const Rect& valuePanel, int mode,
                   const VitalValueSet& values, Rect* band = nullptr, bool pressureOutdated = false);

// The lasting marks of the value area, one a line inside `area`: a replay
// in black on yellow, a silent or unreadable monitor in white on red, a
// running cuff measurement in white.
void DrawValueMarks(platform::DeviceContext& dc, const Rect& area,
                    const std::vector<MonitorDataSinks::ValueMark>& marks);
const char* ValueMarkText(MonitorDataSinks::ValueMark mark);
// The height one mark takes.
int ValueMarkLineHeight(TextMeasurer& measurer);

// One box at its place. While a protocol runs a missing value gets a raised
// box, light red in the blink's on phase when a block waits for it.
void DrawValueBox(platform::DeviceContext& dc, DataTypeDisplay& display, int needFlag, float value,
                  int mode, const ValueBoxGeometry& place);
void DrawPressureBox(platform::DeviceContext& dc, DataTypeDisplay& display, int needFlag,
                     float diastolic, float systolic, float mean, int mode,
                     const ValueBoxGeometry& place, bool outdated = false);
