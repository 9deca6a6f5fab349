#include "workstation/vitals/monitor_data_sinks.h"

#include <algorithm>
#include <utility>

#include "workstation/vitals/manual_entry.h"

namespace {

bool NoValue(int v) { return v < 0 || v == 255; }

int SignedByte(unsigned char b) { return static_cast<signed char>(b); }

}  // namespace

MonitorDataSinks::MonitorDataSinks(VitalValueSet& values, Curves curves,
                                   std::function<void(unsigned parts)> repaint)
    : values_(values), curves_(curves), repaint_(std::move(repaint)) {}

MonitorDataSinks::MonitorDataSinks(VitalValueSet& values, Curves curves, std::function<void()> repaint)
    : MonitorDataSinks(values, curves, [whole = std::move(repaint)](unsigned) { whole(); }) {}

int64_t MonitorDataSinks::NowSeconds() {
    int64_t ms = clock_.Get().NowMs();
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

int64_t MonitorDataSinks::SecondsSince(int64_t stamp) {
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
    if (second != lastShownSecond_) {
        lastShownSecond_ = second;
        // What depends on the time (the curve panels' buttons) follows it.
        repaint_(kShownWholeWindow);
    }
    return 0;
}

bool MonitorDataSinks::TakePulse(PulseSource& source, int rate) {
    if (NoValue(rate)) {
        if (source.rate != -1) Repaint();
        if (SecondsSince(source.acceptedAt) > 10) source.rate = -1;
        return false;
    }
    if (SecondsSince(source.acceptedAt) < 3) return false;
    if (rate != source.rate) Repaint();
    source.rate = rate;
    source.acceptedAt = NowSeconds();
    return true;
}

int MonitorDataSinks::SetCuffPulseRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    TakePulse(cuff_, rate);
    return 0;
}

int MonitorDataSinks::SetEcgHeartRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The ECG's rate holds the heart rate against the oximeter's, so it is
    // the one the heart rate shows: held without it, the heart rate would
    // keep the oximeter's first rate for as long as the ECG gives rates.
    if (TakePulse(ecg_, rate)) {
        if (ReadVital(values_.heartRate) != static_cast<float>(rate)) Repaint();
        Store(values_.heartRate, static_cast<float>(rate), heartRateStored_);
    }
    return 0;
}

int MonitorDataSinks::SetOximeterPulseRate(int rate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (TakePulse(oximeter_, rate)) CopyOximeterRateToHeartRate(rate);
    return 0;
}

// The oximeter's rate reaches the heart rate only while no cuff or ECG rate
// accepted within the last 20 s holds it.
void MonitorDataSinks::CopyOximeterRateToHeartRate(int rate) {
    auto stale = [this](const PulseSource& s) {
        return s.rate > 0 && SecondsSince(s.acceptedAt) > 20;
    };
    bool copy = ReadVital(values_.heartRate) <= 0 || stale(ecg_) || stale(cuff_) ||
                (ecg_.rate <= 0 && cuff_.rate <= 0);
    if (copy) Store(values_.heartRate, static_cast<float>(rate), heartRateStored_);
}

int MonitorDataSinks::SetSpO2(int spo2) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    float stored = ReadVital(values_.spo2);
    // Byte 0 is no reading either: a saturation of 0 is never shown or handed on.
    if (NoValue(spo2) || spo2 == 0) {
        if (stored != -1) Repaint();
        if (SecondsSince(spo2Time_) > 10) WriteVital(values_.spo2, -1);
        return 0;
    }
    if (SecondsSince(spo2Time_) < 3 || static_cast<float>(spo2) == stored) return 0;
    Repaint();
    Store(values_.spo2, static_cast<float>(spo2), spo2Stored_);
    spo2Time_ = NowSeconds();
    return 0;
}

int MonitorDataSinks::AddPlethAndSpO2(const MonitorRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int sample = SignedByte(record.body[6]);
    if (curves_.spo2Wave) {
        curves_.spo2Wave->AddValue((sample + previousPleth_) / 2);
        curves_.spo2Wave->AddValue(sample);
    }
    previousPleth_ = sample;
    spo2WaveTime_ = NowSeconds();

    int spo2 = record.body[0];
    float stored = ReadVital(values_.spo2);
    if (spo2 >= 1 && spo2 <= 254) {
        if (static_cast<float>(spo2) != stored) Repaint();
        Store(values_.spo2, static_cast<float>(spo2), spo2Stored_);
        spo2Time_ = NowSeconds();
    } else {
        if (stored != -1) Repaint();
        if (SecondsSince(spo2Time_) > 600) WriteVital(values_.spo2, -1);
    }
    repaint_(kShownSpo2Wave);
    return 0;
}

int MonitorDataSinks::AddEcgSamples(const MonitorRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (record.CheckSum() == 0) {
        ecgTime_ = NowSeconds();
        if (curves_.ecgLead1) {
            curves_.ecgLead1->AddValue(SignedByte(record.body[3]));
            curves_.ecgLead1->AddValue(SignedByte(record.body[4]));
        }
    }
    int lead2 = SignedByte(record.body[6]);
    if (curves_.ecgLead2) {
        curves_.ecgLead2->AddValue((lead2 + previousLead2_) / 2);
        curves_.ecgLead2->AddValue(lead2);
    }
    previousLead2_ = lead2;
    repaint_(kShownEcgLead1 | kShownEcgLead2);
    return 0;
}

int MonitorDataSinks::SetPressure(int diastolic, int systolic, int /*third*/) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto reading = [](int v) { return v >= 0 && v <= 254; };
    int mean = reading(diastolic) && reading(systolic)
                   ? static_cast<int>(PressureMean(static_cast<float>(diastolic), static_cast<float>(systolic)))
                   : -1;
    const int pressure[3] = {diastolic, systolic, mean};
    return StorePressure(pressure);
}

int MonitorDataSinks::StorePressure(const int pressure[3]) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int mean = pressure[2];
    float stored_mean = ReadVital(values_.mean);
    if (NoValue(mean)) {
        if (stored_mean != -1) Repaint();
        WriteVital(values_.mean, -1);
    } else {
        if (static_cast<float>(mean) != stored_mean) Repaint();
        WriteVital(values_.mean, static_cast<float>(mean));
        if (CuffMeasurement()) pressureTime_ = NowSeconds();
    }
    StorePressureValue(values_.diastolic, pressure[0], diastolicStored_);
    StorePressureValue(values_.systolic, pressure[1], systolicStored_);
    return 0;
}

void MonitorDataSinks::StorePressureValue(float& value, int v, Stored& ours) {
    float stored = ReadVital(value);
    if (NoValue(v)) {
        if (stored != -1) Repaint();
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
    if (temperature < 0) {
        if (stored != -1) Repaint();
        if (SecondsSince(temperatureTime_) > 10) WriteVital(values_.temperature, -1);
        return 0;
    }
    float t = static_cast<float>(temperature);
    if (t != stored) Repaint();
    Store(values_.temperature, t, temperatureStored_);
    temperatureTime_ = NowSeconds();
    return 0;
}

void MonitorDataSinks::Store(float& value, float v, Stored& stored) {
    WriteVital(value, v);
    stored.value = v;
}

bool MonitorDataSinks::StillOurs(const float& value, const Stored& stored) const {
    return ReadVital(value) == stored.value;
}

bool MonitorDataSinks::Expire(float& value, Stored& stored) {
    if (!StillOurs(value, stored) || ReadVital(value) < 0) return false;
    Store(value, -1, stored);
    return true;
}

void MonitorDataSinks::ExpireStaleValues() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bool changed = false;
    for (PulseSource* source : {&cuff_, &ecg_, &oximeter_}) {
        if (source->rate != -1 && SecondsSince(source->acceptedAt) > 10) {
            source->rate = -1;
            changed = true;
        }
    }
    if (cuff_.rate == -1 && ecg_.rate == -1 && oximeter_.rate == -1)
        changed |= Expire(values_.heartRate, heartRateStored_);
    if (SecondsSince(spo2Time_) > 10) changed |= Expire(values_.spo2, spo2Stored_);
    if (SecondsSince(temperatureTime_) > 10) changed |= Expire(values_.temperature, temperatureStored_);
    unsigned parts = changed ? kShownValueBoxes : 0u;
    // A trace of a silent monitor is not shown as if it were live.
    auto forget = [&](CurveSamples* ring, int64_t since, unsigned part) {
        if (ring && SecondsSince(since) > 10 && ring->ForgetSamples()) parts |= part;
    };
    forget(curves_.spo2Wave, spo2WaveTime_, kShownSpo2Wave);
    forget(curves_.ecgLead1, ecgTime_, kShownEcgLead1);
    forget(curves_.ecgLead2, ecgTime_, kShownEcgLead2);
    if (parts) repaint_(parts);
}

void MonitorDataSinks::OnMonitorData() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    lastData_ = NowSeconds();
    if (silent_) dataWhileSilent_ = true;
}

void MonitorDataSinks::LinkStarted() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    linkOn_ = true;
    linkStartedAt_ = NowSeconds();
    dataWhileSilent_ = false;
    Repaint();
}

void MonitorDataSinks::LinkStopped() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!linkOn_) return;
    linkOn_ = false;
    Repaint();
}

MonitorDataSinks::LinkNews MonitorDataSinks::WatchLink() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!linkOn_) return LinkNews::kNone;
    if (silent_) {
        if (!dataWhileSilent_) return LinkNews::kNone;
        silent_ = dataWhileSilent_ = false;
        Repaint();
        return LinkNews::kCameBack;
    }
    const int64_t heard = lastData_ == kNever ? linkStartedAt_ : std::max(lastData_, linkStartedAt_);
    if (SecondsSince(heard) <= 10) return LinkNews::kNone;
    silent_ = true;
    Repaint();
    return LinkNews::kFellSilent;
}

bool MonitorDataSinks::PressureOutdated() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (linkOn_ && !silent_) return false;
    auto monitors = [this](const float& value, const Stored& stored) {
        return StillOurs(value, stored) && ReadVital(value) >= 0;
    };
    return monitors(values_.diastolic, diastolicStored_) || monitors(values_.systolic, systolicStored_);
}
