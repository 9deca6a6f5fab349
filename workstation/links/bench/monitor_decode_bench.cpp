// The link's decoding, two ways.
//
// Replay: a long recorded stream decoded as the link does with replay, every
// frame read and every good record dispatched to a sink that does nothing,
// the console lines handed to the writer thread of the link's console, which
// is drained at the end of each pass through the stream. The console lines
// go to a file or a pipe, as a redirection or a user's terminal would take
// them; with them off the benchmark times the decoding alone.
//
// Live: the monitor simulator, a program of its own, speaks on a
// pseudo-terminal pair; the link opens the line as COM1 and reads frame
// after frame through its own port reads as it comes, one every 20 ms,
// sending the data request as its receive loop does, and hands the records
// to the real data sinks with their curve rings. One iteration is one frame.
//
// Either way the time is the process's CPU time, the console writer's
// included; cpu_per_frame is that time over the frames read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_system.h"
#include "tools/monitor_simulator.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/serial_routines.h"
#include "workstation/links/testing/null_monitor_sink.h"
#include "workstation/vitals/curve_samples.h"
#include "workstation/vitals/monitor_data_sinks.h"
#include "workstation/vitals/vital_values.h"

namespace {

// CPU time per frame, from a count of frames.
benchmark::Counter PerFrame(int64_t frames) {
    return benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Decode(benchmark::State& state, bool console_lines = true) {
    // Ten minutes of frames with a cuff measurement in them.
    monitorsim::Bytes stream = monitorsim::Recording(600, 2);
    MonitorCuff.bangs_path.clear();  // no Bangs.txt
    NullMonitorSink sink;
    platform::SerialPort no_port;
    MonitorRecord records[64];
    SetMonitorConsoleLines(console_lines);
    int64_t frames = 0;
    for (auto _ : state) {
        std::FILE* f = ::fmemopen(stream.data(), stream.size(), "rb");
        StreamFrameSource source(f);
        int count = 0;
        {
            MonitorConsole lines;
            while (ReadMonitorFrame(source, &no_port, records, &count) == 0) {
                ++frames;
                for (int i = 0; i < count; ++i)
                    if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sink);
            }
        }
        std::fclose(f);
    }
    SetMonitorConsoleLines(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    // 115200 baud with 8N1 carries 11520 bytes a second.
    state.counters["times_line_rate"] = benchmark::Counter(
        static_cast<double>(stream.size()) / 11520.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["cpu_per_frame"] = PerFrame(frames);
}

void DecodeWithConsoleToFile(benchmark::State& state) {
    platform::test::TempFolder folder("kavrel-decode-bench");
    platform::test::StdoutToFile console(folder.Join("console.txt").c_str());
    Decode(state);
}
BENCHMARK(DecodeWithConsoleToFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void DecodeWithConsoleToPipe(benchmark::State& state) {
    platform::test::StdoutToPipe console;
    Decode(state);
}
BENCHMARK(DecodeWithConsoleToPipe)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void DecodeWithConsoleOff(benchmark::State& state) {
    platform::test::SilencedStdout quiet;
    Decode(state, false);
}
BENCHMARK(DecodeWithConsoleOff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The simulator program on a line of its own, mapped as COM1.
class LiveMonitor {
public:
    LiveMonitor() : folder_("kavrel-live-bench"), link_(folder_.Join("com1")) {
        ::setenv("KAVREL_COM1", link_.c_str(), 1);
        if (!simulator_.Start(KAVREL_BINARY_DIR "/bin/monitor-sim", {"--link", link_})) return;
        for (int i = 0; i < 100 && !platform::FileExists(link_); ++i) platform::SystemClock().SleepMs(20);
    }
    bool Ok() const { return platform::FileExists(link_); }

private:
    platform::test::TempFolder folder_;
    std::string link_;
    platform::ChildProcess simulator_;
};

void Live(benchmark::State& state, bool console_lines) {
    LiveMonitor monitor;
    if (!monitor.Ok()) {
        state.SkipWithError("the monitor simulator did not start");
        return;
    }
    VitalValueSet values;
    ClearVitalValues(values);
    CurveSamples pleth, lead1, lead2;
    for (CurveSamples* curve : {&pleth, &lead1, &lead2}) curve->SetSize(1000, 512);
    int64_t repaints = 0;
    MonitorDataSinks sinks(values, {&pleth, &lead1, &lead2}, [&](unsigned) { ++repaints; });
    MonitorCuff.bangs_path.clear();
    SetMonitorConsoleLines(console_lines);
    platform::SerialPort port(OpenMonitorPort(1));
    if (!port.IsOpen()) {
        state.SkipWithError("the link found no monitor on COM1");
        return;
    }
    platform::Clock& clock = platform::SystemClock();
    MonitorRecord records[64];
    int64_t frames = 0, failed = 0;
    {
        MonitorConsole lines;
        int64_t last_keep_alive = clock.NowMs();
        for (auto _ : state) {
            // One pass of the receive loop, without its command-link poll.
            if (clock.NowMs() - last_keep_alive > 900) {
                SendDataRequest(&port);
                last_keep_alive = clock.NowMs();
            }
            int count = 0;
            if (ReadMonitorFrame(&port, records, &count) == 0) ++frames;
            else ++failed;
            sinks.OnMonitorFrame();
            for (int i = 0; i < count; ++i)
                if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sinks);
            if (!port.IsOpen()) {
                state.SkipWithError("the line was lost");
                break;
            }
        }
    }
    SetMonitorConsoleLines(true);
    state.counters["cpu_per_frame"] = PerFrame(frames);
    state.counters["failed_frames"] = static_cast<double>(failed);
    state.counters["repaints_per_frame"] =
        frames > 0 ? static_cast<double>(repaints) / static_cast<double>(frames) : 0;
}

// Five seconds of the live stream.
constexpr int kLiveFrames = 250;

void LiveWithConsoleToFile(benchmark::State& state) {
    platform::test::TempFolder folder("kavrel-decode-bench");
    platform::test::StdoutToFile console(folder.Join("console.txt").c_str());
    Live(state, true);
}
BENCHMARK(LiveWithConsoleToFile)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(kLiveFrames);

void LiveWithConsoleOff(benchmark::State& state) {
    platform::test::SilencedStdout quiet;
    Live(state, false);
}
BENCHMARK(LiveWithConsoleOff)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(kLiveFrames);

}  // namespace

BENCHMARK_MAIN();
