// Protocols that use the run-time statements, translated, built by r.sh and
// run by the test host on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "protocol-library/testing/test_host.h"
#include "translator/tests/translate_fixture.h"

namespace translator::testing {
namespace {

using Texts = std::vector<std::string>;
using Numbers = std::vector<double>;

class StatementsEndToEnd : public TranslateTest {
protected:
    // If the entry block was started, stop is raised and the virtual clock advanced a second at a
    // time, for at most 200 steps, so that sleeping blocks wake, see the stop and return before
    // the library is unloaded.
    void TearDown() override {
        if (host_ && started_) {
            host_->SetStop(1);
            for (int i = 0; i < 200 && !host_->WaitEntry(10); ++i) clock_.Advance(1000, 0);
        }
        host_.reset();
        TranslateTest::TearDown();
    }

    // Translates `source`, builds it in the Brevix folder of the working
    // folder as the translator application does and loads the library.
    void BuildAndLoad(const std::string& source) {
        // The translated code is copied into the Brevix folder as lib.cpp, and the script there
        // builds it. On failure, the assertion prints the script's report and the generated code.
        const std::string brevix = nuvor::PrepareBrevixFolder(dir_.string());
        ASSERT_EQ(Translate(source), 0) << (messages_.empty() ? "" : messages_[0]);
        std::filesystem::copy_file(output_path_, dir_ / "Brevix" / "lib.cpp",
                                   std::filesystem::copy_options::overwrite_existing);
        std::string report;
        ASSERT_EQ(nuvor::RunBrevixScript(brevix, &report), "SUCCESS") << report << Code();
        host_ = std::make_unique<nuvor::TestHost>();
        // The built library is loaded from rez and given the virtual clock, so the protocol's
        // sleeps and periods wait on clock_ and not on real time.
        ASSERT_TRUE(host_->Load(brevix + "/rez/libNuvor.so")) << host_->LoadError();
        host_->UseClock(&clock_);
    }

    // Services listed in omit are left out of the hand-over, which lets a test run the protocol
    // without them. started_ tells TearDown that the entry block must be stopped.
    void Run(const std::set<int>& omit = {}) {
        host_->HandOver(omit);
        host_->StartEntry();
        started_ = true;
    }

    bool WaitFor(const std::function<bool()>& done) {
        // The deadline is real time, so a condition that never comes fails the test after 10 s
        // instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host_->WaitForLines(1u << 30, 5);
        }
        return true;
    }

    // Advances the clock a second at a time until the entry block returns.
    bool RunToTheEnd(int max_seconds = 100) {
        // Each step first gives the entry block a short real wait and only then advances the clock
        // by a second. The final zero wait reports whether the entry block has returned.
        for (int i = 0; i < max_seconds && !host_->WaitEntry(10); ++i) clock_.Advance(1000, 0);
        return host_->WaitEntry(0);
    }

    // Keeps the recorded calls of one service in the order they were made.
    std::vector<nuvor::HostCall> CallsOf(int service) const {
        std::vector<nuvor::HostCall> calls;
        for (const nuvor::HostCall& call : host_->Calls())
            if (call.service == service) calls.push_back(call);
        return calls;
    }

    platform::VirtualClock clock_;
    std::unique_ptr<nuvor::TestHost> host_;
    bool started_ = false;
};

TEST_F(StatementsEndToEnd, OutputDoctorCallsSleepsActivationWaitsAndExit) {
    BuildAndLoad(
        "//Проверка операторов\n"
        "блок вход\n"
        "  вывод(\"Начало\")\n"
        "  вызов_врача(\"Врач\", 1 мин)\n"
        "  спать(10 сек)\n"
        "  вывод(\"После сна\")\n"
        "  активировать_блок(раз, 1 ч, 30 сек)\n"
        "конец_блока\n"
        "блок раз ( период )\n"
        "  вывод(\"Блок\")\n"
        "  спать_до_ок(\"Ждём\", 5 мин)\n"
        "  вызов_врача(\"Конец\")\n"
        "  выход\n"
        "  вывод(\"Не видно\")\n"
        "конец_блока\n");
    EXPECT_EQ(host_->AlgName(), "Проверка операторов");
    Run();
    // Calls under service 4 carry the doctor-call texts, as the checks at the end show.
    ASSERT_TRUE(WaitFor([&] { return CallsOf(4).size() == 1; }));
    // The clock is advanced only once the entry block sleeps on it; an earlier advance could pass
    // before the sleep starts and be lost.
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    // 9 of the 10 seconds pass with only the first line out; the last second lets the sleep end.
    clock_.Advance(9000);
    EXPECT_EQ(host_->Lines(), Texts{"Начало"}) << "the entry block sleeps 10 s";
    clock_.Advance(1000, 0);
    // The three lines are "Начало", "После сна" and the activation line; the block then sleeps its
    // 30 s delay before its first run.
    ASSERT_TRUE(WaitFor([&] { return host_->Lines().size() == 3; }));
    ASSERT_TRUE(clock_.WaitForSleepers(2));
    clock_.Advance(29000);
    EXPECT_EQ(host_->Lines().size(), 3u) << "the block waits 30 s before its first run";
    ASSERT_TRUE(RunToTheEnd());
    // выход stops the block, so "Не видно" never appears; the closing line follows once every
    // block has ended.
    EXPECT_EQ(host_->Lines(), (Texts{"Начало", "После сна", "Активирован блок 'раз'", "Блок",
                                     "Остановлен блок 'раз'", "Все блоки завершили работу"}));
    const auto doctor = CallsOf(4);
    ASSERT_EQ(doctor.size(), 3u);
    EXPECT_EQ(doctor[0].texts, (Texts{"Врач", "Вызов врача!!!"}));
    // The doctor-call times arrive in seconds: 1 мин as 60, 5 мин as 300, and a call without a
    // time as -1.
    EXPECT_EQ(doctor[0].numbers, Numbers{60});
    EXPECT_EQ(doctor[1].texts, (Texts{"Ждём", "Ожидание врача из блока 'раз'!!!"}));
    EXPECT_EQ(doctor[1].numbers, Numbers{300});
    EXPECT_EQ(doctor[2].texts, (Texts{"Конец", "Вызов врача из блока 'раз'!!!"}));
    EXPECT_EQ(doctor[2].numbers, Numbers{-1});
}

TEST_F(StatementsEndToEnd, StopAlgorithmFromABlockEndsEveryBlock) {
    BuildAndLoad(
        "//Остановка из блока\n"
        "переменные н = 0\n"
        "блок вход\n"
        "  активировать_блок(ждущий, 1 мин)\n"
        "  активировать_блок(считающий, 10 сек)\n"
        "конец_блока\n"
        "блок ждущий ( период )\n"
        "  вывод(\"Ждущий\")\n"
        "конец_блока\n"
        "блок считающий ( период )\n"
        "  н = н + 1\n"
        "  если н == 3 то\n"
        "    остановить_алгоритм\n"
        "  конец_если\n"
        "конец_блока\n");
    Run();
    // The counting block stops the algorithm on its third run, which ends every block, including
    // the one still waiting out its first minute.
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(host_->Stop(), 1);
    const Texts lines = host_->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ждущий"), 1) << "stopped within its first minute";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Остановлен блок 'считающий'"), lines.end());
    EXPECT_EQ(lines.back(), "Все блоки завершили работу");
    // The stop has to land between 20 s and 30 s of virtual time.
    EXPECT_GE(clock_.NowMs(), 20000);
    EXPECT_LT(clock_.NowMs(), 30000);
}

TEST_F(StatementsEndToEnd, StopAlgorithmInTheEntryBlock) {
    BuildAndLoad("//Остановка из входа\nблок вход\n  остановить_алгоритм\n  вывод(\"Не видно\")\nконец_блока\n");
    Run();
    // Nothing here sleeps, so a real wait is enough. The stop prints its shutdown line and the
    // output after it is never reached.
    ASSERT_TRUE(host_->WaitEntry(10000));
    EXPECT_EQ(host_->Lines(), Texts{"Завершение работы всех блоков"});
    EXPECT_EQ(host_->Stop(), 1);
}

TEST_F(StatementsEndToEnd, SetIntervalWaitsForTheValueAndDiuresisDoesNothing) {
    BuildAndLoad(
        "//Интервалы\n"
        "блок вход\n"
        "  установить_диурез(1 ч)\n"
        "  установить_интервал(диурез, 1 ч)\n"
        "  установить_интервал(чсс, 1 мин)\n"
        "  вывод(\"Есть пульс\")\n"
        "конец_блока\n");
    Run();
    // Both interval statements raise their need flags, and the block then waits until the value is
    // supplied.
    ASSERT_TRUE(WaitFor([&] { return host_->NeedFlag(1) == 1; }));
    EXPECT_EQ(host_->NeedFlag(5), 1);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    // Ten seconds of clock pass without a line, because the value is still missing.
    clock_.Advance(10000);
    EXPECT_TRUE(host_->Lines().empty());
    // Supplying the value lets the waiting statement return and the block print its line.
    host_->SetVital(6, 72);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(host_->Lines(), (Texts{"Есть пульс", "Все блоки завершили работу"}));
}

// Every infusion statement with its confirmation text, pump, drug, dose,
// unit and times; the results of ввести/вводить are reported back.
const char kInfusions[] =
    "//Введения\n"
    "переменные р1 = 5, р2 = 5, доза = 2.5\n"
    "блок вход\n"
    "  задать_текст(\"Ввести \" + строка(доза) + \" мг\")\n"
    "  ввести_быстро(1, фуросемид, доза мг, в/в)\n"
    "  ввести_быстро(\"Сразу\", 2, морфин, 0.5 г, в/м)\n"
    "  р1 = ввести(3, нитро, 2 мл/час, 1 ч)\n"
    "  р2 = вводить(\"Ступени\", 1, добутамин, 5 мг/кгчас, 1 ч, 2 г/кгчас, 30 мин)\n"
    "  изменить_скорость(1, добутамин, 3 мл/кгчас)\n"
    "  закончить_введение(1 + 1)\n"
    "  вызов_врача(\"Итог \" + строка(р1) + \" \" + строка(р2))\n"
    "конец_блока\n";

TEST_F(StatementsEndToEnd, InfusionsReachTheHostsServices) {
    BuildAndLoad(kInfusions);
    Run();
    ASSERT_TRUE(RunToTheEnd());
    const auto quick = CallsOf(13);
    ASSERT_EQ(quick.size(), 2u);
    // The first order has no text of its own and takes the text set by задать_текст, with доза
    // already turned into "2.5". The later ввести shows an empty text.
    EXPECT_EQ(quick[0].texts, (Texts{"Ввести 2.5 мг", "фуросемид"}));
    EXPECT_EQ(quick[0].numbers, (Numbers{1, 0, 2.5, 101, 1001}));
    EXPECT_EQ(quick[1].texts, (Texts{"Сразу", "морфин"}));
    // 0.5 г arrives as 500.
    EXPECT_EQ(quick[1].numbers, (Numbers{2, 1, 500, 102, 1001}));
    const auto infusions = CallsOf(14);
    ASSERT_EQ(infusions.size(), 2u);
    EXPECT_EQ(infusions[0].texts, (Texts{"", "нитро"}));
    EXPECT_EQ(infusions[0].numbers,
              (Numbers{0, 3, 5, 2, 1002, 3600, 0, 1001, 0, 0, 1001, 0, 0, 1001, 0, 0, 1001, 0}));
    EXPECT_EQ(infusions[1].texts, (Texts{"Ступени", "добутамин"}));
    EXPECT_EQ(infusions[1].numbers,
              (Numbers{1, 1, 2, 5, 1001, 3600, 2000, 1001, 1800, 0, 1001, 0, 0, 1001, 0, 0, 1001, 0}));
    const auto velocity = CallsOf(15);
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_EQ(velocity[0].texts, Texts{"добутамин"});
    // изменить_скорость reaches service 15 once.
    EXPECT_EQ(velocity[0].numbers, (Numbers{1, 2, 3, 1002}));
    const auto stops = CallsOf(17);
    ASSERT_EQ(stops.size(), 1u);
    // The argument of закончить_введение is evaluated, so 1 + 1 arrives as 2.
    EXPECT_EQ(stops[0].numbers, Numbers{2});
    ASSERT_EQ(CallsOf(4).size(), 1u);
    // "Итог 0 0" shows that ввести and вводить returned 0 when their services answered.
    EXPECT_EQ(CallsOf(4)[0].texts[0], "Итог 0 0");
}

TEST_F(StatementsEndToEnd, InfusionsWithoutTheServicesGiveMinusOne) {
    BuildAndLoad(kInfusions);
    // Leaving out services 13, 14, 15 and 17 means no call reaches them, and both results become
    // -1.
    Run({13, 14, 15, 17});
    ASSERT_TRUE(RunToTheEnd());
    for (int service : {13, 14, 15, 17}) EXPECT_TRUE(CallsOf(service).empty()) << service;
    ASSERT_EQ(CallsOf(4).size(), 1u);
    EXPECT_EQ(CallsOf(4)[0].texts[0], "Итог -1 -1");
}

// The host hands over no multiple-choice service: the choice asks nothing
// and leaves the values as they were.
TEST_F(StatementsEndToEnd, MultipleChoiceBuildsAndRunsWithoutItsService) {
    BuildAndLoad(
        "//Мультивыбор\n"
        "переменные а = 1, б = 2\n"
        "блок вход\n"
        "  мультивыбор(\"Выбор\", \"А\", а, \"Б\", б)\n"
        "  вызов_врача(\"Выбрано \" + строка(а) + \" \" + строка(б))\n"
        "конец_блока\n");
    Run();
    ASSERT_TRUE(RunToTheEnd());
    ASSERT_EQ(CallsOf(4).size(), 1u);
    EXPECT_EQ(CallsOf(4)[0].texts[0], "Выбрано 1 2");
    // With no service handed over, the choice makes no call, and а and б keep 1 and 2.
    EXPECT_EQ(CallsOf(2).size() + CallsOf(3).size(), 0u);
}

// Loops with empty bodies, in the entry block and in a periodic block, end
// on the staff's stop: every pass of a loop passes a stop check.
TEST_F(StatementsEndToEnd, EmptyLoopsEndOnTheStop) {
    BuildAndLoad(
        "//Пустые циклы\n"
        "блок вход\n"
        "  активировать_блок(ждёт, 1 мин)\n"
        "  активировать_блок(повтор, 1 мин)\n"
        "  пока 1 == 1\n"
        "  конец_пока\n"
        "конец_блока\n"
        "блок ждёт ( период )\n"
        "  пока спо2 < 0\n"
        "  конец_пока\n"
        "  вывод(\"Есть SpO2\")\n"
        "конец_блока\n"
        "блок повтор ( период )\n"
        "  повторять_в_течение ( 10 ч )\n"
        "  конец_повтора\n"
        "конец_блока\n");
    Run();
    // Both activation lines have to be out before the stop is raised, so that both blocks are
    // running their loops.
    ASSERT_TRUE(WaitFor([&] { return host_->Lines().size() == 2; }));
    host_->SetStop(1);
    // Only the stop check at each pass can end the endless entry loop, so the real 10 s wait fails
    // if that check is missing.
    EXPECT_TRUE(host_->WaitEntry(10000)) << "the entry block's loop does not see the stop";
    // The periodic blocks must also leave their loops: the waiting one gets no SpO2 value and the
    // repeat runs for 10 h.
    EXPECT_TRUE(WaitFor([&] { return host_->BlockThreadsAlive() == 0; })) << "a block's loop does not see the stop";
    EXPECT_EQ(host_->Lines(), (Texts{"Активирован блок 'ждёт'", "Активирован блок 'повтор'"}));
}

// A declared строки variable as the text of a message and of a doctor
// call; a comment that ends in a backslash takes nothing of the next line
// with it, so the stop below it still stops.
TEST_F(StatementsEndToEnd, StringVariablesAndACommentEndingInABackslash) {
    BuildAndLoad(
        "//Стоп\\ \n"
        "строки сообщение = \"Проверьте дыхание\"\n"
        "блок вход\n"
        "  вывод(сообщение)\n"
        "  вызов_врача(сообщение, 1 мин) // См. ниже\\ \n"
        "  остановить_алгоритм\n"
        "  вывод(\"Не видно\")\n"
        "конец_блока\n");
    // The name comes from the first comment line with its trailing backslash kept.
    EXPECT_EQ(host_->AlgName(), "Стоп\\");
    Run();
    // The stop after the commented doctor call still runs, which shows that the trailing backslash
    // took nothing of the next line.
    ASSERT_TRUE(host_->WaitEntry(10000));
    EXPECT_EQ(host_->Lines(), (Texts{"Проверьте дыхание", "Завершение работы всех блоков"}));
    ASSERT_EQ(CallsOf(4).size(), 1u);
    EXPECT_EQ(CallsOf(4)[0].texts, (Texts{"Проверьте дыхание", "Вызов врача!!!"}));
    EXPECT_EQ(host_->Stop(), 1);
}

// Without the infusion services (this workstation supplies none) each drug
// order returns -1 and is told to the staff as a red line, with its own text
// or its drug, dose and pump, between the lines around it.
TEST_F(StatementsEndToEnd, DrugOrdersWithoutInfusionServicesAreToldAsRedLines) {
    BuildAndLoad(
        "//Назначения\n"
        "переменные р\n"
        "блок вход\n"
        "  вывод(\"До\")\n"
        "  ввести_быстро(\"Введите морфин 5 мг в/в\", 1, морфин, 5 мг, в/в)\n"
        "  р = вводить(\"Начните нитроглицерин\", 2, нитро, 2 мг/час)\n"
        "  если р == -1 то\n"
        "    вывод(\"Вернулось -1\")\n"
        "  конец_если\n"
        "  ввести_быстро(3, фуросемид, 40 мг, в/м)\n"
        "  закончить_введение(2)\n"
        "  вывод(\"После\")\n"
        "конец_блока\n");
    // With all four services left out, each order is shown instead as a line with the red prefix,
    // in program order.
    Run({13, 14, 15, 17});
    ASSERT_TRUE(RunToTheEnd());
    const std::string red = "\x01Программа не выполнила назначение, инфузоматами она не управляет: ";
    // Orders with a text show that text; one without shows its drug, dose, route and pump, and
    // закончить_введение names its pump.
    EXPECT_EQ(host_->Lines(), (Texts{"До", red + "Введите морфин 5 мг в/в", red + "Начните нитроглицерин",
                                     "Вернулось -1", red + "фуросемид 40 мг в/м, инфузомат №3",
                                     red + "закончить введение, инфузомат №2", "После",
                                     "Все блоки завершили работу"}));
}

// An index outside its array ends the block as an exception does: one red
// line naming the array and the text's line, the run ended; the element
// past the array is neither written nor read, and the lines after it never
// come.
TEST_F(StatementsEndToEnd, AnIndexOutsideItsArrayEndsTheRunNamingTheLine) {
    BuildAndLoad(
        "//Индексы\n"
        "переменные шаг = 0, ряд [ 3 ] = { 1, 2, 3 }, сосед [ 1 ] = { 7 }\n"
        "блок вход\n"
        "  активировать_блок(шаги, 1 мин)\n"
        "конец_блока\n"
        "блок шаги ( период )\n"
        "  ряд [ шаг ] = 10 * шаг\n"
        "  вывод(\"Шаг\")\n"
        "  шаг = шаг + 1\n"
        "  если шаг == 3 то\n"
        "    вызов_врача(строка(ряд [ 0 ] + ряд [ 1 ] + ряд [ 2 ] + сосед [ 0 ]))\n"
        "  конец_если\n"
        "конец_блока\n");
    Run();
    // The fourth run, at an index of 3, comes only after three one-minute periods, so up to 400
    // seconds are allowed.
    ASSERT_TRUE(RunToTheEnd(400));
    EXPECT_EQ(host_->Stop(), 1);
    const Texts lines = host_->Lines();
    const std::string red = "\x01Алгоритм остановлен из-за ошибки в блоке 'шаги': индекс 3 вне массива <ряд> из 3 "
                            "элементов (Строка #7: <ряд [ шаг ] = 10 * шаг>)";
    // The activation's line may come before or after the block's first.
    Texts block_lines;
    // The activation line is dropped because its place among the block's lines depends on timing.
    for (const std::string& line : lines)
        if (line != "Активирован блок 'шаги'") block_lines.push_back(line);
    // The red line names the block, the bad index, the array and its size, and the text's line
    // number and code.
    EXPECT_EQ(block_lines, (Texts{"Шаг", "Шаг", "Шаг", red, "Все блоки завершили работу"}));
    EXPECT_EQ(lines.size(), block_lines.size() + 1);
    ASSERT_EQ(CallsOf(4).size(), 1u);
    // The three good runs wrote 0, 10 and 20, so the sum is 0 + 10 + 20 + 7 = 37: сосед was never
    // overwritten by the out-of-range write.
    EXPECT_EQ(CallsOf(4)[0].texts[0], "37") << "the neighbour of the array stays 7";
}

// An exception out of a block's code ends the run with one red line; the
// host goes on.
TEST_F(StatementsEndToEnd, ExceptionInABlockEndsTheRun) {
    // The block's body passes through to the generated code as it stands, so std::string().at(1)
    // throws out of the block.
    BuildAndLoad(
        "//Сбой\n"
        "блок вход\n"
        "  активировать_блок(ждущий, 1 мин)\n"
        "  активировать_блок(сбой, 1 ч)\n"
        "конец_блока\n"
        "блок ждущий ( период )\n"
        "  вывод(\"Ждущий\")\n"
        "конец_блока\n"
        "блок сбой ( период )\n"
        "  CString().GetString(); std::string().at(1);\n"
        "конец_блока\n");
    Run();
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(host_->Stop(), 1);
    const Texts lines = host_->Lines();
    const std::string red = "\x01" "Алгоритм остановлен из-за ошибки в блоке 'сбой': basic_string";
    // Exactly one red line must begin with the block name and "basic_string", the start of the
    // thrown exception's text; the host then goes on to the closing line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(red); }), 1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "Все блоки завершили работу");
}

}  // namespace
}  // namespace translator::testing
