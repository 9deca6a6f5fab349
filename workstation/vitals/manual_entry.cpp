/*
 * Implements the manual-entry helpers declared with it. A form table indexed by box gives each
 * dialog its mode, text and upper bound, and ManualEntryStart fills the dialog from the current
 * vital values. CheckManualEntry validates each typed text, and CheckPressureOrder validates a
 * pressure pair. StoreManualEntry writes the accepted numbers back, rounded to one decimal. For
 * the pressure it also writes a mean computed from the new pair the same way the monitor sinks
 * compute it.
 */
#include "workstation/vitals/manual_entry.h"

#include <cmath>
#include <cstdio>

#include "platform/locale.h"

const char* const kManualEntryNotSet = "Значение не задано";
const char* const kManualEntryOutOfRange = "Значение выходит за допустимые пределы";
const char* const kManualEntryPressureOrder = "Верхнее давление меньше нижнего";

const ManualEntryForm& ManualEntryFormOf(ManualEntryBox box) {
    // Entries must follow the enum's order because the table is indexed by the enum's value. Only
    // SpO2 is capped at 100. The pressure text holds a title and two labels separated by "/",
    // which SplitManualEntryText takes apart.
    static const ManualEntryForm kForms[kManualEntryBoxCount] = {
        {1, "значение ЧСС (в ручном режиме)", kManualEntryHigh},
        {1, "значение SpO2 (в ручном режиме)", kManualEntrySpO2High},
        {1, "значение температуры (в ручном режиме)", kManualEntryHigh},
        {2, "значение давления (в ручном режиме)/верхнее давление/нижнее давление", kManualEntryHigh},
        {1, "значение ЧДД (в ручном режиме)", kManualEntryHigh},
    };
    return kForms[static_cast<int>(box)];
}

namespace {

// The value of a one-value box.
float VitalValueSet::*OneValue(ManualEntryBox box) {
    switch (box) {
        case ManualEntryBox::kSpO2: return &VitalValueSet::spo2;
        case ManualEntryBox::kTemperature: return &VitalValueSet::temperature;
        case ManualEntryBox::kRespiration: return &VitalValueSet::respiration;
        // The default covers the heart rate and also the pressure, so every caller handles the
        // pressure before calling this, as both callers here do.
        default: return &VitalValueSet::heartRate;
    }
}

}  // namespace

ManualEntryValues ManualEntryStart(ManualEntryBox box, const VitalValueSet& values) {
    // A one-value box opens with -1 as its unused second value.
    if (box == ManualEntryBox::kPressure) return {ReadVital(values.systolic), ReadVital(values.diastolic)};
    return {ReadVital(values.*OneValue(box)), -1};
}

// The product is rounded in double: 36.66 becomes 366.6, rounds to 367 and gives 36.7. Halves
// round away from zero.
float ManualEntryStored(float typed) { return static_cast<float>(std::round(double(typed) * 10) / 10); }

void StoreManualEntry(ManualEntryBox box, const ManualEntryValues& entry, VitalValueSet& values) {
    const float first = ManualEntryStored(entry.first);
    // For the pressure, the first value is the systolic and the second the diastolic.
    if (box != ManualEntryBox::kPressure) {
        WriteVital(values.*OneValue(box), first);
        return;
    }
    const float second = ManualEntryStored(entry.second);
    WriteVital(values.systolic, first);
    WriteVital(values.diastolic, second);
    // The mean is taken from the rounded pair: systolic 120 and diastolic 80 give 80 + trunc(40 /
    // 3) = 93.
    WriteVital(values.mean, PressureMean(second, first));
}

float PressureMean(float diastolic, float systolic) {
    // Any missing value, meaning below 0, makes the mean missing as well.
    if (diastolic < 0 || systolic < 0) return -1;
    // trunc cuts toward zero: 121 over 80 gives 41 / 3 = 13.67, so the mean is 93.
    return diastolic + std::trunc((systolic - diastolic) / 3);
}

std::string CheckManualEntry(std::string_view text, float low, float high, float& value) {
    float read = 0;
    if (!platform::ReadWholeNumber(text, read)) return platform::RefusedNumberText(kManualEntryNotSet, text);
    // The number is handed back before the range check, so the caller also sees a value that is
    // refused.
    value = read;
    if (read < low || read > high) {
        char range[64];
        // %g prints 1 and 300 without trailing zeros or a decimal point.
        std::snprintf(range, sizeof range, ": от %g до %g", low, high);
        return kManualEntryOutOfRange + std::string(range);
    }
    return {};
}

std::string CheckPressureOrder(float systolic, float diastolic) {
    // Equal upper and lower values are accepted.
    return systolic < diastolic ? kManualEntryPressureOrder : std::string();
}

ManualEntryTexts SplitManualEntryText(std::string_view text) {
    ManualEntryTexts texts;
    const size_t first = text.find('/');
    // Without a "/" the result is not split and all three texts are empty.
    if (first == std::string_view::npos) return texts;
    const size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) return texts;
    texts.split = true;
    texts.title = text.substr(0, first);
    texts.firstLabel = text.substr(first + 1, second - first - 1);
    // Everything after the second "/" goes to the second label, further slashes included. "T/A/B"
    // gives T, A and B.
    texts.secondLabel = text.substr(second + 1);
    return texts;
}
