/*
 * Tests the manual-entry helpers. CheckManualEntry parses typed text and checks it against a
 * range. SplitManualEntryText splits a form's text into title and labels. ManualEntryFormOf,
 * ManualEntryStart and StoreManualEntry tie each value box to its fields in VitalValueSet, and
 * PressureMean makes the mean of a pressure pair. The last test stores entries and then feeds
 * MonitorDataSinks readings under a hand-driven clock, to show how readings replace entries and
 * how the debounce holds one back.
 */
#include "workstation/vitals/manual_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "workstation/vitals/monitor_data_sinks.h"

namespace {

TEST(ManualEntryCheck, TypedValuesAgainstTheRange) {
    struct Case {
        const char* text;
        const char* message;
        float value;  // what the check read; -7 when it read nothing
    };
    // Both ends of the range are accepted. A number outside the range is refused but still written
    // to `value`. Text that is not a plain decimal number (hex, nan, inf, trailing letters) leaves
    // `value` at -7. A comma is read as the decimal point.
    const Case cases[] = {
        {"72", "", 72},
        {"0", "Значение выходит за допустимые пределы: от 1 до 300", 0},
        {"1", "", 1},
        {"300", "", 300},
        {"300.5", "Значение выходит за допустимые пределы: от 1 до 300", 300.5f},
        {"36.6", "", 36.6f},
        {"-1", "Значение выходит за допустимые пределы: от 1 до 300", -1},
        {"", "Значение не задано", -7},
        {"  ", "Значение не задано", -7},
        {"abc", "Значение не задано: \"abc\" - не число", -7},
        {"nan", "Значение не задано: \"nan\" - не число", -7},
        {"inf", "Значение не задано: \"inf\" - не число", -7},
        {"36.6abc", "Значение не задано: \"36.6abc\" - не число", -7},
        {"36,6", "", 36.6f},
        {"0x48", "Значение не задано: \"0x48\" - не число", -7},
        {"72bpm", "Значение не задано: \"72bpm\" - не число", -7},
    };
    for (const Case& c : cases) {
        float value = -7;
        EXPECT_EQ(CheckManualEntry(c.text, kManualEntryLow, kManualEntryHigh, value), c.message) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
}

TEST(ManualEntryText, SplitsAtTheFirstTwoSlashes) {
    ManualEntryTexts texts = SplitManualEntryText(ManualEntryFormOf(ManualEntryBox::kPressure).text);
    ASSERT_TRUE(texts.split);
    EXPECT_EQ(texts.title, "значение давления (в ручном режиме)");
    EXPECT_EQ(texts.firstLabel, "верхнее давление");
    EXPECT_EQ(texts.secondLabel, "нижнее давление");

    // Only the first two slashes split the text, so the rest, slashes included, stays in the
    // second label. "//" splits into three empty parts, and text with fewer than two slashes does
    // not split.
    texts = SplitManualEntryText("a/b/c/d");
    EXPECT_TRUE(texts.split);
    EXPECT_EQ(texts.secondLabel, "c/d");
    texts = SplitManualEntryText("//");
    EXPECT_TRUE(texts.split);
    EXPECT_EQ(texts.title + texts.firstLabel + texts.secondLabel, "");
    EXPECT_FALSE(SplitManualEntryText("a/b").split);
    EXPECT_FALSE(SplitManualEntryText("нет").split);
}

TEST(ManualEntryBoxes, EachBoxOpensWithItsValuesAndStoresThem) {
    VitalValueSet values;
    values.heartRate = 60;
    values.spo2 = 97;
    values.temperature = 36.6f;
    values.diastolic = 80;
    values.systolic = 120;
    values.mean = 93;
    values.respiration = -1;
    struct Case {
        ManualEntryBox box;
        int mode;
        ManualEntryValues start;
        float VitalValueSet::*stored;
    };
    const Case cases[] = {
        {ManualEntryBox::kHeartRate, 1, {60, -1}, &VitalValueSet::heartRate},
        {ManualEntryBox::kSpO2, 1, {97, -1}, &VitalValueSet::spo2},
        {ManualEntryBox::kTemperature, 1, {36.6f, -1}, &VitalValueSet::temperature},
        {ManualEntryBox::kRespiration, 1, {-1, -1}, &VitalValueSet::respiration},
    };
    // For each single-value box, the form's mode, the starting value read from the set and the
    // field written by a store of 42 are checked. The stored field is then restored, so the memcmp
    // proves that no other byte of the set changed.
    for (const Case& c : cases) {
        EXPECT_EQ(ManualEntryFormOf(c.box).mode, c.mode);
        const ManualEntryValues start = ManualEntryStart(c.box, values);
        EXPECT_FLOAT_EQ(start.first, c.start.first);
        VitalValueSet after = values;
        StoreManualEntry(c.box, {42, -1}, after);
        EXPECT_FLOAT_EQ(after.*c.stored, 42);
        after.*c.stored = values.*c.stored;
        EXPECT_EQ(std::memcmp(&after, &values, sizeof values), 0) << "only its own value changes";
    }
    EXPECT_EQ(ManualEntryFormOf(ManualEntryBox::kPressure).mode, 2);
    // The pressure pair opens with the systolic value first and the diastolic second.
    const ManualEntryValues start = ManualEntryStart(ManualEntryBox::kPressure, values);
    EXPECT_FLOAT_EQ(start.first, 120);
    EXPECT_FLOAT_EQ(start.second, 80);
}

// The first value is the upper (systolic) pressure, the second the lower
// (diastolic); the mean is made from the new pair.
TEST(ManualEntryBoxes, PressureEntrySetsTheMeanOfTheNewPair) {
    VitalValueSet values;
    values.diastolic = 80;
    values.systolic = 120;
    values.mean = 93;
    // The mean is diastolic + (systolic − diastolic) / 3: 85 + 45 / 3 = 100.
    StoreManualEntry(ManualEntryBox::kPressure, {130, 85}, values);
    EXPECT_FLOAT_EQ(values.systolic, 130);
    EXPECT_FLOAT_EQ(values.diastolic, 85);
    EXPECT_FLOAT_EQ(values.mean, 100);
    StoreManualEntry(ManualEntryBox::kPressure, {120, 70}, values);
    EXPECT_FLOAT_EQ(values.mean, 86);  // 70 + 50 / 3, cut toward zero
    // Above what the monitor can send the mean is still made.
    StoreManualEntry(ManualEntryBox::kPressure, {280, 100}, values);
    EXPECT_FLOAT_EQ(values.mean, 160);
    // The upper value below the lower one, as the staff may type it.
    StoreManualEntry(ManualEntryBox::kPressure, {70, 80}, values);
    // With 80 as the diastolic value, (70 − 80) / 3 = −3.33 is cut toward zero to −3, giving 77.
    EXPECT_FLOAT_EQ(values.mean, 77);
    // A missing value (-1) on either side makes the mean -1 too.
    EXPECT_FLOAT_EQ(PressureMean(-1, 120), -1);
    EXPECT_FLOAT_EQ(PressureMean(80, -1), -1);
}

// A typed value is stored to one decimal place, so that a value box, which
// is measured for one, shows it whole.
TEST(ManualEntryBoxes, TypedValuesAreStoredToOneDecimalPlace) {
    struct Case {
        float typed, stored;
    } cases[] = {{36.6f, 36.6f}, {36.66f, 36.7f}, {37.44f, 37.4f}, {288.888f, 288.9f}, {72, 72},
                 {99.96f, 100}, {1.04f, 1}, {299.95f, 300}};
    for (const Case& c : cases) {
        VitalValueSet values;
        StoreManualEntry(ManualEntryBox::kTemperature, {c.typed, -1}, values);
        EXPECT_FLOAT_EQ(values.temperature, c.stored) << c.typed;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", values.temperature);
        EXPECT_LE(std::strlen(shown), 5u) << shown;
    }
    VitalValueSet values;
    StoreManualEntry(ManualEntryBox::kPressure, {188.888f, 88.888f}, values);
    EXPECT_FLOAT_EQ(values.systolic, 188.9f);
    EXPECT_FLOAT_EQ(values.diastolic, 88.9f);
    // The mean uses the rounded pair: (188.9 − 88.9) / 3 = 33.33, cut to 33, and added to 88.9.
    EXPECT_FLOAT_EQ(values.mean, 88.9f + 33);
}

TEST(ManualEntryBoxes, MeanIsTheSinksRuleForEveryMonitorPair) {
    // All 255 × 255 pairs from 0 to 254 are compared with the integer rule d + (s − d) / 3.
    for (int d = 0; d <= 254; ++d)
        for (int s = 0; s <= 254; ++s)
            ASSERT_EQ(PressureMean(static_cast<float>(d), static_cast<float>(s)),
                      static_cast<float>(d + (s - d) / 3))
                << d << "/" << s;
}

// The time stays where the test puts `ms`. The wall time is a fixed base plus the whole seconds of
// `ms`, and sleeping returns at once.
class FixedClock : public platform::Clock {
public:
    int64_t NowMs() override { return ms; }
    std::time_t WallNow() override { return 1700000000 + ms / 1000; }
    void SleepMs(int64_t) override {}
    int64_t ms = 0;
};

// A reading from the monitor after an entry replaces it by the sinks' rules.
TEST(ManualEntryBoxes, AMonitorReadingAfterwardsReplacesTheEntry) {
    VitalValueSet values;
    FixedClock clock;
    // The sinks get no curves and a repaint that does nothing. The fixed clock is hooked in before
    // any reading, so every debounce is measured from ms = 0.
    MonitorDataSinks sinks(values, {}, [] {});
    sinks.Clock().Set(&clock);
    StoreManualEntry(ManualEntryBox::kHeartRate, {72, -1}, values);
    StoreManualEntry(ManualEntryBox::kSpO2, {85, -1}, values);
    StoreManualEntry(ManualEntryBox::kTemperature, {38.5f, -1}, values);
    StoreManualEntry(ManualEntryBox::kPressure, {130, 85}, values);

    sinks.SetOximeterPulseRate(80);
    sinks.SetSpO2(97);
    sinks.SetTemperature(36.6);
    // The mean follows the same rule: 80 + 40 / 3 = 93.
    sinks.SetPressure(80, 120, 0);
    EXPECT_FLOAT_EQ(values.heartRate, 80);
    EXPECT_FLOAT_EQ(values.spo2, 97);
    EXPECT_FLOAT_EQ(values.temperature, 36.6f);
    EXPECT_FLOAT_EQ(values.diastolic, 80);
    EXPECT_FLOAT_EQ(values.systolic, 120);
    EXPECT_FLOAT_EQ(values.mean, 93);

    // An entry within the sinks' 3 s of an SpO2 reading stands until the
    // next reading the sinks take.
    StoreManualEntry(ManualEntryBox::kSpO2, {91, -1}, values);
    // Two whole seconds after the reading at 0, the new SpO2 is held back and the typed 91 stays.
    clock.ms = 2000;
    sinks.SetSpO2(98);
    EXPECT_FLOAT_EQ(values.spo2, 91);
    // At three whole seconds the reading passes the debounce and replaces the entry.
    clock.ms = 3000;
    sinks.SetSpO2(98);
    EXPECT_FLOAT_EQ(values.spo2, 98);
}

}  // namespace
