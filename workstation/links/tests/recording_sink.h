// A monitor sink that writes down every call, for the link's tests, and a
// clock that moves exactly as far as its sleeper sleeps.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "workstation/links/monitor_sink.h"

namespace linktest {

class RecordingSink : public MonitorSink {
public:
    // Called on every pass with the number of passes so far.
    std::function<void(int)> on_pass;

    int OnMonitorFrame() override {
        int n;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            n = ++passes_;
        }
        if (on_pass) on_pass(n);
        return 0;
    }
    void OnMonitorData() override { ++data_passes_; }
    void OnMonitorUnreadable() override { ++unreadable_passes_; }
    void OnSamplesMissing(int kind) override {
        std::lock_guard<std::mutex> lock(mutex_);
        gaps_.push_back(kind);
    }
    void OnLinkBegins(bool replay) override { Note("OnLinkBegins", {replay ? 1 : 0}); }
    void OnLinkEnds() override { Note("OnLinkEnds", {}); }
    int SetCuffPulseRate(int rate) override { return Note("SetCuffPulseRate", {rate}); }
    int SetEcgHeartRate(int rate) override { return Note("SetEcgHeartRate", {rate}); }
    int SetOximeterPulseRate(int rate) override { return Note("SetOximeterPulseRate", {rate}); }
    int SetSpO2(int spo2) override { return Note("SetSpO2", {spo2}); }
    int AddPlethAndSpO2(const MonitorRecord& r) override {
        return Note("AddPlethAndSpO2", {r.body[0], static_cast<signed char>(r.body[6])});
    }
    int AddEcgSamples(const MonitorRecord& r) override {
        ++ecg_records_;
        return Note("AddEcgSamples", {static_cast<signed char>(r.body[3]), static_cast<signed char>(r.body[4]),
                                      static_cast<signed char>(r.body[6])});
    }
    int SetPressure(int diastolic, int systolic, int third) override {
        return Note("SetPressure", {diastolic, systolic, third});
    }
    int StorePressure(const int p[3]) override { return Note("StorePressure", {p[0], p[1], p[2]}); }
    int SetTemperature(double t) override {
        char text[64];
        std::snprintf(text, sizeof text, "SetTemperature(%.1f)", t);
        const int64_t ms = NowMs();
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(text);
        call_ms_.push_back(ms);
        return 0;
    }
    void SetCuffMeasurement(bool running) override {
        std::lock_guard<std::mutex> lock(mutex_);
        cuff_ = running;
    }
    bool CuffMeasurement() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return cuff_;
    }
    void OnStartPressure() override {
        Note("OnStartPressure", {});
        if (on_start_pressure) on_start_pressure();
    }
    void OnStopPressure() override {
        Note("OnStopPressure", {});
        if (on_stop_pressure) on_stop_pressure();
    }
    // What the cuff commands do besides being written down.
    std::function<void()> on_start_pressure;
    std::function<void()> on_stop_pressure;

    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The calls of one sink only.
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> some;
        for (const std::string& c : Calls())
            if (c.compare(0, name.size() + 1, name + "(") == 0) some.push_back(c);
        return some;
    }
    // The calls with the steady-clock millisecond at which each came in.
    struct TimedCall {
        std::string call;
        int64_t ms;
    };
    std::vector<TimedCall> TimedCalls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<TimedCall> timed;
        for (size_t i = 0; i < calls_.size(); ++i) timed.push_back({calls_[i], call_ms_[i]});
        return timed;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        call_ms_.clear();
    }
    int Passes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return passes_;
    }
    // ECG records handed on so far: on a line from the simulator, whose
    // every frame holds one, the frames the link has dispatched.
    int64_t EcgRecords() const { return ecg_records_; }
    // Passes that told that the monitor answers.
    int64_t DataPasses() const { return data_passes_; }
    // Passes whose frame came but gave no record that could be read.
    int64_t UnreadablePasses() const { return unreadable_passes_; }
    // The waves told to have lost samples, in order (0: every wave).
    std::vector<int> Gaps() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return gaps_;
    }

private:
    static int64_t NowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    int Note(const char* name, std::initializer_list<int> args) {
        const int64_t ms = NowMs();
        std::string call = std::string(name) + "(";
        bool first = true;
        for (int a : args) {
            call += (first ? "" : ",") + std::to_string(a);
            first = false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call + ")");
        call_ms_.push_back(ms);
        return 0;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<int64_t> call_ms_;  // when each of calls_ came in
    int passes_ = 0;
    std::atomic<int64_t> ecg_records_{0};
    std::atomic<int64_t> data_passes_{0};
    std::atomic<int64_t> unreadable_passes_{0};
    std::vector<int> gaps_;
    bool cuff_ = false;
};

// Time that passes only by sleeping on it: one thread's sleeps move it on.
class SteppingClock : public platform::Clock {
public:
    int64_t NowMs() override { return now_ms_; }
    std::time_t WallNow() override { return 1700000000 + static_cast<std::time_t>(now_ms_ / 1000); }
    void SleepMs(int64_t ms) override { now_ms_ += ms > 0 ? ms : 0; }
    void Set(int64_t ms) { now_ms_ = ms; }

private:
    std::atomic<int64_t> now_ms_{0};
};

}  // namespace linktest
