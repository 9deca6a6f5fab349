// The rules by which the monitor's readings become the current vital values:
// the three pulse sources, the 3 s debounce, the expiry of missing readings
// and the plethysmogram and ECG samples for the curve panels. The main
// window owns one and hands the monitor link's calls to it.
//
// Debounce and expiry are measured in whole seconds on the monotonic clock,
// so a step of the wall clock cannot make a stale value look current.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "workstation/vitals/curve_samples.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/vitals/vital_values.h"

// The parts of the main window that a reading changes, named in the repaint
// it asks for: the value boxes, a curve panel, or the whole window.
enum ShownPart : unsigned {
    kShownValueBoxes = 1u << 0,
    kShownSpo2Wave = 1u << 1,
    kShownEcgLead1 = 1u << 2,
    kShownEcgLead2 = 1u << 3,
    kShownWholeWindow = ~0u,
};

class MonitorDataSinks : public MonitorSink {
public:
    struct Curves {
        CurveSamples* spo2Wave = nullptr;
        CurveSamples* ecgLead1 = nullptr;
        CurveSamples* ecgLead2 = nullptr;
    };

    // `repaint` asks, from the calling thread, for a repaint of the parts of
    // the main window (ShownPart flags) whose shown data changed.
    MonitorDataSinks(VitalValueSet& values, Curves curves, std::function<void(unsigned parts)> repaint);
    // `repaint` asks for a repaint of the whole window, whatever changed.
    MonitorDataSinks(VitalValueSet& values, Curves curves, std::function<void()> repaint);

    int OnMonitorFrame() override;
    void OnMonitorData() override;
    void OnMonitorUnreadable() override;
    // The trace of the wave goes on after a gap: it is never joined across
    // samples that were lost.
    void OnSamplesMissing(int kind) override;
    // A replay never shows beside the patient's values: its start clears
    // every value, curve and pressure of the monitor. The end of any link
    // clears the heart rate, SpO2, temperature and every curve that is not
    // frozen at once, and the end of a replay its pressure as well (a
    // monitor's pressure stays, shown grey).
    void OnLinkBegins(bool replay) override;
    void OnLinkEnds() override;
    int SetCuffPulseRate(int rate) override;
    int SetEcgHeartRate(int rate) override;
    int SetOximeterPulseRate(int rate) override;
    int SetSpO2(int spo2) override;
    int AddPlethAndSpO2(const MonitorRecord& record) override;
    int AddEcgSamples(const MonitorRecord& record) override;
    int SetPressure(int diastolic, int systolic, int third) override;
    int StorePressure(const int pressure[3]) override;
    int SetTemperature(double temperature) override;
    void SetCuffMeasurement(bool running) override;
    void CuffMeasurementCut() override;
    bool CuffMeasurement() const override { return cuffMeasurement_.load(); }
    // Run the commands that the main window hands over with SetCuffCommands.
    void OnStartPressure() override;
    void OnStopPressure() override;
    // The main window's cuff commands; set before the link starts.
    void SetCuffCommands(std::function<void()> start, std::function<void()> stop);

    // A cuff measurement the staff asked for, followed until it gives a
    // pressure: the window tells the start command (`sent`: the monitor
    // took it) and the stop command; the link tells the monitor's running
    // flag and the pressures. A measurement that ends, is stopped, is cut
    // off with the link or the monitor, or times out without a pressure is
    // news for the staff, taken once a second with TakeCuffNews (which also
    // runs the time-outs: no word of the measurement from the monitor
    // within 20 s of the start, no pressure within 180 s).
    enum class CuffNews { kNotSent, kNoWord, kEndedWithout, kStopped, kCutOff, kTimedOut };
    void CuffStartAsked(bool sent);
    void CuffStopAsked();
    std::vector<CuffNews> TakeCuffNews();
    static const char* CuffNewsLine(CuffNews news);

    // The expiry rules without a reading, run once a second by the main
    // window whether records arrive or not: a pulse source empties 10 s after
    // its last rate; the heart rate becomes -1 once all three sources are
    // empty; SpO2 and the temperature become -1 10 s after their last
    // reading. Only a value the sinks stored themselves expires: one entered
    // by hand or cleared by a protocol start stays until a reading replaces
    // it. A curve that has had no sample for 10 s (no good oximetry record
    // for the SpO2 wave, no good ECG record for the leads) forgets its
    // trace and shows an empty panel until samples come again, unless the
    // staff froze it. Callable on any thread.
    void ExpireStaleValues();

    // The watch over the monitor link, for the staff: the main window tells
    // when it starts and stops the link, and asks once a second what to
    // tell. A running link that has had no good frame for more than 10 s
    // (since its last one, or since it started) is silent: one line says so
    // (kMonitorSilentLine, red); the next good frame ends the silence, told
    // by one line (kMonitorBackLine). One line per episode, never one per
    // failed read; a stop and a restart of the link keep the episode.
    // Callable on any thread.
    // A link whose frames come but give no record that could be read is
    // unreadable rather than silent (kMonitorUnreadableLine, red), once per
    // episode as well.
    enum class LinkNews { kNone, kFellSilent, kUnreadable, kCameBack };
    static constexpr const char* kMonitorSilentLine = "Монитор не отвечает: данные от монитора не поступают";
    static constexpr const char* kMonitorUnreadableLine =
        "Данные от монитора не удается прочитать: кадры поступают, но ни одна запись не читается";
    static constexpr const char* kMonitorBackLine = "Данные от монитора поступают снова";
    void LinkStarted();
    void LinkStopped();
    LinkNews WatchLink();

    // True while the link is stopped or silent and the pressure shown is
    // one the monitor gave: the box shows it in the grey of a missing value,
    // since the cuff measures only now and then and its values never expire.
    bool PressureOutdated();

    // What the value area marks lastingly, beside the values: the link
    // replays a recording; the running link's monitor is silent, or sends
    // frames that cannot be read; a cuff measurement runs.
    enum class ValueMark { kReplay, kSilent, kUnreadable, kCuffRunning };
    std::vector<ValueMark> ValueMarks();

    // Passes whose frame came but could not be read, so far.
    int64_t UnreadableFrames() const { return unreadableFrames_.load(); }

    // The rate each pulse source holds; -1 for none.
    int CuffPulseRate() const { return cuff_.rate.load(); }
    int EcgPulseRate() const { return ecg_.rate.load(); }
    int OximeterPulseRate() const { return oximeter_.rate.load(); }

    platform::ClockHook& Clock() { return clock_; }

private:
    static constexpr int64_t kNever = INT64_MIN;

    std::function<void()> startPressure_;
    std::function<void()> stopPressure_;

    struct PulseSource {
        std::atomic<int> rate{-1};
        int64_t acceptedAt = kNever;
    };

    int64_t NowSeconds();
    // Whole seconds from `stamp` to now; "very long" for a time never set.
    int64_t SecondsSince(int64_t stamp);
    // True when the rate was taken into the source.
    bool TakePulse(PulseSource& source, int rate);
    void CopyOximeterRateToHeartRate(int rate);
    // A value that a box shows changed.
    void Repaint() { repaint_(kShownValueBoxes); }

    // A vital value and what the sinks last stored in it, so that expiry
    // leaves alone a value that someone else wrote since.
    struct Stored {
        float value = std::numeric_limits<float>::quiet_NaN();
    };
    void Store(float& value, float v, Stored& stored);
    bool StillOurs(const float& value, const Stored& stored) const;
    // Sets a value of ours that holds a reading to -1; true when it did.
    bool Expire(float& value, Stored& stored);
    // Stores one pressure value by the rules of StorePressure.
    void StorePressureValue(float& value, int v, Stored& stored);
    // The monitor's values that are still ours go, with the pulse sources
    // and every curve that is not frozen; the pressure too when asked.
    void ClearMonitorValues(bool pressure_too);
    // The heart rate after a pulse source said it has none: the oximeter's
    // or the ECG's rate that remains, else none at once.
    void HeartRateAfterNoValue();
    void CuffResolved(CuffNews news);

    VitalValueSet& values_;
    Curves curves_;
    std::function<void(unsigned parts)> repaint_;
    platform::ClockHook clock_;

    // The link thread's calls and the window's expiry tick take turns.
    std::recursive_mutex mutex_;
    PulseSource cuff_, ecg_, oximeter_;
    Stored heartRateStored_, spo2Stored_, temperatureStored_, diastolicStored_, systolicStored_;
    int64_t spo2Time_ = kNever;
    // The last sample of the SpO2 wave and of the ECG leads.
    int64_t spo2WaveTime_ = kNever;
    int64_t ecgTime_ = kNever;
    int64_t temperatureTime_ = kNever;
    int64_t pressureTime_ = kNever;
    int previousPleth_ = 0;
    int previousLead2_ = 0;
    // After a gap the next sample starts the trace again, without a
    // midpoint to the sample before the gap.
    bool plethAfterGap_ = false;
    bool lead2AfterGap_ = false;
    int64_t lastShownSecond_ = 0;
    std::atomic<bool> cuffMeasurement_{false};
    // The link watch.
    bool linkOn_ = false;
    bool replaying_ = false;
    enum class Quiet { kAnswering, kSilent, kUnreadable };
    Quiet quiet_ = Quiet::kAnswering;
    bool silentTold_ = false, unreadableTold_ = false;  // in this episode
    bool dataWhileSilent_ = false;
    int64_t linkStartedAt_ = kNever;
    int64_t lastData_ = kNever;
    int64_t lastUnreadable_ = kNever;
    std::atomic<int64_t> unreadableFrames_{0};
    // The cuff measurement the staff asked for.
    bool cuffAsked_ = false;
    bool cuffSeenRunning_ = false;
    bool cuffGotPressure_ = false;
    int64_t cuffAskedAt_ = kNever;
    std::vector<CuffNews> cuffNews_;
};
