/*
 * Generates the simulated monitor's traffic and serves it on a pseudo-terminal. Each
 * MonitorPatient::NextFrame call advances one 20 ms tick. It builds ECG and plethysmogram samples
 * with Wave, adds a temperature and a 0x60 record once a second, and steps a cuff measurement's
 * state. Recording drives a patient offline into the bytes of a file. MonitorSimulator's Run
 * thread reads command bytes and feeds them to the patient. While a data request is recent, it
 * sends one frame per tick after WithFaults has rewritten it. mutex_ guards the patient and the
 * logs that Received and CuffFrames copy out.
 */
#include "tools/monitor_simulator.h"

#include <chrono>
#include <cmath>
#include <fstream>

namespace monitorsim {
namespace {

// 1000 / 20 = 50 ticks a second.
constexpr int kTicksPerSecond = 1000 / kTickMs;
constexpr double kPi = 3.14159265358979;

// A heartbeat-like wave of `period` ticks: a sharp spike on a low swell.
int8_t Wave(int64_t tick, int period, int spike, int swell) {
    // The spike lands on phase 2 with a third of it pulled back on phase 3. The sum is clamped to
    // ±127 before the int8_t cast, so a swell plus spike above 127 saturates instead of wrapping.
    int phase = static_cast<int>(tick % period);
    double v = swell * std::sin(2 * kPi * phase / period);
    if (phase == 2) v += spike;
    if (phase == 3) v -= spike / 3;
    return static_cast<int8_t>(std::lround(std::fmax(-127, std::fmin(127, v))));
}

}  // namespace

Bytes MonitorPatient::NextFrame() {
    const int64_t t = tick_++;
    // Beat length in ticks, by integer division: pulse 72 gives 3000 / 72 = 41 ticks.
    const int beat = 60 * kTicksPerSecond / values_.pulse;
    std::vector<Bytes> records;
    // True on ticks 0, 50, 100, …, the frames that carry the heart rate flag, the temperature and
    // the status record.
    const bool second = t % kTicksPerSecond == 0;
    // Cleared on every call, so LastCuff says None unless this frame gets a pressure record.
    last_cuff_ = Cuff::None;
    records.push_back(EcgRecord(second ? kEcgHasRate : 0, no_values_ ? kNoValue : values_.pulse,
                                Wave(2 * t, 2 * beat, 90, 8), Wave(2 * t + 1, 2 * beat, 90, 8), Wave(t, beat, 60, 6)));
    if (no_values_)
        records.push_back(OximetryRecord(0, kNoValue, 0));
    else
        records.push_back(OximetryRecord(values_.spo2, values_.pulse, Wave(t + beat / 3, beat, 0, 50)));
    if (second) {
        records.push_back(TemperatureRecord(no_values_ ? kNoValue : values_.temperature, 0));
        records.push_back(StatusRecord());
    }
    if (cuff_running_) {
        const int64_t elapsed_ms = (t - cuff_start_) * kTickMs;
        const int pulse_ticks = values_.cuff_pulse_ms / kTickMs;
        // A result needs enough oscillations and an elapsed time on a cuff-pulse boundary. With
        // the defaults (40-tick pulse, 16 oscillations), oscillations fall on ticks 80, 120, …,
        // 680 after the start. The count reaches 16 on tick 680, so the result comes on tick 720,
        // that is 14.4 s.
        if (oscillations_ >= values_.cuff_oscillations && elapsed_ms % values_.cuff_pulse_ms == 0) {
            cuff_running_ = false;
            last_cuff_ = Cuff::Result;
            records.push_back(PressureRecord(values_.systolic, values_.diastolic, 0));
        } else {
            // No oscillation in the first second, which gives the first one at tick 80 (1.6 s)
            // with the defaults.
            bool oscillation = elapsed_ms >= 1000 && (t - cuff_start_) % pulse_ticks == 0;
            if (oscillation) ++oscillations_;
            last_cuff_ = oscillation ? Cuff::Oscillation : Cuff::Running;
            records.push_back(PressureRecord(kNoValue, kNoValue,
                                             static_cast<uint8_t>(kCuffRunning | (oscillation ? kOscillation : 0))));
        }
    } else if (cuff_stopped_) {
        // One-shot: only the frame right after StopCuff carries the Stopped record.
        cuff_stopped_ = false;
        last_cuff_ = Cuff::Stopped;
        records.push_back(PressureRecord(kNoValue, kNoValue, 0));
    }
    return Frame(records);
}

void MonitorPatient::StartCuff() {
    // A start while running is ignored, so a repeated start command does not restart the timing or
    // the oscillation count.
    if (cuff_running_) return;
    cuff_running_ = true;
    cuff_start_ = tick_;
    oscillations_ = 0;
}

void MonitorPatient::StopCuff() {
    // A stop without a running measurement is ignored and produces no Stopped record.
    if (!cuff_running_) return;
    cuff_running_ = false;
    cuff_stopped_ = true;
}

Bytes MonitorPatient::StatusAnswer() const {
    // When no measurement runs, the answer is the configured pressures, even if no measurement has
    // ever finished.
    return Frame({cuff_running_ ? PressureRecord(kNoValue, kNoValue, kCuffRunning)
                                : PressureRecord(values_.systolic, values_.diastolic, 0)});
}

Bytes Recording(int seconds, int cuff_at_seconds, const MonitorPatient::Values& values, int no_values_at_seconds) {
    MonitorPatient patient(values);
    Bytes all;
    for (int i = 0; i < seconds * kTicksPerSecond; ++i) {
        // A negative cuff_at_seconds or no_values_at_seconds never equals a tick index, which
        // leaves that event out.
        if (i == cuff_at_seconds * kTicksPerSecond) patient.StartCuff();
        if (i == no_values_at_seconds * kTicksPerSecond) patient.SetNoValues(true);
        Bytes frame = patient.NextFrame();
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

bool WriteRecording(const std::string& path, int seconds, int cuff_at_seconds, int no_values_at_seconds) {
    // The recording always uses the default patient Values.
    Bytes all = Recording(seconds, cuff_at_seconds, {}, no_values_at_seconds);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    // The stream's state after the write, so a file that could not be opened or written gives
    // false.
    return static_cast<bool>(out);
}

MonitorSimulator::MonitorSimulator(const MonitorPatient::Values& values) : patient_(values) {}

MonitorSimulator::~MonitorSimulator() { Stop(); }

void MonitorSimulator::Start() {
    // exchange makes a second Start return without creating a second thread.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { Run(); });
}

void MonitorSimulator::Stop() {
    // The thread checks running_ once per loop, so the join can wait about one tick plus a write's
    // 100 ms timeout. After a vanish the thread has already returned, and the join is immediate.
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

void MonitorSimulator::VanishMidFrame() { vanish_ = true; }

std::vector<uint8_t> MonitorSimulator::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<MonitorSimulator::CuffFrame> MonitorSimulator::CuffFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cuff_frames_;
}

Bytes MonitorSimulator::WithFaults(const Bytes& frame) const {
    // Take the frame apart into its records again.
    std::vector<Bytes> records;
    // Records start after the 7 header bytes. Any type not listed is read as a status record of
    // kStatusBody bytes, which covers 0x60, the only other type NextFrame makes.
    for (std::size_t at = 7; at < frame.size();) {
        int length = 0;
        switch (frame[at]) {
            case 0x30: length = kEcgBody; break;
            case 0x70: length = kTemperatureBody; break;
            case 0x50: length = kOximetryBody; break;
            case 0xA0: length = kPressureBody; break;
            default: length = kStatusBody; break;
        }
        records.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(at),
                             frame.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
        at += 1 + length;
    }
    if (corrupt_checksums)
        for (Bytes& r : records)
            if (r[0] == 0x50 || r[0] == 0x70) r.back() ^= 0x5A;
    // Halves the last record; a 12-byte record becomes 6. Frame's length byte counts the shortened
    // size.
    if (cut_records && !records.empty()) records.back().resize(records.back().size() / 2);
    // A 4-byte record of type 0x40 goes in front of the others.
    if (unknown_types) records.insert(records.begin(), Bytes{0x40, 1, 2, 3});
    return Frame(records);
}

void MonitorSimulator::Run() {
    using namespace std::chrono;
    auto next = steady_clock::now();
    // Starts as if the last request were already over the hold, so no frames flow until the first
    // 0x0E arrives.
    auto last_request = steady_clock::now() - milliseconds(kRequestHoldMs + 1);
    while (running_) {
        uint8_t commands[64];
        int n;
        // A timeout of 0 drains every pending command byte without blocking, before this tick's
        // frame.
        while ((n = line_.Read(commands, sizeof commands, 0)) > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < n; ++i) {
                received_.push_back(commands[i]);
                switch (commands[i]) {
                    case 0x0E: last_request = steady_clock::now(); break;
                    case 0xA1: patient_.StartCuff(); break;
                    case 0xA2: patient_.StopCuff(); break;
                    case 0xA0: {
                        Bytes answer = patient_.StatusAnswer();
                        // The status answer goes out at once, between frames, unless silent is
                        // set.
                        if (!silent) line_.Write(answer.data(), answer.size(), 100);
                        break;
                    }
                    default: break;
                }
            }
        }
        // Frames flow only within kRequestHoldMs of the last 0x0E. Without a request the patient's
        // tick does not advance.
        if (steady_clock::now() - last_request <= milliseconds(kRequestHoldMs)) {
            Bytes frame;
            MonitorPatient::Cuff cuff;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // no_values is copied under the lock on every sent tick, so a change takes effect
                // with the next frame.
                patient_.SetNoValues(no_values);
                frame = patient_.NextFrame();
                cuff = patient_.LastCuff();
            }
            frame = WithFaults(frame);
            // A vanish sends half of this frame, closes the line and ends the thread. The
            // patient's tick has already moved on by one.
            if (vanish_) {
                line_.Write(frame.data(), frame.size() / 2, 100);
                line_.Close();
                running_ = false;
                return;
            }
            if (!silent) {
                // Taken before the write, so the stamp is never later than the moment any reader
                // could have the frame.
                const int64_t sent_ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
                // Only writes reported as complete are counted. Silent ticks still advance the
                // patient but not frames_sent_.
                if (line_.Write(frame.data(), frame.size(), 100)) {
                    const int64_t index = frames_sent_++;
                    if (cuff != MonitorPatient::Cuff::None) {
                        using Cuff = MonitorPatient::Cuff;
                        std::lock_guard<std::mutex> lock(mutex_);
                        // A new measurement's frames replace the last one's.
                        if (!cuff_frames_.empty() &&
                            (cuff_frames_.back().cuff == Cuff::Result || cuff_frames_.back().cuff == Cuff::Stopped))
                            cuff_frames_.clear();
                        cuff_frames_.push_back({cuff, index, sent_ms});
                    }
                }
            }
        }
        // next steps by fixed 20 ms amounts, so time spent in the loop does not make the schedule
        // drift. When the loop falls behind, sleep_until returns at once until it catches up.
        next += milliseconds(kTickMs);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace monitorsim
