#include "workstation/links/monitor_link.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "translator/charclass/win2alt.h"
#include "workstation/links/command_link.h"
#include "workstation/globals.h"
#include "workstation/links/serial_routines.h"

platform::SerialPort MonitorPort;
MonitorRecordStoreT MonitorRecordStore;
CuffOscillations MonitorCuff;

namespace {

constexpr int kFirstComPort = 1;
constexpr int kLastComPort = 99;
constexpr int kOpenSyncBudget = 100;
constexpr int kFrameSyncBudget = 1000;
constexpr int kKeepAliveMs = 900;
constexpr int kReplayFrameMs = 40;
constexpr int kStopPasses = 50;
constexpr int kMonitorBaud = 115200;
constexpr int kCommandPollPasses = 50;
// The pause after a search of the ports that found no monitor, while no
// stop is asked for: without it a monitor that is off or unplugged is
// looked for thousands of times a second.
constexpr int kNoMonitorPauseMs = 100;

constexpr unsigned char kFlagCuffRunning = 0x04;
constexpr unsigned char kFlagOscillation = 0x20;
constexpr unsigned char kFlagEcgRate = 0x20;
constexpr int kNoValue = 255;

// The open replay file; only the link thread touches it.
std::FILE* replay_file = nullptr;

// Whether the link running on this thread replays r.bin: taken once from
// the replay switch as the link starts, so that the switch takes effect at
// the next start of the link, never under a running one. -1: no link runs
// on this thread, the switch is read where it is needed.
thread_local int link_replay = -1;

bool Replaying() { return link_replay >= 0 ? link_replay != 0 : ReplayFromFile.load() != 0; }

// Holds the replay switch for the link's life on this thread, unless an
// outer link on the thread holds it already.
class ReplayModeLatch {
public:
    ReplayModeLatch() : outer_(link_replay) {
        if (link_replay < 0) link_replay = ReplayFromFile.load() != 0 ? 1 : 0;
    }
    ~ReplayModeLatch() { link_replay = outer_; }
    ReplayModeLatch(const ReplayModeLatch&) = delete;
    ReplayModeLatch& operator=(const ReplayModeLatch&) = delete;

private:
    int outer_;
};

// The channel of the temperature shown, -1 when none gave one: a channel
// without a sensor clears the temperature only when it is the one that gave
// it. Link thread only; every session starts without one.
int temperature_channel = -1;

// How long the link hears no good frame before it takes a cuff measurement
// to have ended with the monitor's silence.
constexpr int kCuffSilenceMs = 10000;

// No cuff measurement lasts 3 minutes: one the link still follows after
// that lost the record that ended it. When the link took it to have
// started; link thread only.
constexpr int64_t kCuffLongestMs = 180000;
int64_t cuff_started_ms = 0;

// The error of the replay last shown to the staff, and where in r.bin it
// happened. A damaged recording starts over at its damage, every 40 ms: the
// same error at the same place is shown once, until a pass over the file
// has come to its end, not once per frame. Link thread only.
struct ReplayShownError {
    long offset = -1;
    std::string text;
} replay_shown;

// Shows a frame error in the message list; one of a replay (`offset` 0 or
// more) only when it is not the one last shown at that place.
void ShowFrameError(const char* text, long offset) {
    if (offset >= 0) {
        if (offset == replay_shown.offset && replay_shown.text == text) return;
        replay_shown = {offset, text};
    }
    PrintAndShowStr(text);
}

// The link's console lines are written together at most ten times a
// second, quicker than anyone reads them.
constexpr int kConsoleWritePeriodMs = 100;

std::atomic<bool> console_lines_on{true};
// The writer of the MonitorConsole living on this thread, if any.
thread_local platform::ConsoleQueue* console_queue = nullptr;

// A console line of the link: code page 866 on the console's standard
// output, as the monitor's diagnostics have always been written.
void ConsoleLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleLine(const char* format, ...) {
    if (!console_lines_on.load(std::memory_order_relaxed)) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string_view whole(text);
    std::string line = charclass::Win2AltCopy(whole);
    line.append(whole.substr(line.size()));  // the '\n' and what follows it
    if (console_queue)
        console_queue->Write(line);
    else
        platform::ConsoleWrite(line, platform::Codepage::Cp866, platform::ConsoleStream::Out);
}

struct TypeInfo {
    unsigned char type;
    int kind;
    int cut_code;  // the result when the body runs past the area
};
constexpr TypeInfo kTypes[] = {
    {0x30, kMonitorEcg, -9},       {0x70, kMonitorTemperature, -10},
    {0x50, kMonitorOximetry, -11}, {0xA0, kMonitorPressure, -12},
    {0x60, kMonitorUnused, -13},
};

const TypeInfo* FindType(unsigned char type) {
    for (const TypeInfo& info : kTypes)
        if (info.type == type) return &info;
    return nullptr;
}

// The command link's record; only the link thread touches it.
unsigned char command_record[kTransmitMaxLength];

// A command record from the command link starts (1) or stops (2) a cuff
// measurement; any other record and every failure are ignored.
void PollCommandLink(MonitorSink& sink) {
    int length = 0;
    if (TransmitReceiveRecord(command_record, sizeof command_record, &length) != kTransmitOk || length <= 0) return;
    if (command_record[0] == kTransmitStartCuff) sink.OnStartPressure();
    else if (command_record[0] == kTransmitStopCuff) sink.OnStopPressure();
}

CuffOscillations::Stamp StampNow() {
    int64_t ms = MonitorLinkClock().Get().NowMs();
    return {ms / 1000, static_cast<int>(ms % 1000)};
}

void DispatchTemperature(const MonitorRecord& r, MonitorSink& sink, bool quiet) {
    int value = r.body[0];
    int channel = r.body[1];
    if (channel != 0 && channel != 1) return;
    const int number = channel + 1;
    if (value == 0) {
        if (!quiet) ConsoleLine("Температура на %d канале: датчик не наложен на пациента\n", number);
    } else if (value == kNoValue) {
        if (!quiet) ConsoleLine("Температура на %d канале: датчик не подключен\n", number);
    } else {
        float t = static_cast<float>(value) / 10 + 20;
        if (!quiet) ConsoleLine("Температура на %d канале=%f\n", number, t);
        temperature_channel = channel;
        sink.SetTemperature(t);
        return;
    }
    // The monitor says that this channel has no temperature: the one shown
    // goes at once when it came from this channel.
    if (temperature_channel == channel || temperature_channel < 0) {
        temperature_channel = -1;
        sink.SetTemperature(-1);
    }
}

void DispatchOximetry(const MonitorRecord& r, MonitorSink& sink, bool quiet) {
    sink.SetOximeterPulseRate(r.body[1]);
    sink.SetSpO2(r.body[0]);
    sink.AddPlethAndSpO2(r);
    if (quiet) return;
    if (r.body[1] == kNoValue) ConsoleLine("ЧП: нет значения; ");
    else ConsoleLine("ЧП=%d; ", r.body[1]);
    ConsoleLine("ФПГ=%d\n", static_cast<signed char>(r.body[6]));
    ConsoleLine("\n");
}

// The end of a measurement: the intervals between oscillations, their
// median, and the pulse rate from the number of median intervals counted.
void FinishCuffMeasurement(MonitorSink& sink) {
    CuffOscillations& cuff = MonitorCuff;
    if (cuff.stamp_count <= 2) return;
    std::string bangs;
    const int n = cuff.stamp_count - 1;
    for (int i = 1; i <= n; ++i) {
        const auto& now = cuff.stamps[i];
        const auto& before = cuff.stamps[i - 1];
        cuff.intervals[i - 1] =
            static_cast<int>((now.seconds - before.seconds) * 1000 + (now.milliseconds - before.milliseconds));
        char line[64];
        std::snprintf(line, sizeof line, "%lld:%d    %d\n", static_cast<long long>(now.seconds), now.milliseconds,
                      cuff.intervals[i - 1]);
        bangs += line;
    }
    // Replaced through a new file and a rename: a file or link planted under
    // the name in the shared folder is never written through.
    if (!cuff.bangs_path.empty()) platform::ReplaceFile(cuff.bangs_path, bangs);
    int median = MedianOfInts(cuff.intervals, n);
    if (median > 0) {
        int beats = 0;
        for (int i = 0; i < n; ++i) beats += (median / 2 + cuff.intervals[i]) / median;
        if (beats > 10) {
            int64_t seconds = cuff.stamps[n].seconds - cuff.stamps[0].seconds;
            if (seconds > 0)
                sink.SetCuffPulseRate(static_cast<int>(std::floor(beats * 60.0 / static_cast<double>(seconds) + 0.5)));
        }
    }
}

void FollowCuffMeasurement(unsigned char flags, MonitorSink& sink) {
    CuffOscillations& cuff = MonitorCuff;
    if (flags & kFlagCuffRunning) {
        if (flags & kFlagOscillation) {
            ++cuff.count;
            if (cuff.stamp_count < CuffOscillations::kMaxStamps) cuff.stamps[cuff.stamp_count++] = StampNow();
            ConsoleLine(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> bang >>>>>>>>>>>>>>\n");
        }
        if (!sink.CuffMeasurement()) {
            cuff_started_ms = MonitorLinkClock().Get().NowMs();
            sink.SetCuffMeasurement(true);
        }
        return;
    }
    if (cuff.count > 0) {
        FinishCuffMeasurement(sink);
        cuff.count = 0;
    }
    sink.SetCuffMeasurement(false);
    cuff.stamp_count = 0;
}

// A cuff measurement that the link can no longer follow (the link stops or
// starts, the monitor is lost or silent) is over: its oscillations go, and
// the ECG's rates are taken again.
void EndCuffMeasurement(MonitorSink& sink) {
    MonitorCuff.count = 0;
    MonitorCuff.stamp_count = 0;
    if (sink.CuffMeasurement()) sink.CuffMeasurementCut();
}

void DispatchPressure(const MonitorRecord& r, MonitorSink& sink) {
    int systolic = r.body[0];
    int diastolic = r.body[1];
    sink.SetPressure(diastolic, systolic, r.body[2]);
    FollowCuffMeasurement(r.body[3], sink);
    if (systolic == kNoValue) ConsoleLine("Сист.давление: нет значения; ");
    else ConsoleLine("Сист.давление: %d; ", systolic);
    if (diastolic == kNoValue) ConsoleLine("Диаст.давление: нет значения; ");
    else ConsoleLine("Диаст.давление: %d; ", diastolic);
    if (systolic != kNoValue && diastolic != kNoValue)
        ConsoleLine("Среднее давление: %d ", (systolic + diastolic) / 2);
    ConsoleLine("\n");
}

int DecodeRecordArea(const unsigned char* area, int n, MonitorRecord* records, int* count) {
    *count = 0;
    int offset = 0;
    while (offset < n) {
        unsigned char type;
        TakeBytes(area, &offset, &type, 1);
        const TypeInfo* info = FindType(type);
        if (!info) return -14;
        int length = MonitorBodyLength(info->kind);
        if (offset + length > n) return info->cut_code;
        MonitorRecord& record = records[*count];
        record = MonitorRecord{};
        TakeBytes(area, &offset, record.body, length);
        record.kind = info->kind;
        record.type = type;
        ++*count;
        if (info->kind == kMonitorTemperature) ConsoleLine("t:\n");
    }
    return 0;
}

}  // namespace

namespace {
// The read-ahead of the MonitorLineReader living on this thread, if any.
thread_local PortReadAhead* line_reader = nullptr;

PortReadAhead* ReaderOf(platform::SerialPort* port) {
    return line_reader && line_reader->Port() == port ? line_reader : nullptr;
}
}  // namespace

MonitorLineReader::MonitorLineReader(platform::SerialPort* port) : reader_(port), outer_(line_reader) {
    line_reader = &reader_;
}

MonitorLineReader::~MonitorLineReader() { line_reader = outer_; }

MonitorConsole::MonitorConsole()
    : queue_(platform::Codepage::Cp866, platform::ConsoleStream::Out, kConsoleWritePeriodMs),
      outer_(console_queue) {
    console_queue = &queue_;
}

MonitorConsole::~MonitorConsole() { console_queue = outer_; }

void SetMonitorConsoleLines(bool on) { console_lines_on.store(on); }

platform::ClockHook& MonitorLinkClock() {
    static platform::ClockHook hook;
    return hook;
}

int PortFrameSource::ReadHeader(unsigned char header[kMonitorHeaderSize]) {
    if (!port_->IsOpen()) return -1;
    // A hunt that finds nothing leaves the header as it was: start clean,
    // so an earlier frame's sync never passes for this one's.
    std::memset(header, 0, kMonitorHeaderSize);
    if (PortReadAhead* reader = ReaderOf(port_))
        return reader->ReadUntilSync(header, kMonitorHeaderSize, kFrameSyncBudget, kMonitorSync, 4,
                                     &MonitorStopCounter);
    return ReadUntilSync(port_, header, kMonitorHeaderSize, kFrameSyncBudget, kMonitorSync, 4,
                         &MonitorStopCounter);
}

int PortFrameSource::ReadArea(unsigned char* area, int n) {
    if (PortReadAhead* reader = ReaderOf(port_)) return reader->ReadExact(area, n, &MonitorStopCounter) == 0 ? 0 : -8;
    return ReadPortExact(port_, area, n, &MonitorStopCounter) == 0 ? 0 : -8;
}

int StreamFrameSource::ReadHeader(unsigned char header[kMonitorHeaderSize]) {
    return ::fread_unlocked(header, 1, kMonitorHeaderSize, stream_) == kMonitorHeaderSize ? 0 : 1;
}

int StreamFrameSource::ReadArea(unsigned char* area, int n) {
    const auto wanted = static_cast<std::size_t>(n);
    return ::fread_unlocked(area, 1, wanted, stream_) == wanted ? 0 : -8;
}

long StreamFrameSource::HeaderPosition() {
    const long after = std::ftell(stream_);
    return after < kMonitorHeaderSize ? -1 : after - kMonitorHeaderSize;
}

int ReadMonitorFrame(MonitorFrameSource& source, platform::SerialPort* port, MonitorRecord* records,
                     int* count, bool* heard) {
    if (heard) *heard = false;
    unsigned char header[kMonitorHeaderSize];
    if (int result = source.ReadHeader(header); result != 0) return result;
    if (heard) *heard = true;
    if (std::memcmp(header, kMonitorSync, sizeof kMonitorSync) != 0) {
        ShowFrameError("bad data", source.HeaderPosition());
        ClosePort(port);
        return -7;
    }
    const int n = header[5];
    unsigned char area[256];
    if (source.ReadArea(area, n) != 0) return -8;
    return DecodeRecordArea(area, n, records, count);
}

int ReadMonitorFrame(platform::SerialPort* port, MonitorRecord* records, int* count, bool* heard) {
    if (!Replaying()) {
        PortFrameSource source(port);
        return ReadMonitorFrame(source, port, records, count, heard);
    }
    MonitorLinkClock().Get().SleepMs(kReplayFrameMs);
    if (!replay_file) replay_file = platform::OpenFile("r.bin", "rb");
    if (!replay_file) return -2;
    StreamFrameSource source(replay_file);
    const int result = ReadMonitorFrame(source, port, records, count, heard);
    if (result == 1) replay_shown = {};  // a pass came to the end of the file
    return result;
}

void CloseMonitorReplay() {
    if (replay_file) std::fclose(replay_file);
    replay_file = nullptr;
}

void DispatchMonitorRecord(const MonitorRecord& record, MonitorSink& sink) {
    if ((MonitorCuff.count != 0 || sink.CuffMeasurement()) &&
        MonitorLinkClock().Get().NowMs() - cuff_started_ms > kCuffLongestMs)
        EndCuffMeasurement(sink);
    const bool quiet = MonitorCuff.count != 0;
    switch (record.kind) {
        case kMonitorEcg:
            if (MonitorCuff.count == 0 && (record.body[0] & kFlagEcgRate)) sink.SetEcgHeartRate(record.body[2]);
            sink.AddEcgSamples(record);
            break;
        case kMonitorTemperature: DispatchTemperature(record, sink, quiet); break;
        case kMonitorOximetry: DispatchOximetry(record, sink, quiet); break;
        case kMonitorPressure: DispatchPressure(record, sink); break;
        default: break;
    }
}

int MedianOfInts(const int* values, int n) {
    if (n < 1) return 0;
    std::vector<int> sorted(values, values + n);
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(n / 2)];
}

int OpenMonitorPort(int n, bool* held_elsewhere) {
    platform::SerialPort port(platform::OpenSerialDevice(platform::ComPortPath(n), held_elsewhere));
    if (!port.IsOpen()) return -1;
    platform::SerialSettings settings;
    const int fd = port.Handle();
    if (!platform::ReadSerialSettings(fd, settings) || !platform::SetSerialLineFormat(settings, kMonitorBaud) ||
        !platform::SetSerialReadReturnsAtOnce(fd) || !platform::ApplySerialSettings(fd, settings))
        return -1;  // the port closes with its variable
    SendDataRequest(&port);
    int state = 0;
    for (int i = 0; i < kOpenSyncBudget; ++i) {
        unsigned char byte;
        if (ReadPortExact(&port, &byte, 1, &MonitorStopCounter) != 0) return -1;
        if (byte == kMonitorSync[state]) {
            if (++state == 4) return port.Release();
        } else {
            state = 0;
        }
    }
    return -1;
}

namespace {
std::mutex held_ports_mutex;
std::vector<int> held_ports;
}  // namespace

std::vector<int> MonitorPortsHeldElsewhere() {
    std::lock_guard<std::mutex> lock(held_ports_mutex);
    return held_ports;
}

namespace {
std::mutex found_port_mutex;
std::string found_port_path;

void SetMonitorFoundPortPath(std::string path) {
    std::lock_guard<std::mutex> lock(found_port_mutex);
    found_port_path = std::move(path);
}
}  // namespace

std::string MonitorFoundPortPath() {
    std::lock_guard<std::mutex> lock(found_port_mutex);
    return found_port_path;
}

int FindMonitorPort(int* n) {
    *n = -1;
    if (Replaying()) return -1;
    std::vector<int> held;
    for (int candidate = kFirstComPort; candidate <= kLastComPort; ++candidate) {
        if (MonitorStopCounter.load() != 0) return -1;
        bool held_elsewhere = false;
        int fd = OpenMonitorPort(candidate, &held_elsewhere);
        if (fd != -1) {
            *n = candidate;
            SetMonitorFoundPortPath(platform::ComPortPath(candidate));
            std::lock_guard<std::mutex> lock(held_ports_mutex);
            held_ports.clear();
            return fd;
        }
        if (held_elsewhere) held.push_back(candidate);
    }
    SetMonitorFoundPortPath("");
    std::lock_guard<std::mutex> lock(held_ports_mutex);
    held_ports = held;
    return -1;
}

namespace {

// The waves whose samples a failed frame lost: the wave of a record cut
// short, every wave when the rest of the frame could not be read, none
// for a cut record that carries no wave.
void TellMissingSamples(int result, MonitorSink& sink) {
    switch (result) {
        case 0: return;
        case -9: sink.OnSamplesMissing(kMonitorEcg); return;
        case -11: sink.OnSamplesMissing(kMonitorOximetry); return;
        case -10: case -12: case -13: return;
        default: sink.OnSamplesMissing(0); return;
    }
}

}  // namespace

int RunMonitorSession(platform::SerialPort* port, MonitorSink& sink) {
    ReplayModeLatch latch;
    platform::Clock& clock = MonitorLinkClock().Get();
    MonitorConsole console;
    MonitorLineReader line(port);
    // A replay starts at the beginning of r.bin, whatever an earlier one read.
    CloseMonitorReplay();
    temperature_channel = -1;
    EndCuffMeasurement(sink);
    SendDataRequest(port);
    clock.SleepMs(20);
    int errors = 0;
    int base = 0;
    MonitorRecordStore.total = 0;
    replay_shown = {};
    int64_t last_keep_alive = clock.NowMs();
    int64_t last_data = last_keep_alive;
    bool last_failed = false;
    for (int pass = 0;; ++pass) {
        if (MonitorStopCounter.load() != 0 && MonitorStopCounter.fetch_add(1) + 1 >= kStopPasses) {
            ClosePort(port);
            break;
        }
        if (clock.NowMs() - last_keep_alive > kKeepAliveMs) {
            if (SendDataRequest(port) != 0) ConsoleLine("Не удается отправить монитору запрос данных\n");
            last_keep_alive = clock.NowMs();
        }
        int count = 0;
        bool lost_port = false;
        bool heard = false;
        int result = ReadMonitorFrame(port, &MonitorRecordStore.records[base], &count, &heard);
        last_failed = result != 0;
        if (last_failed) {
            if (Replaying()) CloseMonitorReplay();
            ConsoleLine("ERROR!!!\n");
            ++errors;
            if (!port->IsOpen()) {
                // Nothing read ahead from a closed port reaches the next one.
                line.Forget();
                // The monitor that was measuring is gone; what answers next
                // starts from nothing.
                EndCuffMeasurement(sink);
                int number;
                port->Assign(FindMonitorPort(&number));
                lost_port = !port->IsOpen();
                if (lost_port && !Replaying() && MonitorStopCounter.load() == 0)
                    clock.SleepMs(kNoMonitorPauseMs);
            }
        }
        sink.OnMonitorFrame();
        TellMissingSamples(result, sink);
        bool data = false;
        for (int i = base; i < base + count; ++i) {
            const MonitorRecord& record = MonitorRecordStore.records[i];
            if (record.CheckSum() == 0) {
                DispatchMonitorRecord(record, sink);
                data = true;
            } else if (record.kind == kMonitorEcg || record.kind == kMonitorOximetry) {
                sink.OnSamplesMissing(record.kind);
            }
        }
        if (data) {
            sink.OnMonitorData();
            last_data = clock.NowMs();
        } else {
            if (heard) sink.OnMonitorUnreadable();
            if (clock.NowMs() - last_data > kCuffSilenceMs) EndCuffMeasurement(sink);
        }
        if (!lost_port) {
            MonitorRecordStore.total += count;
            base += count;
            if (MonitorRecordStore.total > 5) MonitorRecordStore.total = base = 0;
        }
        if (pass % kCommandPollPasses == 0) PollCommandLink(sink);
    }
    CloseMonitorReplay();
    ConsoleLine("NErrors=%d\n", errors);
    return last_failed ? -1 : 0;
}

int MonitorLinkThread(MonitorSink* sink) {
    ReplayModeLatch latch;
    const bool replay = Replaying();
    EndCuffMeasurement(*sink);
    sink->OnLinkBegins(replay);
    if (replay) PrintAndShowStr(kReplayBeginsLine);
    for (;;) {
        int number = -1;
        MonitorPort.Assign(FindMonitorPort(&number));
        if (MonitorStopCounter.load() != 0) {
            ClosePort(&MonitorPort);
            break;
        }
        RunMonitorSession(&MonitorPort, *sink);
        if (MonitorStopCounter.load() != 0) break;
    }
    EndCuffMeasurement(*sink);
    sink->OnLinkEnds();
    if (replay) PrintAndShowStr(kReplayEndsLine);
    MonitorStopCounter.store(0);
    return 1;
}

bool StartMonitorLink(MonitorSink* sink) {
    if (MonitorThread.Running()) {
        if (!MonitorThread.WaitForEnd(kEarlierLinkWaitMs)) return false;
        MonitorStopCounter.store(0);
    }
    // The switch as it stands now, when the staff start the link.
    const int replay = ReplayFromFile.load() != 0 ? 1 : 0;
    return MonitorThread.Start([sink, replay] {
        link_replay = replay;
        MonitorLinkThread(sink);
    });
}

bool StopMonitorLink(int wait_ms) {
    MonitorStopCounter.store(1);
    if (!MonitorThread.WaitForEnd(wait_ms)) return false;
    MonitorStopCounter.store(0);
    return true;
}
