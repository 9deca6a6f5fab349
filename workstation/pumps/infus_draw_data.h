// The record behind one infusion-pump panel of the main window: what the
// pump last reported, the rate, dose and run time the staff entered, their
// units and texts, and the panel's two buttons. The main window holds three,
// numbered 1 to 3.
//
// Rates are stored per hour and doses as amounts, both in ml (units мл, л)
// or mg (units мг, г); run times in seconds. The texts convert back into the
// units the staff chose.
#pragma once
#include <optional>
#include <string>

#include "platform/device_context.h"
#include "workstation/panels/panel_button.h"

// Marks a pump or manual-entry value that is not set (as int, double and
// float; a double compares equal to it exactly).
constexpr int UnsetValue = -473241527;

// A pump's state while nothing current is known of it: before its first
// status, and once its link has gone or fallen silent.
constexpr const char* kUnknownPumpStatus = "неизвестно";

// Amount units, as the entry dialogs' radio groups number them.
enum AmountUnit : int { kUnitMl = 0, kUnitL = 1, kUnitMg = 2, kUnitG = 3 };
// Time units of a rate.
enum TimeUnit : int { kUnitSec = 0, kUnitMin = 1, kUnitHour = 2 };

// "мл", "л", "мг", "г"; "???" for any other code.
const char* AmountUnitName(int amountUnit);
// An entry in this amount unit is stored times this: 1000 for л and г, else 1.
double AmountFactor(int amountUnit);
// A rate per this time unit is stored per hour times this: 3600 for сек, 60
// for мин, 1 for час (and for any other code).
double PerHourFactor(int timeUnit);

// Removes the zeros after a decimal point and then a point left last:
// "10.50" -> "10.5", "10.00" -> "10"; a text without "." is left alone.
void TrimTrailingZeros(std::string& text);

// The panel's value texts; "----" for a value that is 0 or less (the
// marker included). Two decimals, trailing zeros trimmed; below 0.1 two
// significant digits ("0.0028мл/сек").
std::string RateText(double rate, int amountUnit, int timeUnit);  // "0.17мл/мин", "1.5л/ч"
std::string DoseText(double dose, int amountUnit);                // "5мл", "1.5г"
std::string TimeText(int seconds);                                // "2ч", "1:30:00", "30мин"

// The longest run a pump is started for: 100 days.
constexpr int kMaxPumpRunSeconds = 8640000;

// The checks of a pump start, in their order, and the speed step of a start
// that passes them: step = rate x 3600 / K + 0.5, truncated toward zero.
struct PumpStartDecision {
    const char* refusal = nullptr;  // the staff's message; null: start
    int step = 0;
};
PumpStartDecision CheckPumpStart(int runTime, double rate, double speedFactorK);

// The refusal of a start whose speed step the pumps cannot take (beyond
// -20..20), naming the pump's largest rate (the step 20: 20 x K / 3600 per
// hour) in the panel's amount unit; empty for a step they take.
std::string SpeedStepRefusal(int step, double speedFactorK, int amountUnit);

// The refusal of a start whose rate (per hour, ml or mg) lies between the
// rates the pumps run: the speed step `step` (CheckPumpStart's) runs
// step x K / 3600 per hour, so the pump would run faster or slower than
// the rate entered. Names the nearest rates the pumps run, per hour in ml
// or mg; empty for a rate within 0.005 per hour of the step's.
std::string RateBetweenStepsRefusal(double rate, int step, double speedFactorK, int amountUnit);

// The texts of the starts refused for an unusable K or step.
extern const char* const kBadSpeedFactorText;
extern const char* const kBadSpeedStepText;

// Where a pump's control window goes, in screen coordinates: its top-left
// corner (frame included) for a window of `window` size. It stands beside
// the pump column (`column`, the three panels together), its top at its
// panel's top (`panelTop`), so that it covers none of the panels' buttons
// and a second click on the control button reaches the panel; on the
// column's left when it would leave `screen` on the right; moved onto the
// screen as far as needed when it fits on neither side, and upwards when it
// would leave the screen at the bottom.
constexpr int kControlWindowGap = 3;
platform::Point ControlWindowPlace(const platform::Rect& column, int panelTop, platform::Size window,
                                   const platform::Rect& screen);

class QCD_InfusManage;
struct InfusDrawData;

// What a pump panel needs of the window that holds it.
class InfusPanelOwner {
public:
    virtual ~InfusPanelOwner() = default;
    // Invalidates the whole window without erasing it.
    virtual void Repaint() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // The control button is drawn only in expert mode.
    virtual bool ExpertMode() const = 0;
    virtual int StopPump(int pump) = 0;
    // Opens the pump's control window beside the panel and sets
    // panel.controlWindow.
    virtual void OpenControlWindow(InfusDrawData& panel) = 0;
    // Closes panel.controlWindow and sets it to null.
    virtual void CloseControlWindow(InfusDrawData& panel) = 0;
};

struct InfusDrawData {
    InfusDrawData();
    // Everything but the owner, the control window and the number back to
    // the values of a fresh panel.
    void Reset();

    // Store the value given and derive the missing one from the run time:
    // dose = rate x time / 3600, rate = dose / time x 3600. A derivation
    // that would divide by a run time of 0 leaves the rate not set.
    void SetRate(double newRate);
    void SetVolume(double newDose);
    void SetTime(int seconds);

    // The panel in its rect. With `draw` false it only measures: sizes and
    // button places come out the same, nothing but the raised panel is
    // drawn. Returns the size the panel needs. Defined with the window-side
    // drawing (infus_drawing.cpp).
    platform::Size Draw(platform::DeviceContext& dc, bool draw);

    // True when a button takes the press (the control button also where it
    // is not drawn, outside expert mode).
    bool OnLButtonDown(platform::Point point);
    // True when a pressed button was clicked: the stop button stops the
    // pump, the control button opens or closes its control window.
    bool OnLButtonUp(platform::Point point);

    const char* AmountUnitName() const { return ::AmountUnitName(amountUnit); }

    InfusPanelOwner* owner = nullptr;
    QCD_InfusManage* controlWindow = nullptr;
    int number = -1;
    platform::Rect rect;
    PanelButton stopButton;
    PanelButton controlButton;
    std::string statusText;  // the last state reported on the bus, or "неизвестно"
    std::string alarmText;
    std::string informationText;
    double rate = UnsetValue;  // per hour, ml or mg
    double dose = UnsetValue;  // ml or mg
    int runTime = UnsetValue;  // seconds
    int statusValue = UnsetValue;  // the value field of the last status message
    int amountUnit = kUnitMl;
    int timeUnit = kUnitSec;
    std::string rateText;
    std::string timeText;
    std::string doseText;
    // What the program last sent this pump (SentLine), never its state.
    std::string sentText;
};

// The status line of a panel: "Статус: неизвестно" while nothing current
// is known; otherwise the last status on the CAN bus, which names no pump,
// said as such ("Статус (шина CAN, насос не указан): вводит"), with the
// status value in brackets when `withValue` and it is set.
std::string PumpStatusLine(const InfusDrawData& panel, bool withValue);

// The entry dialogs' keypad on one field: a digit appended; "," moves the
// field's decimal point to its end; "<-|" drops the last character; "x"
// empties the field.
void KeypadDigit(std::string& field, int digit);
void KeypadPoint(std::string& field);
void KeypadBackspace(std::string& field);
void KeypadClear(std::string& field);

// A number as the entry dialogs read it: a decimal number, with a decimal
// point or comma (platform::ReadWholeNumber); none when the text is not
// wholly such a number.
std::optional<double> ReadEntryNumber(const std::string& text);

// The run time of the time dialog's three fields: none while all three are
// empty or when the entry cannot be read (a field that holds text but not a
// decimal number, a total whose seconds do not fit an int). An empty field
// counts 0.
std::optional<int> TimeEntrySeconds(const std::string& hours, const std::string& minutes,
                                    const std::string& seconds);
// The first of the three fields (0 hours, 1 minutes, 2 seconds) that holds
// text but no decimal number; -1 when there is none.
int UnreadableTimeField(const std::string& hours, const std::string& minutes, const std::string& seconds);
// The time dialog's summary: "1ч 30мин " for "1", "30" and "".
std::string TimeEntrySummary(const std::string& hours, const std::string& minutes,
                             const std::string& seconds);
// The time dialog's fields for a run time; all empty for 0 or less.
struct TimeEntryFields {
    std::string hours, minutes, seconds;
};
TimeEntryFields TimeEntryFor(int runTime);

// The rate dialog: the value shown for a stored rate ("%.2lf" in the
// units; empty when not set), the unit text ("мл/мин"), and the stored
// rate of an entry (none when it cannot be read).
std::string RateEntryValue(double rate, int amountUnit, int timeUnit);
std::string RateEntryUnitText(int amountUnit, int timeUnit);
std::optional<double> RateFromEntry(const std::string& text, int amountUnit, int timeUnit);
// The dose dialog likewise.
std::string DoseEntryValue(double dose, int amountUnit);
std::optional<double> DoseFromEntry(const std::string& text, int amountUnit);
