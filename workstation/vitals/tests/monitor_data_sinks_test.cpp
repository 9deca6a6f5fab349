#include "workstation/vitals/monitor_data_sinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Monotonic and wall time that a test moves separately.
class StepClock : public platform::Clock {
public:
    int64_t NowMs() override { return ms_; }
    std::time_t WallNow() override { return 1700000000 + wall_step_ + ms_ / 1000; }
    void SleepMs(int64_t) override {}

    // Both clocks to `seconds` after the start.
    void At(double seconds) { ms_ = std::llround(seconds * 1000); }
    void StepWall(std::time_t seconds) { wall_step_ += seconds; }

private:
    int64_t ms_ = 0;
    std::time_t wall_step_ = 0;
};

// The samples a ring received since it was made, oldest first (the ring
// starts at index 1 and has not wrapped in these tests).
std::vector<int> Received(const CurveSamples& ring) {
    std::vector<int> samples;
    ring.Read([&](const int* s, int count, int) { samples.assign(s + 1, s + 1 + count); });
    return samples;
}

MonitorRecord Oximetry(unsigned char spo2, unsigned char pulse, signed char pleth) {
    MonitorRecord r;
    r.kind = kMonitorOximetry;
    r.type = 0x50;
    r.body[0] = spo2;
    r.body[1] = pulse;
    r.body[6] = static_cast<unsigned char>(pleth);
    unsigned char sum = r.type;
    for (int i = 0; i < 7; ++i) sum = static_cast<unsigned char>(sum + r.body[i]);
    r.body[7] = sum;
    return r;
}

MonitorRecord Ecg(signed char lead1a, signed char lead1b, signed char lead2, bool good_checksum) {
    MonitorRecord r;
    r.kind = kMonitorEcg;
    r.type = 0x30;
    r.body[3] = static_cast<unsigned char>(lead1a);
    r.body[4] = static_cast<unsigned char>(lead1b);
    r.body[6] = static_cast<unsigned char>(lead2);
    unsigned char sum = r.type;
    for (int i = 0; i < 10; ++i) sum = static_cast<unsigned char>(sum + r.body[i]);
    r.body[10] = static_cast<unsigned char>(good_checksum ? sum : sum + 1);
    return r;
}

class Sinks : public ::testing::Test {
protected:
    Sinks() {
        wave_.SetSize(1000, 512);
        lead1_.SetSize(1000, 512);
        lead2_.SetSize(1000, 512);
        sinks_.Clock().Set(&clock_);
    }
    // Repaints asked for since the last call.
    int Repaints() { return std::exchange(repaints_, 0); }

    StepClock clock_;
    VitalValueSet values_;
    CurveSamples wave_, lead1_, lead2_;
    int repaints_ = 0;
    MonitorDataSinks sinks_{values_, {&wave_, &lead1_, &lead2_}, [this] { ++repaints_; }};
};

TEST_F(Sinks, StartWithNoValuesAndAZeroMean) {
    EXPECT_EQ(values_.heartRate, -1);
    EXPECT_EQ(values_.spo2, -1);
    EXPECT_EQ(values_.temperature, -1);
    EXPECT_EQ(values_.diastolic, -1);
    EXPECT_EQ(values_.systolic, -1);
    EXPECT_EQ(values_.mean, 0);
    EXPECT_EQ(values_.respiration, -1);
    ClearVitalValues(values_);
    EXPECT_EQ(values_.mean, -1);
}

// The oximeter's rate: 3 s debounce in whole seconds; the monitor's "no
// value" empties the source at once, and with no other source the heart
// rate with it.
TEST_F(Sinks, OximeterRateDebouncesAndFeedsTheHeartRateAndItsNoValueClearsAtOnce) {
    struct Step {
        double at;
        int rate;
        int source;
        float heart_rate;
        bool repaint;
    } steps[] = {
        {0, 80, 80, 80, true},       // the first rate is taken at once, even at time 0
        {2, 85, 80, 80, false},      // fewer than 3 s
        {3, 85, 85, 85, true},
        {9, 255, -1, -1, true},      // the monitor has no rate: both go at once
        {13, -1, -1, -1, false},     // nothing left to repaint
        {16.5, 90, 90, 90, true},    // no 3 s rule after a missing rate
        {18.999, 91, 90, 90, false}, // second 18 is 2 whole seconds after second 16
        {19, 91, 91, 91, true},
        {22, 91, 91, 91, false},     // taken, unchanged: no repaint
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock_.At(s.at);
        EXPECT_EQ(sinks_.SetOximeterPulseRate(s.rate), 0);
        EXPECT_EQ(sinks_.OximeterPulseRate(), s.source);
        EXPECT_EQ(values_.heartRate, s.heart_rate);
        EXPECT_EQ(Repaints() > 0, s.repaint);
    }
}

// A cuff or ECG rate accepted within the last 20 s holds the heart rate
// against the oximeter; the ECG's rate is what the heart rate then shows,
// the cuff's is never copied itself.
TEST_F(Sinks, RecentCuffOrEcgRateHoldsTheHeartRateFor20Seconds) {
    for (bool use_ecg : {true, false}) {
        SCOPED_TRACE(use_ecg ? "ECG" : "cuff");
        StepClock clock;
        VitalValueSet values;
        MonitorDataSinks sinks(values, {}, [] {});
        sinks.Clock().Set(&clock);
        auto other = [&](int rate) {
            use_ecg ? sinks.SetEcgHeartRate(rate) : sinks.SetCuffPulseRate(rate);
        };
        WriteVital(values.heartRate, 72);
        clock.At(100);
        other(60);
        EXPECT_EQ(use_ecg ? sinks.EcgPulseRate() : sinks.CuffPulseRate(), 60);
        const float held = use_ecg ? 60 : 72;
        EXPECT_EQ(values.heartRate, held);

        clock.At(105);
        sinks.SetOximeterPulseRate(90);
        EXPECT_EQ(values.heartRate, held);
        clock.At(120);  // 20 s is not more than 20 s
        sinks.SetOximeterPulseRate(91);
        EXPECT_EQ(values.heartRate, held);
        clock.At(123);
        sinks.SetOximeterPulseRate(92);
        EXPECT_EQ(values.heartRate, 92);

        // The other source's rate gone: the oximeter copies at once; a new
        // rate from it holds the heart rate again.
        clock.At(200);
        other(255);
        ASSERT_EQ(use_ecg ? sinks.EcgPulseRate() : sinks.CuffPulseRate(), -1);
        WriteVital(values.heartRate, 72);
        sinks.SetOximeterPulseRate(95);
        EXPECT_EQ(values.heartRate, 95);
        other(70);
        EXPECT_EQ(values.heartRate, use_ecg ? 70 : 95);
        clock.At(203);
        sinks.SetOximeterPulseRate(96);
        EXPECT_EQ(values.heartRate, use_ecg ? 70 : 95);
    }
}

TEST_F(Sinks, HeartRateWithoutValueTakesTheOximeterRateDespiteARecentCuffRate) {
    clock_.At(50);
    sinks_.SetCuffPulseRate(60);
    clock_.At(51);
    sinks_.SetOximeterPulseRate(90);
    EXPECT_EQ(values_.heartRate, 90);

    // A stale cuff rate lets the oximeter through although the ECG rate is
    // recent.
    clock_.At(72);
    sinks_.SetEcgHeartRate(65);
    EXPECT_EQ(values_.heartRate, 65);
    sinks_.SetOximeterPulseRate(99);
    EXPECT_EQ(values_.heartRate, 99);
}

// The monitor calls SetSpO2 and then AddPlethAndSpO2 for each oximetry record.
TEST_F(Sinks, SpO2FollowsOximetryRecordsAndExpires) {
    auto record = [&](double at, unsigned char spo2) {
        clock_.At(at);
        sinks_.SetSpO2(spo2);
        sinks_.AddPlethAndSpO2(Oximetry(spo2, 80, 0));
    };
    record(0, 97);
    EXPECT_EQ(values_.spo2, 97);
    record(1, 95);  // the record takes it at once, without the 3 s rule
    EXPECT_EQ(values_.spo2, 95);

    // 255 and byte 0 say that the monitor has no SpO2: it goes at once,
    // never shown as 0, and the next reading is taken at once.
    for (unsigned char none : {255, 0}) {
        SCOPED_TRACE(int(none));
        record(5, 96);
        EXPECT_EQ(values_.spo2, 96);
        Repaints();
        record(6, none);
        EXPECT_EQ(values_.spo2, -1);
        EXPECT_GT(Repaints(), 0);
        record(6.5, 94);
        EXPECT_EQ(values_.spo2, 94);
    }
}

// The heart rate follows the patient while the monitor gives ECG and
// oximeter rates as it does: an ECG rate once a second, an oximetry record
// every 20 ms. The pulse rises from 72 to 130, then the oximeter's probe
// comes off (rate 255) while the ECG goes on, then the ECG leads come off
// while the oximeter gives rates again.
TEST_F(Sinks, HeartRateFollowsTheMonitorsStream) {
    auto stream = [&](double from, double to, int ecg, int oximeter) {
        for (int ms = static_cast<int>(from * 1000); ms < static_cast<int>(to * 1000); ms += 20) {
            clock_.At(ms / 1000.0);
            if (ms % 1000 == 0) sinks_.SetEcgHeartRate(ecg);
            sinks_.SetOximeterPulseRate(oximeter);
            if (ms % 1000 == 0) sinks_.ExpireStaleValues();
        }
    };
    stream(0, 30, 72, 72);
    EXPECT_EQ(values_.heartRate, 72);
    stream(30, 60, 130, 130);
    EXPECT_EQ(values_.heartRate, 130);
    stream(60, 90, 110, 255);  // the oximeter has no rate: the ECG's is shown
    EXPECT_EQ(sinks_.OximeterPulseRate(), -1);
    EXPECT_EQ(values_.heartRate, 110);
    stream(90, 120, 255, 95);  // no ECG rate: the oximeter's takes over
    EXPECT_EQ(sinks_.EcgPulseRate(), -1);
    EXPECT_EQ(values_.heartRate, 95);

    // A rate typed in by hand is replaced by the monitor's next ECG rate.
    stream(120, 150, 88, 88);
    WriteVital(values_.heartRate, 140);
    stream(150, 154, 88, 88);
    EXPECT_EQ(values_.heartRate, 88);
}

// With no record at all, the window's tick empties what has gone stale.
TEST_F(Sinks, StaleValuesExpireWithoutARecord) {
    clock_.At(0);
    sinks_.SetOximeterPulseRate(80);
    sinks_.SetEcgHeartRate(70);
    sinks_.SetSpO2(97);
    sinks_.AddPlethAndSpO2(Oximetry(97, 80, 0));
    sinks_.SetTemperature(36.6);
    ASSERT_EQ(values_.heartRate, 70);  // the ECG's rate
    Repaints();

    clock_.At(10);  // 10 s is not more than 10 s
    sinks_.ExpireStaleValues();
    EXPECT_EQ(values_.heartRate, 70);
    EXPECT_EQ(values_.spo2, 97);
    EXPECT_FLOAT_EQ(values_.temperature, 36.6f);
    EXPECT_EQ(Repaints(), 0);

    clock_.At(11);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(sinks_.OximeterPulseRate(), -1);
    EXPECT_EQ(sinks_.EcgPulseRate(), -1);
    EXPECT_EQ(values_.heartRate, -1);
    EXPECT_EQ(values_.spo2, -1);
    EXPECT_EQ(values_.temperature, -1);
    EXPECT_EQ(Repaints(), 1);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(Repaints(), 0);
}

// The heart rate lasts while any of its sources still gives a rate: here
// the ECG's, which it shows.
TEST_F(Sinks, HeartRateExpiresOnlyWhenEverySourceHas) {
    clock_.At(0);
    sinks_.SetOximeterPulseRate(80);
    for (int second = 0; second <= 30; second += 3) {
        clock_.At(second);
        sinks_.SetEcgHeartRate(70);
        sinks_.ExpireStaleValues();
    }
    EXPECT_EQ(sinks_.OximeterPulseRate(), -1);
    EXPECT_EQ(values_.heartRate, 70);
    clock_.At(40);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(sinks_.EcgPulseRate(), 70);
    EXPECT_EQ(values_.heartRate, 70);
    clock_.At(41);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(values_.heartRate, -1);
}

// A value written by someone else since (by hand, or a protocol start)
// stays until a reading replaces it.
TEST_F(Sinks, AValueNotStoredByTheSinksDoesNotExpire) {
    clock_.At(0);
    sinks_.SetTemperature(36.6);
    sinks_.SetOximeterPulseRate(80);
    WriteVital(values_.temperature, 38.5f);
    WriteVital(values_.heartRate, 66);
    WriteVital(values_.spo2, 93);
    clock_.At(100);
    sinks_.ExpireStaleValues();
    EXPECT_FLOAT_EQ(values_.temperature, 38.5f);
    EXPECT_EQ(values_.heartRate, 66);
    EXPECT_EQ(values_.spo2, 93);
    sinks_.SetTemperature(37.0);
    EXPECT_FLOAT_EQ(values_.temperature, 37.0f);
    clock_.At(111);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(values_.temperature, -1);
}

TEST_F(Sinks, SetSpO2IgnoresAnUnchangedValueAndKeepsItsOldTime) {
    clock_.At(0);
    sinks_.SetSpO2(97);
    Repaints();
    clock_.At(3);
    sinks_.SetSpO2(95);
    EXPECT_EQ(values_.spo2, 95);
    EXPECT_EQ(Repaints(), 1);
    clock_.At(8);
    sinks_.SetSpO2(95);  // ignored: the SpO2 time stays at 3
    EXPECT_EQ(Repaints(), 0);
    clock_.At(14);
    sinks_.SetSpO2(255);
    EXPECT_EQ(values_.spo2, -1);
}

TEST_F(Sinks, PlethysmogramGetsTheMidpointBeforeEachSample) {
    sinks_.AddPlethAndSpO2(Oximetry(97, 80, -20));
    sinks_.AddPlethAndSpO2(Oximetry(97, 80, 31));
    sinks_.AddPlethAndSpO2(Oximetry(97, 80, -128));
    EXPECT_EQ(Received(wave_), (std::vector<int>{-10, -20, 5, 31, -48, -128}));
    EXPECT_GE(Repaints(), 3);
}

TEST_F(Sinks, EcgRecordFeedsBothLeads) {
    sinks_.AddEcgSamples(Ecg(10, 12, -20, true));
    EXPECT_EQ(Received(lead1_), (std::vector<int>{10, 12}));
    EXPECT_EQ(Received(lead2_), (std::vector<int>{-10, -20}));
    EXPECT_EQ(Repaints(), 1);

    // A record whose checksum is wrong gives lead 1 nothing.
    sinks_.AddEcgSamples(Ecg(50, 60, 7, false));
    EXPECT_EQ(Received(lead1_), (std::vector<int>{10, 12}));
    EXPECT_EQ(Received(lead2_), (std::vector<int>{-10, -20, -6, 7}));
}

// Each reading names the parts of the window it changed: the curve panel
// its samples go to, the value boxes when a shown value changed, the whole
// window once a second.
TEST(SinkRepaints, NameThePartsThatChanged) {
    StepClock clock;
    VitalValueSet values;
    CurveSamples wave, lead1, lead2;
    wave.SetSize(1000, 512);
    lead1.SetSize(1000, 512);
    lead2.SetSize(1000, 512);
    unsigned parts = 0;
    MonitorDataSinks sinks(values, {&wave, &lead1, &lead2}, [&parts](unsigned p) { parts |= p; });
    sinks.Clock().Set(&clock);
    auto asked = [&parts] { return std::exchange(parts, 0u); };

    struct Case {
        const char* name;
        std::function<void()> reading;
        unsigned parts;
    };
    const Case cases[] = {
        {"ECG samples", [&] { sinks.AddEcgSamples(Ecg(1, 2, 3, true)); }, kShownEcgLead1 | kShownEcgLead2},
        {"pleth with a new SpO2", [&] { sinks.AddPlethAndSpO2(Oximetry(97, 80, 5)); },
         kShownSpo2Wave | kShownValueBoxes},
        {"pleth, SpO2 unchanged", [&] { sinks.AddPlethAndSpO2(Oximetry(97, 80, 6)); }, kShownSpo2Wave},
        {"a new temperature", [&] { sinks.SetTemperature(36.6); }, kShownValueBoxes},
        {"the same temperature", [&] { sinks.SetTemperature(36.6); }, 0},
        {"a pressure", [&] { sinks.SetPressure(80, 120, 0); }, kShownValueBoxes},
        {"a frame in a new second", [&] { clock.At(1); sinks.OnMonitorFrame(); }, kShownWholeWindow},
        {"a frame in the same second", [&] { sinks.OnMonitorFrame(); }, 0},
    };
    for (const Case& c : cases) {
        c.reading();
        EXPECT_EQ(asked(), c.parts) << c.name;
    }
}

// The curves of a silent monitor do not go on looking live: 10 s after the
// last good record of its kind a curve shows the empty panel of a new ring,
// until samples come again; a trace the staff froze stays.
class SilentCurves : public ::testing::Test {
protected:
    SilentCurves() {
        for (CurveSamples* ring : {&wave_, &lead1_, &lead2_}) ring->SetSize(1000, 512);
        sinks_.Clock().Set(&clock_);
    }
    unsigned Asked() { return std::exchange(parts_, 0u); }
    // Oximetry and ECG records at `at`, as a live monitor sends them.
    void Records(double at) {
        clock_.At(at);
        sinks_.AddPlethAndSpO2(Oximetry(97, 80, 20));
        sinks_.AddEcgSamples(Ecg(10, 12, -20, true));
    }
    void Tick(double at) {
        clock_.At(at);
        sinks_.ExpireStaleValues();
    }

    StepClock clock_;
    VitalValueSet values_;
    CurveSamples wave_, lead1_, lead2_;
    unsigned parts_ = 0;
    MonitorDataSinks sinks_{values_, {&wave_, &lead1_, &lead2_}, [this](unsigned p) { parts_ |= p; }};
};

TEST_F(SilentCurves, TracesEmpty10SecondsAfterTheLastRecordAndRefillAfterwards) {
    Records(0);
    Records(5);
    Asked();
    Tick(15);  // 10 s is not more than 10 s
    EXPECT_EQ(wave_.Count(), 4);
    EXPECT_EQ(lead1_.Count(), 4);
    EXPECT_EQ(lead2_.Count(), 4);
    EXPECT_EQ(Asked(), 0u);

    Tick(16);
    for (const CurveSamples* ring : {&wave_, &lead1_, &lead2_}) {
        EXPECT_EQ(ring->Count(), 0);
        EXPECT_EQ(ring->Position(), 0);
        ring->Read([](const int* s, int, int) { EXPECT_EQ(std::count(s, s + 1000, 0), 1000); });
    }
    // SpO2 expires with them.
    EXPECT_EQ(Asked(), unsigned{kShownValueBoxes | kShownSpo2Wave | kShownEcgLead1 | kShownEcgLead2});
    Tick(17);  // nothing more to forget
    EXPECT_EQ(Asked(), 0u);

    // The next record starts the trace again as in a new ring.
    clock_.At(30);
    sinks_.AddPlethAndSpO2(Oximetry(97, 80, 31));
    EXPECT_EQ(Received(wave_), (std::vector<int>{25, 31}));
    EXPECT_EQ(wave_.Position(), 2);
}

TEST_F(SilentCurves, EachCurveFollowsTheRecordsOfItsOwnKind) {
    Records(0);
    // Only ECG records go on; one with a wrong checksum is no good record.
    for (int second = 3; second <= 30; second += 3) {
        clock_.At(second);
        sinks_.AddEcgSamples(Ecg(10, 12, -20, true));
        sinks_.ExpireStaleValues();
    }
    EXPECT_EQ(wave_.Count(), 0);
    EXPECT_GT(lead1_.Count(), 0);
    EXPECT_GT(lead2_.Count(), 0);
    clock_.At(35);
    sinks_.AddEcgSamples(Ecg(10, 12, -20, false));
    Tick(41);
    EXPECT_EQ(lead1_.Count(), 0);
    EXPECT_EQ(lead2_.Count(), 0);
}

TEST_F(SilentCurves, AFrozenTraceStaysUntilTheStaffUnfreezeIt) {
    Records(0);
    wave_.SetFrozen(true);
    Tick(60);
    EXPECT_EQ(wave_.Count(), 2);
    EXPECT_EQ(lead1_.Count(), 0);
    wave_.SetFrozen(false);
    Tick(61);
    EXPECT_EQ(wave_.Count(), 0);
}

// The link watch tells the staff once when the monitor stops answering and
// once when it answers again, never once per failed read.
TEST_F(Sinks, ASilentLinkIsToldOncePerEpisode) {
    using News = MonitorDataSinks::LinkNews;
    auto tick = [&](double at) {
        clock_.At(at);
        return sinks_.WatchLink();
    };
    EXPECT_EQ(tick(100), News::kNone);  // no link: nothing to tell
    clock_.At(0);
    sinks_.LinkStarted();
    for (int second = 0; second <= 5; ++second) {
        clock_.At(second);
        sinks_.OnMonitorData();
        EXPECT_EQ(tick(second), News::kNone);
    }
    EXPECT_EQ(tick(15), News::kNone);  // 10 s is not more than 10 s
    EXPECT_EQ(tick(16), News::kFellSilent);
    for (int second = 17; second < 60; ++second) EXPECT_EQ(tick(second), News::kNone) << second;

    clock_.At(60.5);
    sinks_.OnMonitorData();
    EXPECT_EQ(tick(61), News::kCameBack);
    EXPECT_EQ(tick(62), News::kNone);
    EXPECT_EQ(tick(72), News::kFellSilent);

    // Stopped and started again while silent: the same episode, until data
    // comes; a link that never answers after its start falls silent once.
    sinks_.LinkStopped();
    EXPECT_EQ(tick(100), News::kNone);
    clock_.At(100);
    sinks_.LinkStarted();
    EXPECT_EQ(tick(120), News::kNone);
    clock_.At(121);
    sinks_.OnMonitorData();
    EXPECT_EQ(tick(121), News::kCameBack);

    sinks_.LinkStopped();
    clock_.At(200);
    sinks_.LinkStarted();
    EXPECT_EQ(tick(210), News::kNone);
    EXPECT_EQ(tick(211), News::kFellSilent);
    EXPECT_EQ(tick(300), News::kNone);
}

// A cuff pressure never expires by itself; once the link is stopped or
// silent the box shows the monitor's pressure as outdated, until the link
// answers again. A pressure typed in by hand is not the monitor's.
TEST_F(Sinks, TheMonitorsPressureIsOutdatedWhileTheLinkIsStoppedOrSilent) {
    EXPECT_FALSE(sinks_.PressureOutdated());
    clock_.At(0);
    sinks_.LinkStarted();
    sinks_.OnMonitorData();
    sinks_.SetPressure(80, 120, 0);
    EXPECT_FALSE(sinks_.PressureOutdated());
    // A live link keeps the last measurement as it is.
    for (int second = 1; second <= 30; ++second) {
        clock_.At(second);
        sinks_.OnMonitorData();
        sinks_.ExpireStaleValues();
        sinks_.WatchLink();
    }
    EXPECT_FALSE(sinks_.PressureOutdated());
    clock_.At(40);
    sinks_.WatchLink();
    EXPECT_FALSE(sinks_.PressureOutdated());
    clock_.At(41);
    Repaints();
    sinks_.WatchLink();
    EXPECT_TRUE(sinks_.PressureOutdated());
    EXPECT_EQ(Repaints(), 1);
    EXPECT_EQ(values_.diastolic, 80);  // shown in grey, not taken away
    EXPECT_EQ(values_.systolic, 120);
    clock_.At(42);
    sinks_.OnMonitorData();
    sinks_.WatchLink();
    EXPECT_FALSE(sinks_.PressureOutdated());

    sinks_.LinkStopped();
    EXPECT_TRUE(sinks_.PressureOutdated());
    sinks_.LinkStarted();
    EXPECT_FALSE(sinks_.PressureOutdated());
    sinks_.LinkStopped();
    WriteVital(values_.systolic, 130);  // by hand
    WriteVital(values_.diastolic, 85);
    EXPECT_FALSE(sinks_.PressureOutdated());
    ClearVitalValues(values_);  // a protocol start
    EXPECT_FALSE(sinks_.PressureOutdated());
}

TEST_F(Sinks, PressureStoresTheMeanOfTheRule) {
    struct Case {
        int diastolic, systolic;
        float mean;
    } cases[] = {
        {80, 120, 93},   // 80 + 40 / 3
        {80, 81, 80},
        {100, 90, 97},   // 100 + (-10 / 3), truncated toward zero
        {0, 254, 84},
        {255, 120, -1},
        {80, 255, -1},
        {-1, 120, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diastolic);
        sinks_.SetPressure(c.diastolic, c.systolic, 0);
        EXPECT_EQ(values_.mean, c.mean);
    }
    const int mean_none[3] = {80, 120, 255};
    sinks_.StorePressure(mean_none);
    EXPECT_EQ(values_.mean, -1);
    EXPECT_EQ(values_.diastolic, 80);
}

// A missing pressure clears the stored one only 10 s after a value that was
// stored during a cuff measurement; outside a measurement at once.
TEST_F(Sinks, MissingPressureExpiresAfterAMeasurement) {
    clock_.At(0);
    sinks_.SetPressure(80, 120, 0);
    EXPECT_EQ(values_.diastolic, 80);
    EXPECT_EQ(values_.systolic, 120);
    sinks_.SetPressure(255, 120, 0);  // no measurement: no pressure time
    EXPECT_EQ(values_.diastolic, -1);
    EXPECT_EQ(values_.systolic, 120);
    EXPECT_EQ(values_.mean, -1);

    sinks_.SetCuffMeasurement(true);
    clock_.At(100);
    sinks_.SetPressure(80, 120, 0);
    sinks_.SetCuffMeasurement(false);
    Repaints();
    clock_.At(110);
    sinks_.SetPressure(255, 255, 0);
    EXPECT_EQ(values_.diastolic, 80);
    EXPECT_EQ(values_.systolic, 120);
    EXPECT_EQ(values_.mean, -1);
    EXPECT_GT(Repaints(), 0);
    clock_.At(111);
    sinks_.SetPressure(255, 130, 0);
    EXPECT_EQ(values_.diastolic, -1);
    EXPECT_EQ(values_.systolic, 130);
}

// The link hands on a missing temperature only when the monitor says that
// its sensor gives none: it goes at once. Without readings it expires
// 10 s after the last one.
TEST_F(Sinks, TemperatureGoesAtOnceWithoutASensorAndExpiresAfter10Seconds) {
    clock_.At(0);
    sinks_.SetTemperature(36.6);
    EXPECT_FLOAT_EQ(values_.temperature, 36.6f);
    EXPECT_EQ(Repaints(), 1);
    clock_.At(1);
    sinks_.SetTemperature(36.7);  // no 3 s rule
    EXPECT_FLOAT_EQ(values_.temperature, 36.7f);
    clock_.At(2);
    sinks_.SetTemperature(-1);
    EXPECT_EQ(values_.temperature, -1);
    EXPECT_GT(Repaints(), 0);

    sinks_.SetTemperature(36.8);
    clock_.At(12);
    sinks_.ExpireStaleValues();
    EXPECT_FLOAT_EQ(values_.temperature, 36.8f);
    clock_.At(13);
    sinks_.ExpireStaleValues();
    EXPECT_EQ(values_.temperature, -1);
}

// Only the monotonic clock counts: the wall clock stepping back an hour
// neither keeps a stale value alive nor blocks a new one.
TEST_F(Sinks, WallClockStepsDoNotChangeDebounceOrExpiry) {
    clock_.At(0);
    sinks_.SetTemperature(37.0);
    sinks_.SetOximeterPulseRate(80);
    clock_.StepWall(-3600);
    clock_.At(11);
    sinks_.SetTemperature(-1);
    sinks_.SetOximeterPulseRate(255);
    EXPECT_EQ(values_.temperature, -1);
    EXPECT_EQ(sinks_.OximeterPulseRate(), -1);
    sinks_.SetOximeterPulseRate(85);
    EXPECT_EQ(sinks_.OximeterPulseRate(), 85);
}

TEST_F(Sinks, MonitorFramesRepaintOncePerWallSecond) {
    clock_.At(0.1);
    sinks_.OnMonitorFrame();
    EXPECT_EQ(Repaints(), 1);
    clock_.At(0.5);
    sinks_.OnMonitorFrame();
    EXPECT_EQ(Repaints(), 0);
    clock_.At(1.0);
    sinks_.OnMonitorFrame();
    sinks_.OnMonitorFrame();
    EXPECT_EQ(Repaints(), 1);
}

// The values a monitor gives this test: 72/97/36.6 and 80/120, with
// curves.
void FeedLiveValues(MonitorDataSinks& sinks) {
    sinks.SetEcgHeartRate(72);
    sinks.SetSpO2(97);
    sinks.AddPlethAndSpO2(Oximetry(97, 72, 10));
    sinks.AddPlethAndSpO2(Oximetry(97, 72, 20));
    sinks.AddEcgSamples(Ecg(1, 2, 3, true));
    sinks.AddEcgSamples(Ecg(4, 5, 6, true));
    sinks.SetTemperature(36.6);
    sinks.SetPressure(80, 120, 0);
}

// A replay never shows beside the patient's values and takes its own
// with it when it ends; the end of a live link greys every value at once
// and empties every curve but a frozen one, and the monitor's pressure
// stays, to be shown grey. Values typed in by hand are not the monitor's.
TEST_F(Sinks, AReplayAndTheEndOfALinkTakeTheMonitorsValuesWithThem) {
    using Mark = MonitorDataSinks::ValueMark;
    auto hasMark = [&](Mark mark) {
        const auto marks = sinks_.ValueMarks();
        return std::find(marks.begin(), marks.end(), mark) != marks.end();
    };
    auto none = [&] {
        return values_.heartRate == -1 && values_.spo2 == -1 && values_.temperature == -1 &&
               wave_.Count() + lead1_.Count() + lead2_.Count() == 0;
    };
    clock_.At(10);
    sinks_.OnLinkBegins(false);
    FeedLiveValues(sinks_);
    ASSERT_EQ(values_.spo2, 97);
    ASSERT_GT(wave_.Count(), 0);
    EXPECT_FALSE(hasMark(Mark::kReplay));

    // The replay starts: nothing of the patient's stays beside it.
    sinks_.OnLinkEnds();
    EXPECT_TRUE(none());
    EXPECT_EQ(values_.systolic, 120) << "a monitor's pressure stays";
    sinks_.OnLinkBegins(true);
    EXPECT_TRUE(none());
    EXPECT_EQ(values_.systolic, -1);
    EXPECT_EQ(values_.diastolic, -1);
    EXPECT_TRUE(hasMark(Mark::kReplay));
    clock_.At(20);
    FeedLiveValues(sinks_);
    ASSERT_EQ(values_.systolic, 120);
    sinks_.OnLinkEnds();
    EXPECT_TRUE(none());
    EXPECT_EQ(values_.systolic, -1) << "the recording's pressure stayed";
    EXPECT_EQ(values_.mean, -1);
    EXPECT_FALSE(hasMark(Mark::kReplay));
    EXPECT_EQ(sinks_.OximeterPulseRate(), -1);
    EXPECT_EQ(sinks_.EcgPulseRate(), -1);

    // A frozen curve keeps its trace; a typed-in value stays.
    clock_.At(30);
    sinks_.OnLinkBegins(false);
    FeedLiveValues(sinks_);
    lead1_.SetFrozen(true);
    const int frozen = lead1_.Count();
    WriteVital(values_.temperature, 37.5f);
    sinks_.LinkStarted();
    sinks_.LinkStopped();  // at once, before the link thread has ended
    EXPECT_EQ(values_.heartRate, -1);
    EXPECT_EQ(values_.spo2, -1);
    EXPECT_FLOAT_EQ(values_.temperature, 37.5f);
    EXPECT_EQ(wave_.Count(), 0);
    EXPECT_EQ(lead1_.Count(), frozen);
    EXPECT_TRUE(sinks_.PressureOutdated());
}

// The monitor's own "no value" clears at once: the ECG's rate 255 leaves
// the heart rate to the oximeter's rate or to none; a record without SpO2
// and pulse (the probe gives nothing) leaves no trace of its wave.
TEST_F(Sinks, NoValueRecordsClearAtOnceAndAProbeThatGivesNothingHasNoTrace) {
    clock_.At(0);
    sinks_.SetOximeterPulseRate(80);
    sinks_.SetEcgHeartRate(72);
    ASSERT_EQ(values_.heartRate, 72);
    clock_.At(1);
    sinks_.SetEcgHeartRate(255);
    EXPECT_EQ(sinks_.EcgPulseRate(), -1);
    EXPECT_EQ(values_.heartRate, 80) << "the oximeter's rate remains";
    sinks_.SetOximeterPulseRate(255);
    EXPECT_EQ(values_.heartRate, -1);

    sinks_.AddPlethAndSpO2(Oximetry(97, 72, 10));
    ASSERT_EQ(wave_.Count(), 2);
    sinks_.AddPlethAndSpO2(Oximetry(97, 255, 11));  // SpO2 without a pulse: still a wave
    EXPECT_EQ(wave_.Count(), 4);
    Repaints();
    sinks_.SetSpO2(0);
    sinks_.AddPlethAndSpO2(Oximetry(0, 255, 0));
    EXPECT_EQ(wave_.Count(), 0);
    EXPECT_EQ(values_.spo2, -1);
    EXPECT_GT(Repaints(), 0);
    sinks_.AddPlethAndSpO2(Oximetry(255, 255, 5));
    EXPECT_EQ(wave_.Count(), 0);
    // The probe back: the trace starts afresh, without a midpoint to the
    // sample before.
    sinks_.AddPlethAndSpO2(Oximetry(96, 70, 30));
    EXPECT_EQ(Received(wave_), (std::vector<int>{30, 30}));
}

// The cuff's rate is never the heart rate shown: a recent one keeps no
// rate that its own source says it no longer has.
TEST_F(Sinks, ANoValueClearsTheHeartRateAlsoAfterACuffRate) {
    clock_.At(0);
    sinks_.SetEcgHeartRate(72);
    ASSERT_EQ(values_.heartRate, 72);
    clock_.At(1);
    sinks_.SetCuffPulseRate(70);
    ASSERT_EQ(values_.heartRate, 72);
    clock_.At(2);
    sinks_.SetEcgHeartRate(255);
    EXPECT_EQ(values_.heartRate, -1) << "the ECG's rate is gone, and no other source gives one";

    // The oximeter's rate left: the heart rate shows it, not the ECG's.
    clock_.At(10);
    sinks_.SetEcgHeartRate(72);
    sinks_.SetOximeterPulseRate(80);
    ASSERT_EQ(values_.heartRate, 72);
    clock_.At(11);
    sinks_.SetCuffPulseRate(70);
    clock_.At(12);
    sinks_.SetEcgHeartRate(255);
    EXPECT_EQ(values_.heartRate, 80);
    sinks_.SetOximeterPulseRate(255);
    EXPECT_EQ(values_.heartRate, -1);
}

// Lost samples leave a gap in the wave they belong to, one for a run of
// losses, and the trace goes on after it without a midpoint across.
TEST_F(Sinks, LostSamplesLeaveAGapInTheirWave) {
    sinks_.AddPlethAndSpO2(Oximetry(97, 72, 10));
    sinks_.AddEcgSamples(Ecg(1, 2, 4, true));
    Repaints();
    sinks_.OnSamplesMissing(kMonitorOximetry);
    sinks_.OnSamplesMissing(kMonitorOximetry);
    EXPECT_GT(Repaints(), 0);
    sinks_.AddPlethAndSpO2(Oximetry(97, 72, 30));
    EXPECT_EQ(Received(wave_), (std::vector<int>{5, 10, kCurveGap, 30, 30}));
    EXPECT_EQ(Received(lead2_), (std::vector<int>{2, 4}));
    sinks_.OnSamplesMissing(0);
    sinks_.AddEcgSamples(Ecg(7, 8, 10, true));
    EXPECT_EQ(Received(lead1_), (std::vector<int>{1, 2, kCurveGap, 7, 8}));
    EXPECT_EQ(Received(lead2_), (std::vector<int>{2, 4, kCurveGap, 10, 10}));
    EXPECT_EQ(Received(wave_).back(), kCurveGap);
}

// Frames that come but cannot be read make the monitor unreadable, not
// silent: each kind once per episode, the value area marked while it lasts.
TEST_F(Sinks, UnreadableFramesAreToldApartFromSilence) {
    using News = MonitorDataSinks::LinkNews;
    using Mark = MonitorDataSinks::ValueMark;
    auto marks = [&] { return sinks_.ValueMarks(); };
    clock_.At(0);
    sinks_.LinkStarted();
    sinks_.OnMonitorData();
    for (int second = 1; second <= 20; ++second) {
        clock_.At(second);
        sinks_.OnMonitorUnreadable();
        const News news = sinks_.WatchLink();
        EXPECT_EQ(news, second == 11 ? News::kUnreadable : News::kNone) << second;
    }
    EXPECT_EQ(marks(), std::vector<Mark>{Mark::kUnreadable});
    // The frames stop as well: silent now, told once.
    clock_.At(31);
    EXPECT_EQ(sinks_.WatchLink(), News::kFellSilent);
    EXPECT_EQ(marks(), std::vector<Mark>{Mark::kSilent});
    clock_.At(32);
    EXPECT_EQ(sinks_.WatchLink(), News::kNone);
    sinks_.OnMonitorData();
    EXPECT_EQ(sinks_.WatchLink(), News::kCameBack);
    EXPECT_TRUE(marks().empty());
    sinks_.LinkStopped();
    EXPECT_TRUE(marks().empty());
}

// A cuff measurement the staff asked for is marked while it runs, and told
// when it gives no pressure: ended by the monitor, stopped by the staff,
// cut off with the link, no word from the monitor within 20 s, none within
// 180 s, or a command that did not reach the monitor.
TEST_F(Sinks, ACuffMeasurementWithoutAPressureIsTold) {
    using News = MonitorDataSinks::CuffNews;
    using Mark = MonitorDataSinks::ValueMark;
    auto running = [&] {
        const auto marks = sinks_.ValueMarks();
        return std::find(marks.begin(), marks.end(), Mark::kCuffRunning) != marks.end();
    };
    struct Case {
        const char* name;
        std::function<void()> then;
        std::vector<News> news;
    };
    const Case cases[] = {
        {"a pressure", [&] { sinks_.SetCuffMeasurement(true); sinks_.SetPressure(80, 120, 0); sinks_.SetCuffMeasurement(false); }, {}},
        {"ended without", [&] { sinks_.SetCuffMeasurement(true); sinks_.SetPressure(255, 255, 0); sinks_.SetCuffMeasurement(false); }, {News::kEndedWithout}},
        {"stopped", [&] { sinks_.SetCuffMeasurement(true); sinks_.CuffStopAsked(); }, {News::kStopped}},
        {"cut off", [&] { sinks_.SetCuffMeasurement(true); sinks_.OnLinkEnds(); }, {News::kCutOff}},
        {"monitor lost", [&] { sinks_.SetCuffMeasurement(true); sinks_.CuffMeasurementCut(); }, {News::kCutOff}},
        {"no word", [&] { clock_.At(clock_.NowMs() / 1000.0 + 20); EXPECT_TRUE(sinks_.TakeCuffNews().empty()); clock_.At(clock_.NowMs() / 1000.0 + 1); }, {News::kNoWord}},
        {"timed out", [&] { sinks_.SetCuffMeasurement(true); clock_.At(clock_.NowMs() / 1000.0 + 180); EXPECT_TRUE(sinks_.TakeCuffNews().empty()); clock_.At(clock_.NowMs() / 1000.0 + 1); }, {News::kTimedOut}},
    };
    double at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at += 1000;
        clock_.At(at);
        sinks_.SetCuffMeasurement(false);
        sinks_.TakeCuffNews();
        sinks_.CuffStartAsked(true);
        EXPECT_TRUE(running());
        c.then();
        EXPECT_EQ(sinks_.TakeCuffNews(), c.news);
        sinks_.SetCuffMeasurement(false);
        EXPECT_FALSE(running());
        EXPECT_TRUE(sinks_.TakeCuffNews().empty()) << "told twice";
    }
    sinks_.CuffStartAsked(false);
    EXPECT_FALSE(running());
    EXPECT_EQ(sinks_.TakeCuffNews(), std::vector<News>{News::kNotSent});
}

}  // namespace
