// Decoding a long recorded stream as the link does with replay: every frame
// read and every good record dispatched to a sink that does nothing. The
// link's console lines go to a file, as a redirection would take them, or
// nowhere.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_system.h"
#include "tools/monitor_simulator.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/testing/null_monitor_sink.h"

namespace {

void Decode(benchmark::State& state) {
    // Ten minutes of frames with a cuff measurement in them.
    monitorsim::Bytes stream = monitorsim::Recording(600, 2);
    MonitorCuff.bangs_path.clear();  // no Bangs.txt
    NullMonitorSink sink;
    platform::SerialPort no_port;
    MonitorRecord records[64];
    for (auto _ : state) {
        std::FILE* f = ::fmemopen(stream.data(), stream.size(), "rb");
        StreamFrameSource source(f);
        int count = 0;
        while (ReadMonitorFrame(source, &no_port, records, &count) == 0)
            for (int i = 0; i < count; ++i)
                if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sink);
        std::fclose(f);
    }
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
BENCHMARK(DecodeWithConsoleToFile)->Unit(benchmark::kMillisecond);

void DecodeWithConsoleToDevNull(benchmark::State& state) {
    platform::test::SilencedStdout quiet;
    Decode(state);
}
BENCHMARK(DecodeWithConsoleToDevNull)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
