// A bedside-monitor simulator. MonitorPatient makes the frames a monitor
// sends every 20 ms (ECG, oximetry with the plethysmogram, temperature, the
// 0x60 record, and a cuff measurement's pressure records when one runs);
// MonitorSimulator speaks them on a pseudo-terminal line while the host keeps
// asking with the data request, answers the cuff and status commands and can
// misbehave on request.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "tools/monitor_frames.h"

namespace monitorsim {

constexpr int kTickMs = 20;

class MonitorPatient {
public:
    struct Values {
        uint8_t spo2 = 97;
        uint8_t pulse = 72;
        uint8_t temperature = 166;  // 36.6 degrees
        uint8_t systolic = 120;
        uint8_t diastolic = 80;
        int cuff_pulse_ms = 800;  // 75 a minute
        int cuff_oscillations = 16;
    };
    MonitorPatient() = default;
    explicit MonitorPatient(const Values& values) : values_(values) {}

    // What a frame carries of a cuff measurement.
    enum class Cuff { None, Running, Oscillation, Result, Stopped };

    // The frame of the next 20 ms.
    Bytes NextFrame();
    // The cuff record of the frame NextFrame made last.
    Cuff LastCuff() const { return last_cuff_; }
    void StartCuff();
    // Ends a running measurement without a result.
    void StopCuff();
    bool CuffRunning() const { return cuff_running_; }
    // The answer to the status request: one pressure record.
    Bytes StatusAnswer() const;
    // From now on every record says that it has no value, as a monitor
    // whose probes are off: SpO2 0, pulse 255, the ECG's rate 255,
    // temperature 255 ("not connected"), a flat plethysmogram.
    void SetNoValues(bool on) { no_values_ = on; }

private:
    Values values_;
    int64_t tick_ = 0;
    bool cuff_running_ = false;
    bool cuff_stopped_ = false;  // one record without values follows a stop
    int64_t cuff_start_ = 0;
    int oscillations_ = 0;
    Cuff last_cuff_ = Cuff::None;
    bool no_values_ = false;
};

// Frames of `seconds` seconds, with a cuff measurement started at
// `cuff_at_seconds` when that is 0 or more: the content of an r.bin file.
// From `no_values_at_seconds` on, when that is 0 or more, every record says
// that it has no value (SetNoValues).
Bytes Recording(int seconds, int cuff_at_seconds, const MonitorPatient::Values& values = {},
                int no_values_at_seconds = -1);
bool WriteRecording(const std::string& path, int seconds, int cuff_at_seconds, int no_values_at_seconds = -1);

class MonitorSimulator {
public:
    explicit MonitorSimulator(const MonitorPatient::Values& values = {});
    ~MonitorSimulator();
    MonitorSimulator(const MonitorSimulator&) = delete;
    MonitorSimulator& operator=(const MonitorSimulator&) = delete;

    bool Ok() const { return line_.Ok(); }
    // The path a link opens as its port.
    const std::string& PortPath() const { return line_.SlavePath(); }
    void Start();
    void Stop();

    // Misbehaviour, each until switched off again.
    std::atomic<bool> corrupt_checksums{false};  // the oximetry and temperature records
    std::atomic<bool> cut_records{false};        // the last record of each frame cut short
    std::atomic<bool> unknown_types{false};      // a 0x40 record in front of the others
    std::atomic<bool> silent{false};             // nothing at all goes out
    std::atomic<bool> no_values{false};          // every record says it has no value
    // Sends the first half of a frame, then closes the line for good.
    void VanishMidFrame();

    // Every command byte received so far.
    std::vector<uint8_t> Received() const;

    // Frames that went onto the line whole, counted from 0.
    int64_t FramesSent() const { return frames_sent_; }
    // A frame with a cuff record: its number and when it was put on the
    // line (steady-clock milliseconds, taken just before the write, so no
    // link can have had it earlier).
    struct CuffFrame {
        MonitorPatient::Cuff cuff;
        int64_t frame;
        int64_t sent_ms;
    };
    // The frames of the last cuff measurement that went out whole, in
    // order: its running records, its oscillations and its result or stop.
    std::vector<CuffFrame> CuffFrames() const;
    // How long frames flow after the last data request.
    static constexpr int kRequestHoldMs = 2000;

private:
    void Run();
    Bytes WithFaults(const Bytes& frame) const;

    platform::PseudoTerminal line_;
    MonitorPatient patient_;
    std::atomic<bool> running_{false};
    std::atomic<bool> vanish_{false};
    std::thread thread_;
    mutable std::mutex mutex_;  // patient_, received_ and cuff_frames_
    std::vector<uint8_t> received_;
    std::atomic<int64_t> frames_sent_{0};
    std::vector<CuffFrame> cuff_frames_;
};

}  // namespace monitorsim
