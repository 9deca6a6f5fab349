// Translation of a generated protocol of 10,000 lines, next to the build of
// the same output by r.sh; and the shapes whose cost must grow with their
// size, not with its square: used declarations, many blocks, many "то".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/testing/temp_folder.h"
#include "protocol-library/testing/test_host.h"
#include "translator/control_flow.h"
#include "translator/testing/message_hook.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace {

constexpr int kLines = 10000;

// Declarations, then periodic blocks of conditions, loops and assignments,
// and the entry block; exactly kLines lines.
std::string GenerateProtocol() {
    std::string text = "// Нагрузочный протокол\n";
    int lines = 1;
    auto add = [&](const std::string& line) {
        text += line + "\n";
        ++lines;
    };
    for (int i = 0; i < 20; ++i) {
        add("переменные доза_" + std::to_string(i) + " = " + std::to_string(i) + ".5, шаг_" + std::to_string(i) +
            ", ряд_" + std::to_string(i) + " [ 4 ] = { 1 , 2 , 3 , 4 } // дозы");
    }
    add("строки текст = \"Протокол\"");
    const std::string body[] = {
        "если чсс > 120 и доза_@ < 5 то",
        "  доза_@ = доза_@ + 0.5 * шаг_@",
        "иначе если спо2 < 90 или темп > 38 то",
        "  если шаг_@ > 3 то шаг_@ = 1 иначе шаг_@ = 0 конец_если",
        "  ряд_@ [ шаг_@ ] = ряд_@ [ 0 ] + ПрошлоМинут",
        "иначе",
        "  шаг_@ = выбор(\"Шаг?\", \"малый\", 1, \"большой\", 2)",
        "конец_если",
        "пока ( ад < 60 )",
        "  доза_@ = ввод(\"Доза\", 0, 10) // ждём давления",
        "конец_пока",
        "повторять_в_течение ( 1 мин 30 сек )",
        "  шаг_@ = шаг_@ + 1",
        "конец_повтора",
    };
    const int body_lines = static_cast<int>(std::size(body));
    for (int block = 0; lines + 2 + body_lines + 4 <= kLines; ++block) {
        const std::string n = std::to_string(block % 20);
        add("блок блок_" + std::to_string(block) + " ( интервал = " + std::to_string(block % 50 + 1) + " сек )");
        for (int repeat = 0; repeat < 7 && lines + body_lines + 5 <= kLines; ++repeat) {
            for (std::string line : body) {
                for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, n);
                add(line);
            }
        }
        add("конец_блока");
    }
    add("блок вход");
    while (lines < kLines - 1) add("доза_0 = доза_0 + 1");
    add("конец_блока");
    return text;
}

struct Workspace {
    platform::test::TempFolder temp{"translate-bench"};
    std::string folder = temp.Path();
    std::string source = folder + "/protocol.txt";
    std::string output = folder + "/out/lib.cpp";

    Workspace() {
        platform::SetNumericLocaleC();
        std::filesystem::create_directories(folder + "/out");
        temp.UseAsDataRoot("root");
        temp.Enter();
        std::ofstream(source, std::ios::binary) << GenerateProtocol();
        translator::SetMessageHookForTests([](const std::string&) {});
    }
};

void BM_Translate10000Lines(benchmark::State& state) {
    Workspace work;
    const std::string text = GenerateProtocol();
    state.counters["source_lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    for (auto _ : state) {
        if (translator::TranslateProtocol(work.source, work.output) != 0) {
            state.SkipWithError("the generated protocol does not translate");
            return;
        }
    }
}
BENCHMARK(BM_Translate10000Lines)->Unit(benchmark::kMillisecond);

// 20,000 declaration lines: each declaration is looked at once, so the cost
// grows with the number of lines, not with its square.
void BM_Translate20000DeclarationLines(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "переменные а" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "блок вход\nконец_блока\n";
    translator::SetMessageHookForTests([](const std::string&) {});
    std::string code, header;
    for (auto _ : state) {
        if (translator::TranslateProtocolText(text, code, header) != 0) {
            state.SkipWithError("the declarations do not translate");
            return;
        }
    }
    state.counters["source_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Translate20000DeclarationLines)->Unit(benchmark::kMillisecond);

// The longest line the line buffer takes (4999 characters), full of dose
// units written as three words, each merged into one word without moving
// the rest of the line.
void BM_TranslateLongestLineOfUnitMerges(benchmark::State& state) {
    std::string line = "x";
    while (line.size() + 13 <= 4999) line += " 5 мг / час ,";
    const std::string text = "блок вход\n" + line + "\nконец_блока\n";
    translator::SetMessageHookForTests([](const std::string&) {});
    std::string code, header;
    for (auto _ : state) {
        if (translator::TranslateProtocolText(text, code, header) != 0) {
            state.SkipWithError("the line does not translate");
            return;
        }
    }
    state.counters["source_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TranslateLongestLineOfUnitMerges)->Unit(benchmark::kMillisecond);

void TranslateOrSkip(benchmark::State& state, const std::string& text, const char* problem) {
    translator::SetMessageHookForTests([](const std::string&) {});
    std::string code, header;
    for (auto _ : state) {
        if (translator::TranslateProtocolText(text, code, header) != 0) {
            state.SkipWithError(problem);
            return;
        }
    }
    state.counters["source_bytes"] = static_cast<double>(text.size());
}

// N declarations, and N/10 conditions in the entry block that use them:
// every name of those lines is looked up among the declared ones.
void BM_TranslateUsedDeclarations(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i) text += "переменные а" + std::to_string(i) + " = 1\n";
    text += "блок вход\n";
    for (int i = 0; i < n / 10; ++i) {
        const std::string a = std::to_string(i * 7 % n), b = std::to_string((i * 13 + 5) % n);
        text += "если а" + a + " > а" + b + " то а" + a + " = а" + b + " конец_если\n";
    }
    text += "конец_блока\n";
    TranslateOrSkip(state, text, "the declarations do not translate");
}
BENCHMARK(BM_TranslateUsedDeclarations)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// N periodic blocks: every block name is checked against the ones before.
void BM_TranslateBlocks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i) text += "блок б" + std::to_string(i) + " ( интервал = 1 сек )\nконец_блока\n";
    text += "блок вход\nконец_блока\n";
    TranslateOrSkip(state, text, "the blocks do not translate");
}
BENCHMARK(BM_TranslateBlocks)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One если statement of N "то" words, each followed by a word, the last
// one by an assignment, closed by конец_если on the same line. A text line
// holds only about 1,600 such words, so the statement's handler gets the
// words directly.
void BM_TranslateIfWithManyThens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> words = {"если", "x", ">", "1"};
    for (int i = 0; i < n; ++i) {
        words.push_back("то");
        words.push_back("y");
    }
    words.push_back("=");
    words.push_back("1");
    words.push_back("конец_если");
    translator::SetMessageHookForTests([](const std::string&) {});
    for (auto _ : state) {
        translator::Work.Words = words;
        translator::Work.OpenIfCount = 0;
        translator::Work.NextIndentLevel = 0;
        if (translator::TranslateIf() != 0) {
            state.SkipWithError("the statement does not translate");
            return;
        }
        benchmark::DoNotOptimize(translator::Work.LineBuffer);
    }
    state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_TranslateIfWithManyThens)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_BuildTranslatedOutputWithRsh(benchmark::State& state) {
    Workspace work;
    const std::string brevix = nuvor::PrepareBrevixFolder(work.folder);
    if (translator::TranslateProtocol(work.source, work.output) != 0) {
        state.SkipWithError("the generated protocol does not translate");
        return;
    }
    std::filesystem::copy_file(work.output, brevix + "/lib.cpp");
    for (auto _ : state) {
        if (nuvor::RunBrevixScript(brevix) != "SUCCESS") {
            state.SkipWithError("r.sh did not build the translated protocol");
            return;
        }
    }
}
BENCHMARK(BM_BuildTranslatedOutputWithRsh)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
