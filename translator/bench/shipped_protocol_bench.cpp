// The time of translating the shipped protocol next to the time of building
// the translated code with r.sh, as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "protocol-library/testing/test_host.h"
#include "translator/testing/message_hook.h"
#include "translator/translate_protocol.h"

namespace {

namespace fs = std::filesystem;

// The source directory macro is joined to the path by literal concatenation, so it must expand to
// a string literal.
const char kShippedProtocol[] = KAVREL_SOURCE_DIR "/protocol-library/protocols/rdsv.txt";

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_TranslateAndBuildShippedProtocol(benchmark::State& state) {
    platform::test::TempFolder folder("shipped-bench");
    const fs::path work = folder.Path();
    // out must exist before the translation writes out/lib.cpp.
    fs::create_directories(work / "root");
    fs::create_directories(work / "out");
    folder.UseAsDataRoot("root");
    folder.Enter();
    const std::string brevix = nuvor::PrepareBrevixFolder(work.string());
    // Translator messages are dropped while timing; the hook is cleared again after the loop.
    translator::SetMessageHookForTests([](const std::string&) {});
    double translate_s = 0, build_s = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int translated = translator::TranslateProtocol(kShippedProtocol, (work / "out" / "lib.cpp").string());
        const auto translated_at = std::chrono::steady_clock::now();
        // From the second run on lib.cpp is already in the folder, so it must be overwritten.
        fs::copy_file(work / "out" / "lib.cpp", fs::path(brevix) / "lib.cpp", fs::copy_options::overwrite_existing);
        const std::string verdict = nuvor::RunBrevixScript(brevix);
        const auto built_at = std::chrono::steady_clock::now();
        // A failed translation or build ends the runs before its times are added.
        if (translated != 0 || verdict != "SUCCESS") {
            state.SkipWithError("the shipped protocol did not translate or build");
            break;
        }
        translate_s += Seconds(translated_at - start);
        build_s += Seconds(built_at - translated_at);
    }
    translator::SetMessageHookForTests({});
    const double runs = static_cast<double>(state.iterations());
    // With 3 runs summing 0.12 s of translation and 6 s of build, translate_ms is 40, build_ms
    // 2000 and build_per_translate 50.
    state.counters["translate_ms"] = 1000 * translate_s / runs;
    state.counters["build_ms"] = 1000 * build_s / runs;
    // With no translation time summed the ratio is 0, not a division by zero.
    state.counters["build_per_translate"] = translate_s > 0 ? build_s / translate_s : 0;
}
// Three fixed iterations, each one a full translation and build.
BENCHMARK(BM_TranslateAndBuildShippedProtocol)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
