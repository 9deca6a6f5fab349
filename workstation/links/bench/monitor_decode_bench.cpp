// Decoding a long recorded stream as the link does with replay: every frame
// read and every good record dispatched to a sink that does nothing, the
// console lines handed to the writer thread of the link's console, which is
// drained at the end of each pass through the stream. The console lines go
// to a file or a pipe, as a redirection or a user's terminal would take
// them; with them off the benchmark times the decoding alone. The time is
// the process's CPU time, the writer's included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_system.h"
#include "tools/monitor_simulator.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/testing/null_monitor_sink.h"

namespace {

void Decode(benchmark::State& state, bool console_lines = true) {
    // Ten minutes of frames with a cuff measurement in them.
    monitorsim::Bytes stream = monitorsim::Recording(600, 2);
    MonitorCuff.bangs_path.clear();  // no Bangs.txt
    NullMonitorSink sink;
    platform::SerialPort no_port;
    MonitorRecord records[64];
    SetMonitorConsoleLines(console_lines);
    for (auto _ : state) {
        std::FILE* f = ::fmemopen(stream.data(), stream.size(), "rb");
        StreamFrameSource source(f);
        int count = 0;
        {
            MonitorConsole lines;
            while (ReadMonitorFrame(source, &no_port, records, &count) == 0)
                for (int i = 0; i < count; ++i)
                    if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sink);
        }
        std::fclose(f);
    }
    SetMonitorConsoleLines(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    // 115200 baud with 8N1 carries 11520 bytes a second.
    state.counters["times_line_rate"] = benchmark::Counter(
        static_cast<double>(stream.size()) / 11520.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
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

}  // namespace

BENCHMARK_MAIN();
