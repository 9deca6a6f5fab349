// The pump panel's record: units, texts, the derivations of rate, dose and
// run time, the start checks, the entry dialogs' keypad and reading rules,
// and the panel's mouse handling against a recording owner.
#include "workstation/pumps/infus_draw_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(PumpUnits, NamesAndFactors) {
    const char* const names[] = {"мл", "л", "мг", "г"};
    for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(std::string(AmountUnitName(unit)), names[unit]);
    for (int unit : {-1, 4, 1000}) EXPECT_EQ(std::string(AmountUnitName(unit)), "???") << unit;
    InfusDrawData panel;
    panel.amountUnit = kUnitG;
    EXPECT_EQ(std::string(panel.AmountUnitName()), "г");
    panel.amountUnit = 7;
    EXPECT_EQ(std::string(panel.AmountUnitName()), "???");
    EXPECT_EQ(AmountFactor(kUnitMl), 1);
    EXPECT_EQ(AmountFactor(kUnitL), 1000);
    EXPECT_EQ(AmountFactor(kUnitMg), 1);
    EXPECT_EQ(AmountFactor(kUnitG), 1000);
    EXPECT_EQ(PerHourFactor(kUnitSec), 3600);
    EXPECT_EQ(PerHourFactor(kUnitMin), 60);
    EXPECT_EQ(PerHourFactor(kUnitHour), 1);
}

TEST(PumpTexts, TrimTrailingZeros) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"10.50", "10.5"}, Case{"10.00", "10"}, Case{"100", "100"}, Case{"0.0", "0"},
                          Case{".", ""}, Case{"0.17", "0.17"}, Case{"1000", "1000"}, Case{"0.00", "0"},
                          Case{"", ""}, Case{"2.", "2"}}) {
        std::string text = c.in;
        TrimTrailingZeros(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(PumpTexts, RateInEveryUnitPair) {
    // 7200 ml/h (or mg/h): per second 2, per minute 120, per hour 7200;
    // in л or г a thousandth of that.
    const char* const expected[4][3] = {
        {"2мл/сек", "120мл/мин", "7200мл/ч"},
        {"0.002л/сек", "0.12л/мин", "7.2л/ч"},  // not rounded to 0
        {"2мг/сек", "120мг/мин", "7200мг/ч"},
        {"0.002г/сек", "0.12г/мин", "7.2г/ч"},
    };
    for (int amount = 0; amount < 4; ++amount)
        for (int time = 0; time < 3; ++time)
            EXPECT_EQ(RateText(7200, amount, time), expected[amount][time]) << amount << " " << time;
    EXPECT_EQ(RateText(10, kUnitMl, kUnitMin), "0.17мл/мин");
    EXPECT_EQ(RateText(1500, kUnitL, kUnitHour), "1.5л/ч");
    for (double unset : {0.0, -5.0, static_cast<double>(UnsetValue)})
        EXPECT_EQ(RateText(unset, kUnitMl, kUnitHour), "----") << unset;
    EXPECT_EQ(RateText(5, kUnitMl, 9), "5мл/???");
    // Below 0.1 a value keeps two significant digits: the pumps' rates per
    // second (at most 20 ml/h, 0.0056 мл/сек) showed as 0 or 0.01.
    struct Case {
        double rate;
        int amountUnit, timeUnit;
        const char* text;
    } cases[] = {
        {10, kUnitMl, kUnitSec, "0.0028мл/сек"}, {20, kUnitMl, kUnitSec, "0.0056мл/сек"},
        {1, kUnitMl, kUnitSec, "0.00028мл/сек"}, {18, kUnitMl, kUnitSec, "0.005мл/сек"},
        {3, kUnitMl, kUnitMin, "0.05мл/мин"},    {5, kUnitMl, kUnitMin, "0.083мл/мин"},
        {20, kUnitL, kUnitHour, "0.02л/ч"},      {15, kUnitG, kUnitHour, "0.015г/ч"},
        {6, kUnitMl, kUnitMin, "0.1мл/мин"},     {360, kUnitMl, kUnitSec, "0.1мл/сек"},
    };
    for (const Case& c : cases) EXPECT_EQ(RateText(c.rate, c.amountUnit, c.timeUnit), c.text) << c.rate;
}

TEST(PumpTexts, DoseAndTime) {
    EXPECT_EQ(DoseText(5, kUnitMl), "5мл");
    EXPECT_EQ(DoseText(1500, kUnitL), "1.5л");
    EXPECT_EQ(DoseText(250.5, kUnitMg), "250.5мг");
    EXPECT_EQ(DoseText(1500, kUnitG), "1.5г");
    EXPECT_EQ(DoseText(0, kUnitMl), "----");
    EXPECT_EQ(DoseText(UnsetValue, kUnitMl), "----");
    EXPECT_EQ(DoseText(5, kUnitL), "0.005л");  // not 0.01л
    EXPECT_EQ(DoseText(0.25, kUnitG), "0.00025г");

    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c : {Case{7200, "2ч"}, Case{5400, "1:30:00"}, Case{3660, "1:01:00"}, Case{1800, "30мин"},
                          Case{90, "0:01:30"}, Case{0, "----"}, Case{-60, "----"}, Case{UnsetValue, "----"},
                          Case{59, "0:00:59"}, Case{3601, "1:00:01"}, Case{kMaxPumpRunSeconds, "2400ч"},
                          Case{60, "1мин"}})
        EXPECT_EQ(TimeText(c.seconds), c.text) << c.seconds;
}

TEST(PumpPanelValues, ANewPanel) {
    InfusDrawData panel;
    EXPECT_EQ(panel.owner, nullptr);
    EXPECT_EQ(panel.controlWindow, nullptr);
    EXPECT_EQ(panel.number, -1);
    EXPECT_EQ(panel.stopButton.caption, "  Стоп  ");
    EXPECT_EQ(panel.controlButton.caption, " Управл. ");
    EXPECT_EQ(panel.statusText, "неизвестно");
    EXPECT_EQ(panel.alarmText, "-----");
    EXPECT_EQ(panel.informationText, "-----");
    EXPECT_EQ(panel.rate, UnsetValue);
    EXPECT_EQ(panel.dose, UnsetValue);
    EXPECT_EQ(panel.runTime, UnsetValue);
    EXPECT_EQ(panel.statusValue, UnsetValue);
    EXPECT_EQ(panel.amountUnit, kUnitMl);
    EXPECT_EQ(panel.timeUnit, kUnitSec);
    EXPECT_EQ(panel.rateText, "---");
    EXPECT_EQ(panel.doseText, "---");
    EXPECT_EQ(panel.timeText, "---");
    // UnsetValue is the bit pattern E3CAE849 as an int.
    EXPECT_EQ(static_cast<unsigned>(UnsetValue), 0xE3CAE849u);

    panel.SetRate(10);
    panel.stopButton.pressed = 1;
    panel.statusText = "вводит";
    panel.Reset();
    EXPECT_EQ(panel.rate, UnsetValue);
    EXPECT_EQ(panel.stopButton.pressed, 0);
    EXPECT_EQ(panel.stopButton.caption, "  Стоп  ");
    EXPECT_EQ(panel.statusText, "неизвестно");
}

TEST(PumpPanelValues, Derivations) {
    {
        InfusDrawData p;  // rate, then time: the dose follows
        p.SetRate(10);
        EXPECT_EQ(p.dose, UnsetValue);
        p.SetTime(1800);
        EXPECT_DOUBLE_EQ(p.dose, 5);
        EXPECT_DOUBLE_EQ(p.rate, 10);
        p.SetRate(20);  // a new rate with the time set: a new dose
        EXPECT_DOUBLE_EQ(p.dose, 10);
        p.SetVolume(30);  // a new dose: a new rate
        EXPECT_DOUBLE_EQ(p.rate, 60);
        EXPECT_EQ(p.runTime, 1800);
    }
    {
        InfusDrawData p;  // dose without a run time leaves the rate unset
        p.SetVolume(5);
        EXPECT_EQ(p.rate, UnsetValue);
        EXPECT_DOUBLE_EQ(p.dose, 5);
        p.SetTime(3600);  // the time then gives the rate
        EXPECT_DOUBLE_EQ(p.rate, 5);
        EXPECT_DOUBLE_EQ(p.dose, 5);
    }
    {
        InfusDrawData p;  // time alone changes nothing else
        p.SetTime(60);
        EXPECT_EQ(p.rate, UnsetValue);
        EXPECT_EQ(p.dose, UnsetValue);
        p.SetVolume(2);  // then a dose gives the rate
        EXPECT_DOUBLE_EQ(p.rate, 120);
    }
    {
        InfusDrawData p;  // a run time of 0 gives no rate from a dose
        p.SetVolume(5);
        p.SetTime(0);
        EXPECT_EQ(p.rate, UnsetValue);
        EXPECT_DOUBLE_EQ(p.dose, 5);
        p.SetVolume(7);
        EXPECT_EQ(p.rate, UnsetValue);
        // With a rate, a time of 0 means a dose of 0.
        p.SetRate(10);
        EXPECT_DOUBLE_EQ(p.dose, 0);
    }
}

TEST(PumpStart, ChecksInTheirOrder) {
    struct Case {
        int time;
        double rate;
        double k;
        const char* refusal;  // null: started
        int step;
    };
    const char* const noTime = "Не задано время введения";
    const char* const badTime = "Некорректное значение времени";
    const char* const noRate = "Не задана скорость введения";
    const char* const negative = "Скорость введения отрицательно. Введение отменено";
    const char* const zero = "Скорость введения нулевая. Введение отменено";
    const double unset = UnsetValue;
    const Case cases[] = {
        {0, 0, 0, noTime, 0},                 // time 0 comes before everything
        {UnsetValue, 10, 3600, badTime, 0},   // never set: the marker is negative
        {-1, 10, 3600, badTime, 0},
        {kMaxPumpRunSeconds, 10, 3600, nullptr, 10},
        {kMaxPumpRunSeconds + 1, 10, 3600, badTime, 0},
        {60, 0, 3600, noRate, 0},
        {60, 0.4, 3600, zero, 0},
        {60, 0.5, 3600, nullptr, 1},          // a half goes up
        {60, 20.4, 3600, nullptr, 20},
        {60, 25, 3600, nullptr, 25},          // beyond the driver's 20: still a start
        {60, unset, 3600, negative, 0},       // rate not set
        {60, -3, 3600, negative, 0},
        {60, 10, 1800, nullptr, 20},          // K halves the rate's step
        {60, 0, 0, noRate, 0},                // the rate is looked at before K
        {60, 10, 0, kBadSpeedFactorText, 0},  // K = 0 would divide by zero
        {60, 10, -3600, kBadSpeedFactorText, 0},
        {60, 10, std::numeric_limits<double>::infinity(), kBadSpeedFactorText, 0},
        {60, 10, std::numeric_limits<double>::quiet_NaN(), kBadSpeedFactorText, 0},
        {60, 1e12, 3600, kBadSpeedStepText, 0},  // a step beyond an int
        {60, -1e12, 3600, kBadSpeedStepText, 0},
        {60, 10, 1e-300, kBadSpeedStepText, 0},
        {60, 2147483646, 3600, nullptr, 2147483646},
    };
    for (const Case& c : cases) {
        const PumpStartDecision d = CheckPumpStart(c.time, c.rate, c.k);
        if (c.refusal) {
            ASSERT_NE(d.refusal, nullptr) << c.time << " " << c.rate << " " << c.k;
            EXPECT_EQ(std::string(d.refusal), c.refusal) << c.time << " " << c.rate << " " << c.k;
        } else {
            EXPECT_EQ(d.refusal, nullptr) << c.time << " " << c.rate << " " << c.k << " " << d.refusal;
            EXPECT_EQ(d.step, c.step) << c.rate;
        }
    }
}

// The column at x 10..110 of a 1000 x 700 screen; the window 300 x 120.
TEST(PumpControlWindow, StandsBesideTheColumnAndOnTheScreen) {
    const platform::Rect screen{0, 0, 1000, 700};
    struct Case {
        platform::Rect column;
        int panelTop;
        platform::Size window;
        platform::Point place;
    } cases[] = {
        {{10, 40, 110, 400}, 160, {300, 120}, {113, 160}},    // on its right, top at the panel's top
        {{597, 40, 697, 400}, 40, {300, 120}, {700, 40}},     // ends on the screen's last pixel
        {{650, 40, 750, 400}, 40, {300, 120}, {347, 40}},     // no room on the right: on its left
        {{150, 40, 850, 400}, 40, {300, 120}, {700, 40}},     // room on neither side: onto the screen
        {{10, 400, 110, 700}, 640, {300, 120}, {113, 580}},   // up from the bottom
        {{-50, -30, 50, 400}, -30, {300, 120}, {53, 0}},      // down from the top
        {{10, 40, 110, 400}, 40, {1200, 900}, {0, 0}},        // larger than the screen: its top-left on it
    };
    for (const Case& c : cases) {
        const platform::Point p = ControlWindowPlace(c.column, c.panelTop, c.window, screen);
        EXPECT_EQ(p.x, c.place.x) << c.column.left << " " << c.panelTop;
        EXPECT_EQ(p.y, c.place.y) << c.column.left << " " << c.panelTop;
    }
}

// The pumps take steps -20..20; a start beyond them is refused, naming the
// largest rate, the step 20, in the panel's amount unit per hour.
TEST(PumpStart, AStepBeyondThePumpsRangeIsRefusedNamingTheLargestRate) {
    const std::string refused = "Скорость введения больше наибольшей скорости насоса (";
    struct Case {
        int step;
        double k;
        int amountUnit;
        const char* largest;  // null: taken
    } cases[] = {
        {20, 3600, kUnitMl, nullptr},    {-20, 3600, kUnitMl, nullptr}, {0, 3600, kUnitMl, nullptr},
        {21, 3600, kUnitMl, "20мл/ч"},   {25, 3600, kUnitMg, "20мг/ч"}, {36000, 3600, kUnitMl, "20мл/ч"},
        {21, 1800, kUnitMl, "10мл/ч"},   {21, 3600, kUnitL, "0.02л/ч"}, {-21, 3600, kUnitMl, "20мл/ч"},
        {2147483646, 3600, kUnitG, "0.02г/ч"},
    };
    for (const Case& c : cases) {
        const std::string text = SpeedStepRefusal(c.step, c.k, c.amountUnit);
        if (!c.largest) {
            EXPECT_EQ(text, "") << c.step;
            continue;
        }
        EXPECT_EQ(text, refused + c.largest + "). Введение отменено") << c.step;
    }
    // 20.5 ml/h at K 3600 is the first rate refused; 10 typed per second is
    // 36000 ml/h.
    EXPECT_EQ(CheckPumpStart(60, 20.49, 3600).step, 20);
    EXPECT_NE(SpeedStepRefusal(CheckPumpStart(60, 20.5, 3600).step, 3600, kUnitMl), "");
    EXPECT_NE(SpeedStepRefusal(CheckPumpStart(60, 10 * 3600, 3600).step, 3600, kUnitMl), "");
}

// The pumps run whole speed steps of K / 3600 per hour: a rate between two
// steps is refused, naming the nearest rates they run (per hour, ml or mg);
// a rate on a step, within 0.005 per hour, starts.
TEST(PumpStart, ARateBetweenTheStepsIsRefusedNamingTheNearestRates) {
    const std::string refused = "Насос не может вводить со скоростью ";
    struct Case {
        double rate;
        double k;
        int amountUnit;
        const char* text;  // after the opening words; null: taken
    } cases[] = {
        {10, 3600, kUnitMl, nullptr},
        {5.0 / 1800 * 3600, 3600, kUnitMl, nullptr},  // 5 ml in 30 minutes
        {10.004, 3600, kUnitMl, nullptr},
        {20, 3600, kUnitMg, nullptr},
        {1000, 360000, kUnitL, nullptr},  // 1 л/ч on steps of 100 ml/h
        {7.5, 1800, kUnitMg, nullptr},
        {10.4, 3600, kUnitMl, "10.4мл/ч: ближайшие скорости насоса 10мл/ч и 11мл/ч"},
        {10.006, 3600, kUnitMl, "10.01мл/ч: ближайшие скорости насоса 10мл/ч и 11мл/ч"},
        {0.5, 3600, kUnitMl, "0.5мл/ч: ближайшая скорость насоса 1мл/ч"},
        {20.4, 3600, kUnitMl, "20.4мл/ч: ближайшая скорость насоса 20мл/ч"},
        {1050, 360000, kUnitL, "1050мл/ч: ближайшие скорости насоса 1000мл/ч и 1100мл/ч"},
        {7.3, 1800, kUnitMg, "7.3мг/ч: ближайшие скорости насоса 7мг/ч и 7.5мг/ч"},
        {2.5 / 3600 * 3600, 3600, kUnitG, "2.5мг/ч: ближайшие скорости насоса 2мг/ч и 3мг/ч"},
    };
    for (const Case& c : cases) {
        const PumpStartDecision start = CheckPumpStart(60, c.rate, c.k);
        ASSERT_EQ(start.refusal, nullptr) << c.rate;
        ASSERT_EQ(SpeedStepRefusal(start.step, c.k, c.amountUnit), "") << c.rate;
        const std::string text = RateBetweenStepsRefusal(c.rate, start.step, c.k, c.amountUnit);
        if (!c.text) EXPECT_EQ(text, "") << c.rate;
        else EXPECT_EQ(text, refused + c.text + ". Введение отменено") << c.rate;
    }
}

TEST(PumpEntry, Keypad) {
    std::string field;
    KeypadBackspace(field);  // an empty field stays empty
    EXPECT_EQ(field, "");
    for (int d : {1, 2, 0, 9}) KeypadDigit(field, d);
    EXPECT_EQ(field, "1209");
    KeypadBackspace(field);
    EXPECT_EQ(field, "120");
    KeypadClear(field);
    EXPECT_EQ(field, "");

    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"12.5", "125."}, Case{"12", "12."}, Case{"", "."}, Case{"1.2.3", "123."},
                          Case{"7.", "7."}}) {
        field = c.in;
        KeypadPoint(field);
        EXPECT_EQ(field, c.out) << c.in;
    }
}

TEST(PumpEntry, TimeFields) {
    struct Case {
        const char *h, *m, *s;
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {"1", "30", "", 5400},
        {"1.5", "", "", 5400},
        {"0", "0", "0", 0},
        {"", "", "", std::nullopt},           // all empty: stays open
        {"", "", "90", 90},
        {"abc", "2", "", std::nullopt},       // text that is no number is refused
        {"1x", "", "", std::nullopt},
        {"0x2", "", "", std::nullopt},        // hexadecimal is no decimal number
        {"1,5", "", "", 5400},                // a decimal comma is the point
        {" ", "2", "", 120},                  // a blank field counts 0
        {"-1", "", "", -3599},                // taken as typed; + 0.5 truncates toward zero
        {"nan", "", "", std::nullopt},        // not a finite number
        {"", "inf", "", std::nullopt},
        {"", "", "-INF", std::nullopt},
        {"596524", "", "", std::nullopt},     // 2147486400 s do not fit an int
        {"596523", "14", "7", 2147483647},    // the largest that fits
        {"596523", "14", "8", std::nullopt},  // one second more
        {"", "", "-2147483648", -2147483647}, // the +0.5 truncates toward zero
        {"1e300", "", "", std::nullopt},
        {"0.0001", "", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeEntrySeconds(c.h, c.m, c.s), c.seconds) << c.h << "|" << c.m << "|" << c.s;

    EXPECT_EQ(TimeEntrySummary("1", "30", ""), "1ч 30мин ");
    EXPECT_EQ(TimeEntrySummary("", "", "5"), "5сек ");
    EXPECT_EQ(TimeEntrySummary("", "", ""), "");
    const TimeEntryFields f = TimeEntryFor(3725);
    EXPECT_EQ(f.hours, "1");
    EXPECT_EQ(f.minutes, "2");
    EXPECT_EQ(f.seconds, "5");
    for (int s : {0, -5, static_cast<int>(UnsetValue)}) {
        const TimeEntryFields empty = TimeEntryFor(s);
        EXPECT_TRUE(empty.hours.empty() && empty.minutes.empty() && empty.seconds.empty()) << s;
    }
}

TEST(PumpEntry, RateAndDose) {
    EXPECT_EQ(RateFromEntry("2", kUnitL, kUnitMin), 120000);
    EXPECT_EQ(RateFromEntry("2", kUnitMg, kUnitSec), 7200);
    EXPECT_EQ(RateFromEntry("2", kUnitMl, kUnitHour), 2);
    EXPECT_EQ(RateFromEntry("2", kUnitG, kUnitHour), 2000);
    EXPECT_EQ(RateFromEntry("-4", kUnitMl, kUnitHour), -4);  // taken as typed
    EXPECT_EQ(RateFromEntry("2,5", kUnitMl, kUnitHour), 2.5);
    EXPECT_EQ(RateFromEntry("125.", kUnitMl, kUnitHour), 125);  // the keypad's point last
    for (const char* bad : {"", "abc", "nan", "inf", "-inf", "1e308", "1e3", "0x10", "2,5,1", "12abc"})
        EXPECT_EQ(RateFromEntry(bad, kUnitL, kUnitSec), std::nullopt) << bad;
    EXPECT_EQ(DoseFromEntry("1.5", kUnitG), 1500);
    EXPECT_EQ(DoseFromEntry("1.5", kUnitMl), 1.5);
    EXPECT_EQ(DoseFromEntry("1,5", kUnitMl), 1.5);
    for (const char* bad : {"", "x", "NAN", "infinity", "1e306", "0x48", "1,5ml"})
        EXPECT_EQ(DoseFromEntry(bad, kUnitL), std::nullopt) << bad;

    // Shown again in the same units.
    EXPECT_EQ(RateEntryValue(120000, kUnitL, kUnitMin), "2.00");
    EXPECT_EQ(RateEntryValue(7200, kUnitMg, kUnitSec), "2.00");
    EXPECT_EQ(RateEntryValue(10, kUnitMl, kUnitMin), "0.17");
    EXPECT_EQ(RateEntryValue(UnsetValue, kUnitMl, kUnitMin), "");
    EXPECT_EQ(DoseEntryValue(1500, kUnitG), "1.50");
    EXPECT_EQ(DoseEntryValue(UnsetValue, kUnitG), "");
    EXPECT_EQ(RateEntryUnitText(kUnitMg, kUnitHour), "мг/час");
    EXPECT_EQ(RateEntryUnitText(kUnitMl, kUnitSec), "мл/сек");
    EXPECT_EQ(RateEntryUnitText(kUnitL, 5), "л/???");
    EXPECT_EQ(RateEntryUnitText(-1, kUnitMin), "\?\?\?/мин");
}

// Records what a panel asks of its window.
class RecordingOwner : public InfusPanelOwner {
public:
    void Repaint() override { calls.push_back("repaint"); }
    void CaptureMouse() override { calls.push_back("capture"); }
    void ReleaseMouse() override { calls.push_back("release"); }
    bool ExpertMode() const override { return expert; }
    int StopPump(int pump) override {
        calls.push_back("stop " + std::to_string(pump));
        return 0;
    }
    void OpenControlWindow(InfusDrawData& panel) override {
        calls.push_back("open " + std::to_string(panel.number));
        panel.controlWindow = reinterpret_cast<QCD_InfusManage*>(&panel);  // only compared
    }
    void CloseControlWindow(InfusDrawData& panel) override {
        calls.push_back("close " + std::to_string(panel.number));
        panel.controlWindow = nullptr;
    }
    bool expert = false;
    std::vector<std::string> calls;
};

class PumpPanelMouse : public testing::Test {
protected:
    PumpPanelMouse() {
        panel.owner = &owner;
        panel.number = 2;
        panel.stopButton.rect = {10, 20, 60, 40};
        panel.controlButton.rect = {10, 45, 70, 65};
    }
    std::vector<std::string> Calls() { return std::exchange(owner.calls, {}); }
    using V = std::vector<std::string>;

    RecordingOwner owner;
    InfusDrawData panel;
};

TEST_F(PumpPanelMouse, StopButtonStopsItsPump) {
    EXPECT_TRUE(panel.OnLButtonDown({10, 20}));
    EXPECT_EQ(panel.stopButton.pressed, 1);
    EXPECT_EQ(Calls(), (V{"repaint", "capture"}));
    EXPECT_TRUE(panel.OnLButtonUp({59, 39}));
    EXPECT_EQ(panel.stopButton.pressed, 0);
    EXPECT_EQ(Calls(), (V{"stop 2", "repaint", "release"}));
}

TEST_F(PumpPanelMouse, ReleasedOutsideDoesNothingButRelease) {
    EXPECT_TRUE(panel.OnLButtonDown({30, 30}));
    Calls();
    EXPECT_FALSE(panel.OnLButtonUp({60, 30}));  // the right edge is outside
    EXPECT_EQ(panel.stopButton.pressed, 0);
    EXPECT_EQ(Calls(), (V{"repaint", "release"}));
    // Neither press nor release outside the buttons involves the window.
    EXPECT_FALSE(panel.OnLButtonDown({5, 5}));
    EXPECT_FALSE(panel.OnLButtonUp({30, 30}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PumpPanelMouse, ControlButtonOpensAndClosesAlsoOutsideExpertMode) {
    owner.expert = false;
    EXPECT_TRUE(panel.OnLButtonDown({20, 50}));
    EXPECT_EQ(panel.controlButton.pressed, 1);
    EXPECT_TRUE(panel.OnLButtonUp({20, 50}));
    EXPECT_EQ(Calls(), (V{"repaint", "capture", "open 2", "repaint", "release"}));
    EXPECT_NE(panel.controlWindow, nullptr);
    EXPECT_TRUE(panel.OnLButtonDown({20, 50}));
    EXPECT_TRUE(panel.OnLButtonUp({20, 50}));
    EXPECT_EQ(Calls(), (V{"repaint", "capture", "close 2", "repaint", "release"}));
    EXPECT_EQ(panel.controlWindow, nullptr);
}

TEST_F(PumpPanelMouse, OverlappingButtonsGiveTheStopButtonThePress) {
    panel.controlButton.rect = panel.stopButton.rect;
    EXPECT_TRUE(panel.OnLButtonDown({20, 30}));
    EXPECT_EQ(panel.stopButton.pressed, 1);
    EXPECT_EQ(panel.controlButton.pressed, 0);
}

}  // namespace
