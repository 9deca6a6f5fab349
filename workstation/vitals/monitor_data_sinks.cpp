/*
 * Takes decoded values and records from the monitor link and writes them into the shared
 * VitalValueSet and up to three curve rings, repainting the parts that changed. Each value written
 * here is also kept in a Stored record. Expiry clears a value only while it still equals that
 * record, so a value written since by other code stays unless it happens to be equal. Whole-second
 * stamps from the clock drive the 3 s throttles and the 10 s expiries. ExpireStaleValues,
 * WatchLink and TakeCuffNews act only when called, so a caller has to poll them. The recursive
 * mutex serializes every public entry point and lets them call one another.
 */
#include "workstation/vitals/monitor_data_sinks.h"

#include <algorithm>
#include <utility>

#include "workstation/vitals/manual_entry.h"

namespace {

// Negative values and 255 mean the monitor has no value. Everything else in a byte's range counts
// as a reading.
bool NoValue(int v) { return v < 0 || v == 255; }

// A wave byte is read as two's complement: 200 becomes -56.
int SignedByte(unsigned char b) { return static_cast<signed char>(b); }

}  // namespace

MonitorDataSinks::MonitorDataSinks(VitalValueSet& values, Curves curves,
                                   std::function<void(unsigned parts)> repaint)
    : values_(values), curves_(curves), repaint_(std::move(repaint)) {}

MonitorDataSinks::MonitorDataSinks(VitalValueSet& values, Curves curves, std::function<void()> repaint)
    : MonitorDataSinks(values, curves, [whole = std::move(repaint)](unsigned) { whole(); }) {}

int64_t MonitorDataSinks::NowSeconds() {
    int64_t ms = clock_.Get().NowMs();
    // This is floor division, so a negative time still rounds down: -1 ms gives (-1 - 999) / 1000
    // = -1, not 0.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

int64_t MonitorDataSinks::SecondsSince(int64_t stamp) {
    // kNever maps to the largest value, so a stamp never set counts as infinitely old. It passes
    // every "more than N s" test and fails the "under 3 s" one.
    return stamp == kNever ? INT64_MAX : NowSeconds() - stamp;
}

void MonitorDataSinks::SetCuffCommands(std::function<void()> start, std::function<void()> stop) {
    startPressure_ = std::move(start);
    stopPressure_ = std::move(stop);
}

void MonitorDataSinks::OnStartPressure() {
    if (startPressure_) startPressure_();
}

void MonitorDataSinks::OnStopPressure() {
    if (stopPressure_) stopPressure_();
}

int MonitorDataSinks::OnMonitorFrame() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int64_t second = clock_.Get().WallNow();
    // The whole window repaints once per new wall-clock second, however many frames arrive within
    // it.
    if (second != lastShownSecond_) {
        lastShownSecond_ = second;
        // What depends on the time (the curve panels' buttons) follows it.
        repaint_(kShownWholeWindow);
    }
    return 0;
}

bool MonitorDataSinks::TakePulse(PulseSource& source, int rate) {
    if (NoValue(rate)) {
        // The monitor says that it has no rate: the rate goes at once.
        if (source.rate != -1) Repaint();
        source.rate = -1;
        source.acceptedAt = kNever;
        return false;
    }
    // A rate arriving within 3 s of the last accepted one is dropped. If a rate is accepted at
    // second 100, rates at 101 and 102 are dropped and one at 103 is taken. A source reset to
    // kNever takes its next rate at once.
    if (SecondsSince(source.acceptedAt) < 3) return false;
    if (rate != source.rate) Repaint();
    source.rate = rate;
    // The stamp is renewed even when the rate is unchanged, so a steady rate keeps the source
    // alive.
    source.acceptedAt = NowSeconds();
    return true;
}

int MonitorDataSinks::SetCuffPulseRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    TakePulse(cuff_, rate);
    return 0;
}

// The cuff's rate is never shown itself, so it keeps no heart rate here: the
// one shown may be the rate that its source has just said it no longer has.
void MonitorDataSinks::HeartRateAfterNoValue() {
    // The ECG's rate wins over the oximeter's. With neither left, the heart rate is cleared, but
    // only if it still holds what was stored here.
    const int remaining = ecg_.rate > 0 ? ecg_.rate.load() : oximeter_.rate > 0 ? oximeter_.rate.load() : -1;
    if (remaining > 0) {
        if (ReadVital(values_.heartRate) != static_cast<float>(remaining)) Repaint();
        Store(values_.heartRate, static_cast<float>(remaining), heartRateStored_);
    } else if (Expire(values_.heartRate, heartRateStored_)) {
        Repaint();
    }
}

int MonitorDataSinks::SetEcgHeartRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The ECG's rate holds the heart rate against the oximeter's, so it is
    // the one the heart rate shows: held without it, the heart rate would
    // keep the oximeter's first rate for as long as the ECG gives rates.
    if (TakePulse(ecg_, rate)) {
        // The stored value is compared before Store, so the repaint happens only when the value
        // shown changes.
        if (ReadVital(values_.heartRate) != static_cast<float>(rate)) Repaint();
        Store(values_.heartRate, static_cast<float>(rate), heartRateStored_);
    } else if (NoValue(rate)) {
        HeartRateAfterNoValue();
    }
    return 0;
}

int MonitorDataSinks::SetOximeterPulseRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An accepted oximeter rate does not go straight to the heart rate; the copy rule below
    // decides.
    if (TakePulse(oximeter_, rate)) CopyOximeterRateToHeartRate(rate);
    else if (NoValue(rate)) HeartRateAfterNoValue();
    return 0;
}

// The oximeter's rate reaches the heart rate only while no cuff or ECG rate
// accepted within the last 20 s holds it.
void MonitorDataSinks::CopyOximeterRateToHeartRate(int rate) {
    auto stale = [this](const PulseSource& s) {
        return s.rate > 0 && SecondsSince(s.acceptedAt) > 20;
    };
    // For example, with an ECG rate of 72 accepted 5 s ago, an oximeter rate of 75 is not copied.
    // With no cuff or ECG rate, or with an empty heart rate, it always is.
    bool copy = ReadVital(values_.heartRate) <= 0 || stale(ecg_) || stale(cuff_) ||
                (ecg_.rate <= 0 && cuff_.rate <= 0);
    if (copy) Store(values_.heartRate, static_cast<float>(rate), heartRateStored_);
}

int MonitorDataSinks::SetSpO2(int spo2) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    float stored = ReadVital(values_.spo2);
    // Byte 0 is no reading either: a saturation of 0 is never shown or handed on.
    if (NoValue(spo2) || spo2 == 0) {
        // The monitor says that it has none: it goes at once.
        if (Expire(values_.spo2, spo2Stored_)) Repaint();
        // Resetting the stamp lets the next real reading through without the 3 s wait.
        spo2Time_ = kNever;
        return 0;
    }
    // A reading within 3 s of the last accepted one, or equal to the stored value, changes
    // nothing, and the stamp stays as it was.
    if (SecondsSince(spo2Time_) < 3 || static_cast<float>(spo2) == stored) return 0;
    Repaint();
    Store(values_.spo2, static_cast<float>(spo2), spo2Stored_);
    spo2Time_ = NowSeconds();
    return 0;
}

int MonitorDataSinks::AddPlethAndSpO2(const MonitorRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int spo2 = record.body[0];
    // A record without SpO2 and without a pulse: the probe gives nothing,
    // and its wave shows no trace.
    if ((spo2 == 0 || spo2 == 255) && record.body[1] == 255) {
        // The ring repaints only when it actually held samples to forget.
        if (curves_.spo2Wave && curves_.spo2Wave->ForgetSamples()) repaint_(kShownSpo2Wave);
        // The next wave sample then starts its midpoints afresh instead of bridging the gap.
        plethAfterGap_ = true;
    } else {
        int sample = SignedByte(record.body[6]);
        // After a gap the previous sample is set to the current one, so the midpoint equals the
        // sample and no slope joins the two sides.
        if (plethAfterGap_) previousPleth_ = sample;
        plethAfterGap_ = false;
        if (curves_.spo2Wave) {
            // Each record adds two samples, the midpoint and then the sample. Previous 10 and
            // current 20 add 15 and 20; integer division cuts toward zero, so -3 and 0 give -1.
            curves_.spo2Wave->AddValue((sample + previousPleth_) / 2);
            curves_.spo2Wave->AddValue(sample);
        }
        previousPleth_ = sample;
        spo2WaveTime_ = NowSeconds();
        repaint_(kShownSpo2Wave);
    }

    float stored = ReadVital(values_.spo2);
    // Unlike SetSpO2, this path has no 3 s throttle: every record with SpO2 from 1 to 254 stores
    // it and renews the stamp.
    if (spo2 >= 1 && spo2 <= 254) {
        if (static_cast<float>(spo2) != stored) Repaint();
        Store(values_.spo2, static_cast<float>(spo2), spo2Stored_);
        spo2Time_ = NowSeconds();
    } else {
        if (Expire(values_.spo2, spo2Stored_)) Repaint();
        spo2Time_ = kNever;
    }
    return 0;
}

int MonitorDataSinks::AddEcgSamples(const MonitorRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Only a record whose CheckSum() is 0 adds lead 1 samples and renews ecgTime_. Lead 2 is taken
    // from every record.
    if (record.CheckSum() == 0) {
        ecgTime_ = NowSeconds();
        if (curves_.ecgLead1) {
            curves_.ecgLead1->AddValue(SignedByte(record.body[3]));
            curves_.ecgLead1->AddValue(SignedByte(record.body[4]));
        }
    }
    int lead2 = SignedByte(record.body[6]);
    // Lead 2 uses the same gap-aware midpoint doubling as the pleth wave.
    if (lead2AfterGap_) previousLead2_ = lead2;
    lead2AfterGap_ = false;
    if (curves_.ecgLead2) {
        curves_.ecgLead2->AddValue((lead2 + previousLead2_) / 2);
        curves_.ecgLead2->AddValue(lead2);
    }
    previousLead2_ = lead2;
    // Both leads repaint even when the checksum kept lead 1 unchanged.
    repaint_(kShownEcgLead1 | kShownEcgLead2);
    return 0;
}

int MonitorDataSinks::SetPressure(int diastolic, int systolic, int /*third*/) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto reading = [](int v) { return v >= 0 && v <= 254; };
    // The mean is computed only when both values lie in 0 to 254: 80 and 120 give 93. The third
    // argument is ignored.
    int mean = reading(diastolic) && reading(systolic)
                   ? static_cast<int>(PressureMean(static_cast<float>(diastolic), static_cast<float>(systolic)))
                   : -1;
    const int pressure[3] = {diastolic, systolic, mean};
    return StorePressure(pressure);
}

int MonitorDataSinks::StorePressure(const int pressure[3]) {
    // The mutex is recursive because SetPressure already holds it when it calls this.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int mean = pressure[2];
    float stored_mean = ReadVital(values_.mean);
    if (NoValue(mean)) {
        if (stored_mean != -1) Repaint();
        WriteVital(values_.mean, -1);
    } else {
        if (static_cast<float>(mean) != stored_mean) Repaint();
        WriteVital(values_.mean, static_cast<float>(mean));
        // The pressure stamp is renewed only while CuffMeasurement() is true.
        if (CuffMeasurement()) pressureTime_ = NowSeconds();
    }
    StorePressureValue(values_.diastolic, pressure[0], diastolicStored_);
    StorePressureValue(values_.systolic, pressure[1], systolicStored_);
    // Only a pair with both values present settles the request. No news is queued for it;
    // cuffGotPressure_ records the success instead.
    if (cuffAsked_ && !NoValue(pressure[0]) && !NoValue(pressure[1])) {
        // The measurement the staff asked for gave its pressure.
        cuffGotPressure_ = true;
        cuffAsked_ = false;
        Repaint();
    }
    return 0;
}

void MonitorDataSinks::StorePressureValue(float& value, int v, Stored& ours) {
    float stored = ReadVital(value);
    if (NoValue(v)) {
        if (stored != -1) Repaint();
        // A missing value is kept until more than 10 s have passed since pressureTime_. With
        // pressureTime_ at kNever it is cleared at once.
        if (SecondsSince(pressureTime_) > 10) Store(value, -1, ours);
        return;
    }
    if (static_cast<float>(v) != stored) Repaint();
    Store(value, static_cast<float>(v), ours);
    if (CuffMeasurement()) pressureTime_ = NowSeconds();
}

int MonitorDataSinks::SetTemperature(double temperature) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    float stored = ReadVital(values_.temperature);
    // A negative temperature means the sensor gives none.
    if (temperature < 0) {
        // The monitor says that its sensor gives none: it goes at once.
        if (Expire(values_.temperature, temperatureStored_)) Repaint();
        temperatureTime_ = kNever;
        return 0;
    }
    float t = static_cast<float>(temperature);
    // Temperature has no throttle: every reading is stored and renews its stamp.
    if (t != stored) Repaint();
    Store(values_.temperature, t, temperatureStored_);
    temperatureTime_ = NowSeconds();
    return 0;
}

void MonitorDataSinks::Store(float& value, float v, Stored& stored) {
    WriteVital(value, v);
    // This remembers what was written, so that StillOurs and Expire can later tell whether the
    // value is still ours.
    stored.value = v;
}

bool MonitorDataSinks::StillOurs(const float& value, const Stored& stored) const {
    return ReadVital(value) == stored.value;
}

bool MonitorDataSinks::Expire(float& value, Stored& stored) {
    // Expire returns false for a value that is no longer ours or already missing, so callers
    // repaint only when something was really cleared.
    if (!StillOurs(value, stored) || ReadVital(value) < 0) return false;
    Store(value, -1, stored);
    return true;
}

void MonitorDataSinks::ExpireStaleValues() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool changed = false;
    for (PulseSource* source : {&cuff_, &ecg_, &oximeter_}) {
        // A source silent for over 10 s loses its rate, but its acceptedAt stays.
        if (source->rate != -1 && SecondsSince(source->acceptedAt) > 10) {
            source->rate = -1;
            changed = true;
        }
    }
    // The heart rate expires only once all three sources have lost their rates.
    if (cuff_.rate == -1 && ecg_.rate == -1 && oximeter_.rate == -1)
        changed |= Expire(values_.heartRate, heartRateStored_);
    if (SecondsSince(spo2Time_) > 10) changed |= Expire(values_.spo2, spo2Stored_);
    if (SecondsSince(temperatureTime_) > 10) changed |= Expire(values_.temperature, temperatureStored_);
    unsigned parts = changed ? kShownValueBoxes : 0u;
    // A trace of a silent monitor is not shown as if it were live.
    auto forget = [&](CurveSamples* ring, int64_t since, unsigned part) {
        // A ring with no samples for over 10 s is forgotten; a ring whose stamp is kNever
        // qualifies as well.
        if (ring && SecondsSince(since) > 10 && ring->ForgetSamples()) parts |= part;
    };
    forget(curves_.spo2Wave, spo2WaveTime_, kShownSpo2Wave);
    forget(curves_.ecgLead1, ecgTime_, kShownEcgLead1);
    // Both leads share ecgTime_, which only lead 1 records with a valid checksum renew.
    forget(curves_.ecgLead2, ecgTime_, kShownEcgLead2);
    if (parts) repaint_(parts);
}

void MonitorDataSinks::OnMonitorData() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lastData_ = NowSeconds();
    // Data arriving while the link is marked silent or unreadable is flagged for WatchLink to
    // report a return.
    if (quiet_ != Quiet::kAnswering) dataWhileSilent_ = true;
}

void MonitorDataSinks::OnMonitorUnreadable() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lastUnreadable_ = NowSeconds();
    // Only lastUnreadable_ feeds WatchLink; the counter is kept alongside it.
    ++unreadableFrames_;
}

void MonitorDataSinks::OnSamplesMissing(int kind) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    unsigned parts = 0;
    auto gap = [&](CurveSamples* ring, unsigned part) {
        if (ring && ring->AddGap()) parts |= part;
    };
    // Kind 0 means every curve. A ring gets a gap only when it holds samples and does not already
    // end in one.
    if (kind == 0 || kind == kMonitorOximetry) {
        gap(curves_.spo2Wave, kShownSpo2Wave);
        // The flag is set even when no gap was stored, so the next sample still starts without a
        // midpoint.
        plethAfterGap_ = true;
    }
    if (kind == 0 || kind == kMonitorEcg) {
        gap(curves_.ecgLead1, kShownEcgLead1);
        gap(curves_.ecgLead2, kShownEcgLead2);
        lead2AfterGap_ = true;
    }
    if (parts) repaint_(parts);
}

void MonitorDataSinks::ClearMonitorValues(bool pressure_too) {
    // No lock is taken here; each caller shown already holds it.
    for (PulseSource* source : {&cuff_, &ecg_, &oximeter_}) {
        source->rate = -1;
        source->acceptedAt = kNever;
    }
    Expire(values_.heartRate, heartRateStored_);
    Expire(values_.spo2, spo2Stored_);
    Expire(values_.temperature, temperatureStored_);
    spo2Time_ = temperatureTime_ = spo2WaveTime_ = ecgTime_ = kNever;
    if (pressure_too) {
        // This is read before the Expire calls, which set value and record both to -1 and would
        // make them look ours. The mean is cleared only when at least one pressure value was ours.
        const bool ours = StillOurs(values_.diastolic, diastolicStored_) || StillOurs(values_.systolic, systolicStored_);
        Expire(values_.diastolic, diastolicStored_);
        Expire(values_.systolic, systolicStored_);
        if (ours) WriteVital(values_.mean, -1);
        pressureTime_ = kNever;
    }
    for (CurveSamples* ring : {curves_.spo2Wave, curves_.ecgLead1, curves_.ecgLead2})
        if (ring) ring->ForgetSamples();
    plethAfterGap_ = lead2AfterGap_ = true;
    repaint_(kShownWholeWindow);
}

void MonitorDataSinks::OnLinkBegins(bool replay) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Values are cleared, pressure included, when a replay starts or a replay gives way to
    // anything else. A live link following a live link keeps them.
    if (replay || replaying_) ClearMonitorValues(true);
    replaying_ = replay;
}

void MonitorDataSinks::OnLinkEnds() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Pressure values are cleared only when the link that ended was a replay.
    ClearMonitorValues(replaying_);
    replaying_ = false;
    if (cuffAsked_) CuffResolved(CuffNews::kCutOff);
}

void MonitorDataSinks::LinkStarted() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    linkOn_ = true;
    linkStartedAt_ = NowSeconds();
    // Silence is counted from this moment, so data seen before the link started does not count.
    dataWhileSilent_ = false;
    Repaint();
}

void MonitorDataSinks::LinkStopped() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A second stop does nothing.
    if (!linkOn_) return;
    linkOn_ = false;
    // At once, also when the link thread is slow to end.
    ClearMonitorValues(replaying_);
    if (cuffAsked_) CuffResolved(CuffNews::kCutOff);
}

MonitorDataSinks::LinkNews MonitorDataSinks::WatchLink() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!linkOn_) return LinkNews::kNone;
    if (quiet_ != Quiet::kAnswering && dataWhileSilent_) {
        quiet_ = Quiet::kAnswering;
        // Clearing both told flags lets the next silence or unreadable spell be reported again.
        dataWhileSilent_ = silentTold_ = unreadableTold_ = false;
        Repaint();
        return LinkNews::kCameBack;
    }
    if (quiet_ == Quiet::kAnswering) {
        // Hearing is counted from the later of the last data and the link start. With the link
        // started at 100 and no data, the link turns silent at 111.
        const int64_t heard = lastData_ == kNever ? linkStartedAt_ : std::max(lastData_, linkStartedAt_);
        if (SecondsSince(heard) <= 10) return LinkNews::kNone;
    }
    // No good frame for more than 10 s: frames that could not be read
    // within those 10 s make the monitor unreadable, none at all silent.
    const bool unreadable = lastUnreadable_ != kNever && lastUnreadable_ >= linkStartedAt_ &&
                            SecondsSince(lastUnreadable_) <= 10;
    const Quiet now = unreadable ? Quiet::kUnreadable : Quiet::kSilent;
    if (now != quiet_) {
        quiet_ = now;
        Repaint();
    }
    bool& told = unreadable ? unreadableTold_ : silentTold_;
    // Each kind of quiet is reported once until the link answers again.
    if (told) return LinkNews::kNone;
    told = true;
    return unreadable ? LinkNews::kUnreadable : LinkNews::kFellSilent;
}

bool MonitorDataSinks::PressureOutdated() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // On a live, answering link the pressure is never outdated. Otherwise it is outdated when
    // either pressure value still holds a reading stored here.
    if (linkOn_ && quiet_ == Quiet::kAnswering) return false;
    auto monitors = [this](const float& value, const Stored& stored) {
        return StillOurs(value, stored) && ReadVital(value) >= 0;
    };
    return monitors(values_.diastolic, diastolicStored_) || monitors(values_.systolic, systolicStored_);
}

std::vector<MonitorDataSinks::ValueMark> MonitorDataSinks::ValueMarks() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<ValueMark> marks;
    if (replaying_) marks.push_back(ValueMark::kReplay);
    if (linkOn_ && quiet_ == Quiet::kSilent) marks.push_back(ValueMark::kSilent);
    if (linkOn_ && quiet_ == Quiet::kUnreadable) marks.push_back(ValueMark::kUnreadable);
    // The cuff mark shows both for a pending request and for a measurement the monitor reports as
    // running.
    if (cuffAsked_ || cuffMeasurement_.load()) marks.push_back(ValueMark::kCuffRunning);
    return marks;
}

void MonitorDataSinks::SetCuffMeasurement(bool running) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const bool was = cuffMeasurement_.exchange(running);
    if (was != running) Repaint();
    if (running) {
        cuffSeenRunning_ = true;
    } else if (was && cuffAsked_) {
        // The monitor ended the measurement, and no pressure came.
        CuffResolved(CuffNews::kEndedWithout);
    }
}

void MonitorDataSinks::CuffMeasurementCut() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Resolving first clears cuffAsked_, so the call below cannot also queue kEndedWithout.
    if (cuffAsked_) CuffResolved(CuffNews::kCutOff);
    SetCuffMeasurement(false);
}

void MonitorDataSinks::CuffStartAsked(bool sent) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!sent) {
        // An unsent request only queues news; no request is pending.
        cuffNews_.push_back(CuffNews::kNotSent);
        return;
    }
    cuffAsked_ = true;
    // A measurement already running when asked counts as seen running.
    cuffSeenRunning_ = cuffMeasurement_.load();
    cuffGotPressure_ = false;
    cuffAskedAt_ = NowSeconds();
    Repaint();
}

void MonitorDataSinks::CuffStopAsked() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (cuffAsked_) CuffResolved(CuffNews::kStopped);
}

void MonitorDataSinks::CuffResolved(CuffNews news) {
    // No lock is taken here; every caller shown holds it.
    cuffAsked_ = false;
    cuffNews_.push_back(news);
    Repaint();
}

std::vector<MonitorDataSinks::CuffNews> MonitorDataSinks::TakeCuffNews() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (cuffAsked_) {
        // A request never seen running is given up after 20 s, and any other after 180 s. Asked at
        // 0 with no word from the monitor, it becomes kNoWord at 21.
        if (!cuffSeenRunning_ && SecondsSince(cuffAskedAt_) > 20) CuffResolved(CuffNews::kNoWord);
        else if (SecondsSince(cuffAskedAt_) > 180) CuffResolved(CuffNews::kTimedOut);
    }
    std::vector<CuffNews> news;
    // Swapping hands the queue over and empties it, so each piece of news is returned once.
    news.swap(cuffNews_);
    return news;
}

const char* MonitorDataSinks::CuffNewsLine(CuffNews news) {
    switch (news) {
        case CuffNews::kNotSent: return "Измерение давления не начато: нет связи с монитором";
        case CuffNews::kNoWord: return "Измерение давления: монитор 20 с не сообщает о нем, давление не получено";
        case CuffNews::kEndedWithout: return "Измерение давления закончилось без результата";
        case CuffNews::kStopped: return "Измерение давления остановлено, давление не получено";
        case CuffNews::kCutOff: return "Измерение давления прервано: связь с монитором прекращена";
        case CuffNews::kTimedOut: return "Измерение давления не закончилось за 3 минуты, давление не получено";
    }
    // This covers a value outside the enum's named cases.
    return "";
}
