// The whole road for protocols made of declarations, blocks, conditions,
// loops and assignments: translated here, built by r.sh into a protocol
// library, loaded by the test host and run.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "protocol-library/testing/test_host.h"
#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"

namespace translator::testing {
namespace {

// Milliseconds given to WaitEntry before an entry block counts as hung. RunEntry and the
// vital-value test both use it, and the duration test also checks that its whole run stays below
// it.
constexpr int kEntryTimeoutMs = 20000;

// Each test must call TranslateBuildAndLoad first, because RunEntry, NumberEntries, SetAnswer and
// SetVital all act on the library that it loads into host_.
class EndToEndTest : public TranslateTest {
protected:
    // Translates `source`, builds it in ./Brevix as the translator does
    // (the header is already there) and loads it into the host.
    void TranslateBuildAndLoad(const std::string& source) {
        // The folder is prepared inside the fixture's own dir_, so each test builds apart from the
        // others. Its path is kept for the copy, the script and the load below.
        brevix_ = nuvor::PrepareBrevixFolder(dir_.string());
        // A nonzero result from Translate stops the helper here and reports the translator's first
        // message as the reason.
        ASSERT_EQ(Translate(source), 0) << (messages_.empty() ? "" : messages_.front());
        // The translated output is copied under the fixed name lib.cpp. std::filesystem::copy_file
        // throws if that file already exists, so this helper runs once per test.
        std::filesystem::copy_file(output_path_, std::filesystem::path(brevix_) / "lib.cpp");
        std::string report;
        // On failure both the build report and the generated code are printed, so a compile error
        // can be traced back to the translated line.
        ASSERT_EQ(nuvor::RunBrevixScript(brevix_, &report), "SUCCESS") << report << "\n" << Code();
        ASSERT_TRUE(host_.Load(brevix_ + "/rez/libNuvor.so")) << host_.LoadError();
        host_.HandOver();
    }

    // Because ASSERT_TRUE sits inside a helper, a timeout returns only from RunEntry. The calling
    // test goes on and reports its own expectations after it.
    void RunEntry() {
        host_.StartEntry();
        ASSERT_TRUE(host_.WaitEntry(kEntryTimeoutMs)) << "vkhod did not return";
    }

    // The number-entry calls (service 2): their texts and their limits.
    std::vector<std::pair<std::string, std::vector<double>>> NumberEntries() const {
        std::vector<std::pair<std::string, std::vector<double>>> entries;
        // Keeps the host's recorded call order. Only service 2 calls are taken, and at(0) throws
        // for such a call that carries no text.
        for (const nuvor::HostCall& call : host_.Calls()) {
            if (call.service == 2) entries.emplace_back(call.texts.at(0), call.numbers);
        }
        return entries;
    }

    // Set by TranslateBuildAndLoad; empty until then.
    std::string brevix_;
    nuvor::TestHost host_;
};

using Entry = std::pair<std::string, std::vector<double>>;
using Entries = std::vector<Entry>;

TEST_F(EndToEndTest, EntryBlockOnly) {
    TranslateBuildAndLoad("//Проверка входа\n"
                          "блок вход\n"
                          "Output(\"Привет\"); // строка C++ как есть\n"
                          "конец_блока\n");
    // The comment on the source's first line becomes the algorithm name.
    EXPECT_EQ(host_.AlgName(), "Проверка входа");
    RunEntry();
    // The Output line reaches the host unchanged, and the expected lines end with 'Все блоки
    // завершили работу' once the block returns.
    EXPECT_EQ(host_.Lines(), (std::vector<std::string>{"Привет", "Все блоки завершили работу"}));
}

TEST_F(EndToEndTest, DeclarationsWithInitialisersAndArrays) {
    TranslateBuildAndLoad("// Объявления\n"
                          "переменные доза = 2.5, м [ 3 ] = { 1 , 2 , 3 }\n"
                          "переменные н, пустой [ 2 ]\n"
                          "строки текст = \"Доза\"\n"
                          "блок вход\n"
                          "н = ввод(\"Доза\", доза, м [ 2 ])\n"
                          "н = ввод(\"Сумма\", м [ 0 ] + м [ 1 ], н)\n"
                          "доза = 7\n"
                          "м [ 2 ] = 9\n"
                          "конец_блока\n");
    RunEntry();
    // The entry block sets the initial values again on every start.
    RunEntry();
    // Worked example: доза is 2.5 and м [ 2 ] is 3, giving {2.5, 3}. The expected 2.5 for н in the
    // next call shows that this call's answer was 2.5.
    const Entry first{"Доза", {2.5, 3}};
    // Worked example: м [ 0 ] + м [ 1 ] = 1 + 2 = 3, and н holds the 2.5 answered above. Both runs
    // expect the same pairs, so the 7 and the 9 assigned at the block's end do not reach the
    // second run.
    const Entry second{"Сумма", {3, 2.5}};
    EXPECT_EQ(NumberEntries(), (Entries{first, second, first, second}));
}

TEST_F(EndToEndTest, IfElseIfElse) {
    TranslateBuildAndLoad("//Ветвления\n"
                          "переменные х, р, н = 0\n"
                          "блок вход\n"
                          "пока ( н < 3 )\n"
                          "  х = ввод(\"Значение\", 0, 300)\n"
                          "  если х > 120 то\n"
                          "    р = ввод(\"Быстро\", х, 0)\n"
                          "  иначе если х < 50 то\n"
                          "    р = ввод(\"Медленно\", х, 0)\n"
                          "  иначе\n"
                          "    р = ввод(\"Норма\", х, 0)\n"
                          "  конец_если\n"
                          "  если х == 72 и р == 72 то р = 1 иначе р = 0 конец_если\n"
                          "  н = н + 1\n"
                          "конец_пока\n"
                          "р = ввод(\"Итог\", р, н)\n"
                          "конец_блока\n");
    // Fed in order to the three 'Значение' prompts. 130 is above 120, 40 is below 50, and 72 falls
    // in neither range, so each branch is taken once.
    std::vector<double> values{130, 40, 72};
    size_t next = 0;
    // Only service 2 calls get an answer. 'Значение' returns the next scripted value (at throws
    // past the third), and every other entry returns its first number, so р takes the value of х.
    host_.SetAnswer([&](const nuvor::HostCall& call) {
        if (call.service != 2) return 0.0;
        if (call.texts.at(0) == "Значение") return values.at(next++);
        return call.numbers.at(0);
    });
    RunEntry();
    // Worked example: on the last pass х is 72 and р echoes 72, so р becomes 1. After three passes
    // н is 3, which gives {1, 3} for 'Итог'.
    EXPECT_EQ(NumberEntries(), (Entries{{"Значение", {0, 300}}, {"Быстро", {130, 0}},
                                  {"Значение", {0, 300}}, {"Медленно", {40, 0}},
                                  {"Значение", {0, 300}}, {"Норма", {72, 0}},
                                  {"Итог", {1, 3}}}));
}

TEST_F(EndToEndTest, WhileOverAVitalValueThatTheHostChanges) {
    TranslateBuildAndLoad("//Ожидание сатурации\n"
                          "переменные н = 0\n"
                          "блок вход\n"
                          "пока спо2 < 90\n"
                          "  н = н + 1\n"
                          "конец_пока\n"
                          "н = ввод(\"Сатурация\", спо2, н)\n"
                          "конец_блока\n");
    // With vital 10 at 85 the loop condition 'спо2 < 90' stays true. StartEntry is used here
    // because RunEntry would wait until the timeout.
    host_.SetVital(10, 85);
    host_.StartEntry();
    // The sleep gives the started block time to spin, and no entry call may appear while the loop
    // keeps running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(NumberEntries().empty()) << "the loop ended while SpO2 was 85";
    // Raising the value to 95 ends the loop. The single entry then reports 95 and the pass count,
    // which must be positive because the body ran during the sleep.
    host_.SetVital(10, 95);
    ASSERT_TRUE(host_.WaitEntry(kEntryTimeoutMs)) << "vkhod did not return";
    const Entries entries = NumberEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Сатурация");
    EXPECT_EQ(entries[0].second.at(0), 95);
    EXPECT_GT(entries[0].second.at(1), 0) << "the loop body never ran";
}

TEST_F(EndToEndTest, RepeatForADuration) {
    TranslateBuildAndLoad("//Повтор\n"
                          "переменные н = 0\n"
                          "блок вход\n"
                          "повторять_в_течение ( 2 сек )\n"
                          "  н = н + 1\n"
                          "конец_повтора\n"
                          "н = ввод(\"Проходы\", н, 0)\n"
                          "конец_блока\n");
    // Read as whole seconds before the run, so the check below uses the same clock the loop counts
    // on.
    const std::time_t wall_start = std::time(nullptr);
    const auto start = std::chrono::steady_clock::now();
    RunEntry();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The loop counts whole seconds of the wall clock and ends once 2 have
    // ticked over since it began. Measured on that clock: a machine whose
    // wall clock is set forward meanwhile ends the loop early in real time.
    EXPECT_GE(std::time(nullptr) - wall_start, 2);
    // The steady clock bound catches a loop that never ends; the wall clock check above cannot.
    EXPECT_LT(elapsed, std::chrono::milliseconds(kEntryTimeoutMs));
    const Entries entries = NumberEntries();
    ASSERT_EQ(entries.size(), 1u);
    // At least one pass of the body must have run before the two seconds ran out.
    EXPECT_GT(entries[0].second.at(0), 0);
}

TEST_F(EndToEndTest, AssignmentsAnsweredByTheHost) {
    TranslateBuildAndLoad("//Ответы\n"
                          "переменные доза, путь\n"
                          "блок вход\n"
                          "доза = ввод(\"Доза?\", 0, 10)\n"
                          "путь = выбор(\"Путь?\", \"в/в\", 1, \"в/м\", 2)\n"
                          "доза = ввод(\"Проверка\", доза * 2 + неопределено - неопределено, путь + истина)\n"
                          "конец_блока\n");
    // 'Доза?' is answered with 3.5 and every service 3 choice with 2.0; all other calls get 0.
    host_.SetAnswer([](const nuvor::HostCall& call) {
        if (call.service == 2 && call.texts.at(0) == "Доза?") return 3.5;
        if (call.service == 3) return 2.0;
        return 0.0;
    });
    RunEntry();
    std::vector<nuvor::HostCall> choices;
    for (const nuvor::HostCall& call : host_.Calls()) {
        if (call.service == 3) choices.push_back(call);
    }
    ASSERT_EQ(choices.size(), 1u);
    ASSERT_GE(choices[0].texts.size(), 3u);
    EXPECT_EQ(choices[0].texts[0], "Путь?");
    EXPECT_EQ(choices[0].texts[1], "в/в");
    EXPECT_EQ(choices[0].texts[2], "в/м");
    ASSERT_GE(choices[0].numbers.size(), 2u);
    EXPECT_EQ(choices[0].numbers[0], 1);
    EXPECT_EQ(choices[0].numbers[1], 2);
    // Worked example: доза * 2 = 7, and adding then taking away неопределено leaves 7. путь +
    // истина = 2 + 1 = 3, which gives {7, 3}.
    EXPECT_EQ(NumberEntries(), (Entries{{"Доза?", {0, 10}}, {"Проверка", {7, 3}}}));
}

}  // namespace
}  // namespace translator::testing
