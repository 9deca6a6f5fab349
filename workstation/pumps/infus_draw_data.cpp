/*
 * Converts a pump panel's stored rate, in ml or mg per hour, its dose and its run time into the
 * texts the panels and the entry dialog show, and reads entered texts back into those units.
 * CheckPumpStart and the two refusal helpers decide whether a rate can go to the pump as a whole
 * number of speed steps, each worth K/3600 per hour. InfusDrawData keeps rate, dose and time
 * consistent through its setters, and handles its Stop and control buttons' press and release
 * through its owner.
 */
#include "workstation/pumps/infus_draw_data.h"

#include "workstation/links/infusomat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/locale.h"

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// printf formatting into a string of any length, in the C locale the
// program runs in.
template <class... Args>
std::string Format(const char* format, Args... args) {
    // snprintf with no buffer returns the length needed, e.g. 4 for "%.2lf" of 1.5; an error or
    // empty result gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string TwoDecimals(double value) {
    std::string text = Format("%.2lf", value);
    return text;
}

// A rate or dose as the panels show it: two decimals, and for a value below
// 0.1 as many as keep two significant digits, so that a small rate (10 ml/h
// is 0.0028 мл/сек) never shows as 0 or as twice what it is.
std::string ShownAmount(double value) {
    constexpr int kMostDecimals = 9;
    int decimals = 2;
    // Below 0.1 the decimals reach one past the first significant digit: 0.0028 has floor(log10) =
    // -3, so 4 decimals; 0.05 gets 3, "0.050". Zero, negatives and NaN keep 2.
    if (value > 0 && value < 0.1)
        decimals = std::min(kMostDecimals, 1 - static_cast<int>(std::floor(std::log10(value))));
    return Format("%.*lf", decimals, value);
}

const char* RateTimeSuffix(int timeUnit) {
    switch (timeUnit) {
        case kUnitSec: return "сек";
        case kUnitMin: return "мин";
        case kUnitHour: return "ч";
        default: return "???";
    }
}

const char* EntryTimeUnitName(int timeUnit) {
    switch (timeUnit) {
        case kUnitSec: return "сек";
        case kUnitMin: return "мин";
        case kUnitHour: return "час";
        default: return "???";
    }
}

bool IsSet(double value) { return value != UnsetValue; }

}  // namespace

const char* const kBadSpeedFactorText =
    "Коэффициент K скорости инфузомата в параметрах некорректен. Введение отменено";
const char* const kBadSpeedStepText = "Некорректное значение скорости введения. Введение отменено";

const char* AmountUnitName(int amountUnit) {
    switch (amountUnit) {
        case kUnitMl: return "мл";
        case kUnitL: return "л";
        case kUnitMg: return "мг";
        case kUnitG: return "г";
        default: return "???";
    }
}

// Stored amounts are ml or mg; litres and grams are a thousand of them.
double AmountFactor(int amountUnit) {
    return amountUnit == kUnitL || amountUnit == kUnitG ? 1000.0 : 1.0;
}

// Units of this time per hour, since stored rates are per hour; 1 for hours and unknown units.
double PerHourFactor(int timeUnit) {
    switch (timeUnit) {
        case kUnitSec: return kSecondsPerHour;
        case kUnitMin: return kSecondsPerMinute;
        default: return 1.0;
    }
}

void TrimTrailingZeros(std::string& text) {
    // Without a point, trimming would turn "120" into "12"; with one, "120.00" becomes "120" and
    // "2.50" becomes "2.5".
    if (text.find('.') == std::string::npos) return;
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

std::string RateText(double rate, int amountUnit, int timeUnit) {
    if (!(rate > 0)) return "----";
    // E.g. 10 ml/h per second is 0.00277..., shown as "0.0028мл/сек"; zero, negative and NaN rates
    // show dashes.
    std::string text = ShownAmount(rate / AmountFactor(amountUnit) / PerHourFactor(timeUnit));
    TrimTrailingZeros(text);
    return text + ::AmountUnitName(amountUnit) + "/" + RateTimeSuffix(timeUnit);
}

std::string DoseText(double dose, int amountUnit) {
    if (!(dose > 0)) return "----";
    std::string text = ShownAmount(dose / AmountFactor(amountUnit));
    TrimTrailingZeros(text);
    return text + ::AmountUnitName(amountUnit);
}

std::string TimeText(int s) {
    if (s <= 0) return "----";
    const int h = s / kSecondsPerHour;
    // 7200 gives "2ч", 3725 "1:02:05", 90 "0:01:30", 5400 "1:30:00", 600 "10мин".
    if (s % kSecondsPerHour == 0) return Format("%dч", h);
    if (s % kSecondsPerMinute != 0)
        return Format("%d:%2.2d:%2.2d", h, (s / kSecondsPerMinute) % 60, s % kSecondsPerMinute);
    if (s >= kSecondsPerHour) return Format("%d:%2.2d:00", h, (s / kSecondsPerMinute) % 60);
    return Format("%dмин", s / kSecondsPerMinute);
}

PumpStartDecision CheckPumpStart(int runTime, double rate, double speedFactorK) {
    // The first failing check gives the refusal; the exact zero test lets NaN through to the step
    // check.
    if (runTime == 0) return {"Не задано время введения"};
    if (runTime < 0 || runTime > kMaxPumpRunSeconds) return {"Некорректное значение времени"};
    if (rate == 0) return {"Не задана скорость введения"};
    // The step divides by K, and only a finite step that fits an int can be
    // told to the pump.
    if (!(std::isfinite(speedFactorK) && speedFactorK > 0)) return {kBadSpeedFactorText};
    // Rounds rate / (K/3600) half up: with K = 3600, 12.4 ml/h gives step 12 and 12.6 gives 13; a
    // negative -2.7 gives -2.
    const double step = std::trunc(rate * kSecondsPerHour / speedFactorK + 0.5);
    if (!std::isfinite(step) || step < INT_MIN || step > INT_MAX) return {kBadSpeedStepText};
    PumpStartDecision decision;
    decision.step = static_cast<int>(step);
    if (decision.step < 0) decision.refusal = "Скорость введения отрицательно. Введение отменено";
    else if (decision.step == 0) decision.refusal = "Скорость введения нулевая. Введение отменено";
    return decision;
}

platform::Point ControlWindowPlace(const platform::Rect& column, int panelTop, platform::Size window,
                                   const platform::Rect& screen) {
    // Right of the column first, else left of it, else flush with the screen's right edge.
    int x = column.right + kControlWindowGap;
    if (x + window.cx > screen.right) {
        const int left = column.left - kControlWindowGap - window.cx;
        x = left >= screen.left ? left : screen.right - window.cx;
    }
    // The left and top clamps come last, so an oversized window keeps its left and top edges on
    // screen.
    x = std::max(x, screen.left);
    int y = std::min(panelTop, screen.bottom - window.cy);
    y = std::max(y, screen.top);
    return {x, y};
}

std::string SpeedStepRefusal(int step, double speedFactorK, int amountUnit) {
    // Out of range in either direction, the message names the fastest rate, kMaxSpeedStep steps,
    // in the panel's amount unit per hour.
    if (step >= -kMaxSpeedStep && step <= kMaxSpeedStep) return {};
    const std::string largest = RateText(kMaxSpeedStep * speedFactorK / kSecondsPerHour, amountUnit, kUnitHour);
    return "Скорость введения больше наибольшей скорости насоса (" + largest + "). Введение отменено";
}

std::string RateBetweenStepsRefusal(double rate, int step, double speedFactorK, int amountUnit) {
    const double perStep = speedFactorK / kSecondsPerHour;  // ml or mg per hour
    constexpr double kRateTolerance = 0.005;
    // Within 0.005 per hour of a whole number of steps, the rate is accepted.
    if (std::fabs(rate - step * perStep) <= kRateTolerance) return {};
    const int unit = amountUnit == kUnitL ? kUnitMl : amountUnit == kUnitG ? kUnitMg : amountUnit;
    const int below = static_cast<int>(std::floor(rate / perStep));
    std::vector<std::string> nearest;
    // Names the whole steps just below and above that lie in 1..kMaxSpeedStep, with litres and
    // grams shown as ml and mg: at 1 ml/h per step, 12.4 ml/h names 12 and 13, and 0.4 names only
    // 1.
    for (int each : {below, below + 1})
        if (each >= 1 && each <= kMaxSpeedStep) nearest.push_back(RateText(each * perStep, unit, kUnitHour));
    std::string text = "Насос не может вводить со скоростью " + RateText(rate, unit, kUnitHour) + ": ";
    if (nearest.size() == 2) text += "ближайшие скорости насоса " + nearest[0] + " и " + nearest[1];
    else if (nearest.size() == 1) text += "ближайшая скорость насоса " + nearest[0];
    else text += "это не скорость насоса";
    return text + ". Введение отменено";
}

InfusDrawData::InfusDrawData() { Reset(); }

// Also run by the constructor, so a new panel and a reset one match: unset values, placeholder
// texts, ml per second.
void InfusDrawData::Reset() {
    rect = {};
    stopButton.Reset();
    controlButton.Reset();
    stopButton.caption = "  Стоп  ";
    controlButton.caption = " Управл. ";
    statusText = kUnknownPumpStatus;
    alarmText = "-----";
    informationText = "-----";
    rate = UnsetValue;
    dose = UnsetValue;
    runTime = UnsetValue;
    statusValue = UnsetValue;
    amountUnit = kUnitMl;
    timeUnit = kUnitSec;
    rateText = "---";
    timeText = "---";
    doseText = "---";
    sentText = "Отправлено: ничего";
}

std::string PumpStatusLine(const InfusDrawData& panel, bool withValue) {
    // An unknown status shows without the bus note and number; the number needs withValue and a
    // set value.
    if (panel.statusText == kUnknownPumpStatus) return "Статус: " + panel.statusText;
    std::string line = "Статус (шина CAN, насос не указан): " + panel.statusText;
    if (withValue && panel.statusValue != UnsetValue) line += Format(" [%d]", panel.statusValue);
    return line;
}

void InfusDrawData::SetRate(double newRate) {
    rate = newRate;
    // 100 ml/h for 1800 s gives 50 ml; with no run time, the dose is unset.
    dose = runTime == UnsetValue ? UnsetValue : newRate * runTime / kSecondsPerHour;
}

void InfusDrawData::SetVolume(double newDose) {
    dose = newDose;
    // Unset for a zero run time rather than dividing by it.
    rate = runTime == UnsetValue || runTime == 0 ? UnsetValue
                                                 : newDose / runTime * kSecondsPerHour;
}

void InfusDrawData::SetTime(int seconds) {
    runTime = seconds;
    // A set rate wins and the dose follows; only without one does a set dose give the rate.
    if (IsSet(rate)) dose = rate * seconds / kSecondsPerHour;
    else if (IsSet(dose)) rate = seconds == 0 ? UnsetValue : dose / seconds * kSecondsPerHour;
}

bool InfusDrawData::OnLButtonDown(platform::Point point) {
    // Stop is tested first and wins where the buttons overlap; a press on neither returns false
    // and changes nothing.
    if (stopButton.rect.PtInRect(point)) stopButton.pressed = 1;
    else if (controlButton.rect.PtInRect(point)) controlButton.pressed = 1;
    else return false;
    if (owner) {
        owner->Repaint();
        owner->CaptureMouse();
    }
    return true;
}

bool InfusDrawData::OnLButtonUp(platform::Point point) {
    const bool wasPressed = stopButton.pressed || controlButton.pressed;
    bool clicked = false;
    // A click needs the release over the button that was pressed; the control button toggles the
    // control window. Any release after a press clears both flags and gives back the capture.
    if (stopButton.pressed && stopButton.rect.PtInRect(point)) {
        stopButton.pressed = 0;
        clicked = true;
        if (owner) owner->StopPump(number);
    } else if (controlButton.pressed && controlButton.rect.PtInRect(point)) {
        controlButton.pressed = 0;
        clicked = true;
        if (owner) {
            if (controlWindow) owner->CloseControlWindow(*this);
            else owner->OpenControlWindow(*this);
        }
    }
    if (wasPressed) {
        stopButton.pressed = 0;
        controlButton.pressed = 0;
        if (owner) {
            owner->Repaint();
            owner->ReleaseMouse();
        }
    }
    return clicked;
}

void KeypadDigit(std::string& field, int digit) { field += Format("%d", digit); }

void KeypadPoint(std::string& field) {
    // Keeps a single point by moving it to the end: "1.5" becomes "15.".
    std::erase(field, '.');
    field += '.';
}

void KeypadBackspace(std::string& field) {
    if (!field.empty()) field.pop_back();
}

void KeypadClear(std::string& field) { field.clear(); }

std::optional<double> ReadEntryNumber(const std::string& text) {
    double value = 0;
    if (!platform::ReadWholeNumber(text, value)) return std::nullopt;
    return value;
}

namespace {

bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

int UnreadableTimeField(const std::string& hours, const std::string& minutes, const std::string& seconds) {
    // Index 0, 1 or 2 of the first field that is neither blank nor readable, else -1.
    const std::string* fields[3] = {&hours, &minutes, &seconds};
    for (int i = 0; i < 3; ++i)
        if (!Blank(*fields[i]) && !ReadEntryNumber(*fields[i])) return i;
    return -1;
}

std::optional<int> TimeEntrySeconds(const std::string& hours, const std::string& minutes,
                                    const std::string& seconds) {
    // Only all-empty fields mean no time; fields of spaces give 0 seconds.
    if (hours.empty() && minutes.empty() && seconds.empty()) return std::nullopt;
    double parts[3] = {0, 0, 0};
    const std::string* fields[3] = {&hours, &minutes, &seconds};
    for (int i = 0; i < 3; ++i) {
        if (Blank(*fields[i])) continue;  // counts 0
        const std::optional<double> value = ReadEntryNumber(*fields[i]);
        if (!value) return std::nullopt;
        parts[i] = *value;
    }
    // The 0.5 rounds positive totals half up, and fractions are allowed: "1", "30", "" gives 5400;
    // "1.5" hours alone also gives 5400; "2.6" seconds alone gives 3; a total outside int gives
    // none.
    const double total = std::trunc(parts[0] * kSecondsPerHour + 0.5 + parts[1] * kSecondsPerMinute + parts[2]);
    if (!std::isfinite(total) || total < INT_MIN || total > INT_MAX) return std::nullopt;
    return static_cast<int>(total);
}

std::string TimeEntrySummary(const std::string& hours, const std::string& minutes,
                             const std::string& seconds) {
    std::string summary;
    // Raw texts with unit names, each with a trailing space: "1", "30", "" gives "1ч 30мин ".
    if (!hours.empty()) summary += hours + "ч ";
    if (!minutes.empty()) summary += minutes + "мин ";
    if (!seconds.empty()) summary += seconds + "сек ";
    return summary;
}

TimeEntryFields TimeEntryFor(int s) {
    // The inverse of TimeEntrySeconds: 5400 gives "1", "30", "0"; zero or negative gives default
    // fields.
    if (s <= 0) return {};
    return {Format("%d", s / kSecondsPerHour), Format("%d", (s / kSecondsPerMinute) % 60),
            Format("%d", s % kSecondsPerMinute)};
}

std::string RateEntryValue(double rate, int amountUnit, int timeUnit) {
    if (!IsSet(rate)) return {};
    // Two fixed decimals, untrimmed unlike RateText: 120 ml/h per minute shows "2.00".
    return TwoDecimals(rate / AmountFactor(amountUnit) / PerHourFactor(timeUnit));
}

std::string RateEntryUnitText(int amountUnit, int timeUnit) {
    return std::string(::AmountUnitName(amountUnit)) + "/" + EntryTimeUnitName(timeUnit);
}

std::optional<double> RateFromEntry(const std::string& text, int amountUnit, int timeUnit) {
    std::optional<double> x = ReadEntryNumber(text);
    if (!x) return std::nullopt;
    double rate = *x * AmountFactor(amountUnit);
    // Back to ml or mg per hour: "2" in L/min gives 120000; an hour or other unit leaves the
    // number; an overflow to infinity is refused.
    if (timeUnit == kUnitSec || timeUnit == kUnitMin) rate *= PerHourFactor(timeUnit);
    if (!std::isfinite(rate)) return std::nullopt;
    return rate;
}

std::string DoseEntryValue(double dose, int amountUnit) {
    if (!IsSet(dose)) return {};
    return TwoDecimals(dose / AmountFactor(amountUnit));
}

std::optional<double> DoseFromEntry(const std::string& text, int amountUnit) {
    std::optional<double> x = ReadEntryNumber(text);
    if (!x) return std::nullopt;
    // Same conversion as RateFromEntry, without the time unit.
    const double dose = *x * AmountFactor(amountUnit);
    if (!std::isfinite(dose)) return std::nullopt;
    return dose;
}
