// Vital values typed in by hand from the main window's value boxes: which
// values each box asks for, the checks of an entry, and what is stored.
#pragma once
#include <string>
#include <string_view>

#include "workstation/vitals/vital_values.h"

// The boxes in the main window's order.
enum class ManualEntryBox { kHeartRate, kSpO2, kTemperature, kPressure, kRespiration };
constexpr int kManualEntryBoxCount = 5;

// Every typed value must lie within this range, both ends included; SpO2,
// a percentage, at most 100.
constexpr float kManualEntryLow = 1.0f;
constexpr float kManualEntryHigh = 300.0f;
constexpr float kManualEntrySpO2High = 100.0f;

struct ManualEntryForm {
    int mode;          // 1: one value; 2: two values (the pressure)
    const char* text;  // title and labels; in mode 2 "title/first label/second label"
    float high;        // the highest value the box takes
};
const ManualEntryForm& ManualEntryFormOf(ManualEntryBox box);

// The values a box's dialog opens with: the current value, or for the
// pressure the systolic (first) and diastolic (second) value.
struct ManualEntryValues {
    float first = -1;
    float second = -1;
};
ManualEntryValues ManualEntryStart(ManualEntryBox box, const VitalValueSet& values);

// Stores an accepted entry into the current vital values, each value to one
// decimal place (as a value box shows it: the boxes are measured for at most
// three digits, a point and one more digit). A pressure entry also sets the
// mean pressure from the new pair, so that it never belongs to an older
// measurement.
void StoreManualEntry(ManualEntryBox box, const ManualEntryValues& entry, VitalValueSet& values);
// The typed value to one decimal place.
float ManualEntryStored(float typed);

// The mean pressure of a pair as the monitor's sinks make it: diastolic +
// (systolic - diastolic) / 3, the division cut toward zero; -1 (no value)
// when either value is missing (below 0).
float PressureMean(float diastolic, float systolic);

// The check of one typed value: a finite number with nothing after it
// ("Значение не задано", naming a text that is not blank as no number,
// otherwise), within low to high ("Значение выходит за допустимые пределы:
// от 1 до 300", naming the range, otherwise). Returns the message, empty when
// the value is taken; `value` receives every number that was read.
extern const char* const kManualEntryNotSet;
extern const char* const kManualEntryOutOfRange;
std::string CheckManualEntry(std::string_view text, float low, float high, float& value);

// The check of a typed pressure pair: the upper (systolic) value must not
// lie below the lower (diastolic) one ("Верхнее давление меньше нижнего"
// otherwise). Returns the message, empty when the pair is taken.
extern const char* const kManualEntryPressureOrder;
std::string CheckPressureOrder(float systolic, float diastolic);

// A two-value text split at its first two "/": title, first label, second
// label. `split` is false when the text lacks them.
struct ManualEntryTexts {
    bool split = false;
    std::string title;
    std::string firstLabel;
    std::string secondLabel;
};
ManualEntryTexts SplitManualEntryText(std::string_view text);
