// LogMessage's cost on an empty log file and on one that is full (10000
// lines), which is cut back once in a thousand lines.
#include <benchmark/benchmark.h>

#include <string>

#include "logwindow/log_threads.h"
#include "platform/files.h"
#include "platform/testing/temp_folder.h"

namespace {

void FillLog(const std::string& path, int lines) {
    FILE* f = platform::OpenFile(path, "wb");
    for (int i = 0; i < lines; ++i) std::fprintf(f, "[01.02.2024 10:11:12] diagnostic line number %d\n", i);
    std::fclose(f);
}

// The work thread keeps taking the messages, so the ring never fills.
void Run(benchmark::State& state, int startLines) {
    platform::test::TempFolder folder("logwindow-bench");
    const std::string root = folder.UseAsDataRoot();
    platform::MakeFolders(root + "Logs");
    std::string path = root + "Logs/LogFile2.log";
    FillLog(path, startLines);
    StartLogThreads();
    for (auto _ : state) {
        if (startLines == 0) {
            state.PauseTiming();
            FillLog(path, 0);  // the file stays empty but for the message
            state.ResumeTiming();
        }
        LogMessage("[01.02.2024 10:11:12] Строка #12: <translated message>");
    }
    StopLogThreads();
}

void BM_LogMessageEmptyFile(benchmark::State& state) { Run(state, 0); }
void BM_LogMessageFullFile(benchmark::State& state) { Run(state, 10000); }

}  // namespace

BENCHMARK(BM_LogMessageEmptyFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogMessageFullFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
