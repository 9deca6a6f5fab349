// The protocol host running protocol libraries translated from their texts
// and built through r.sh, as a protocol author's library would run at the
// bedside: what the staff see is the workstation's shown lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shared_library.h"
#include "platform/testing/temp_folder.h"
#include "protocol-library/testing/test_host.h"
#include "translator/testing/message_hook.h"
#include "translator/translate_protocol.h"
#include "workstation/host/protocol_host.h"
#include "workstation/shown/show_strings.h"
#include "workstation/shown/tests/shown_lines.h"

namespace {

using Lines = std::vector<std::string>;

class BuiltProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        translator::SetMessageHookForTests([this](const std::string& text) { messages_.push_back(text); });
        CleanShowStr();
    }
    void TearDown() override {
        StopProtocolRun();
        EXPECT_TRUE(WaitForProtocolWorker(20000));
        translator::SetMessageHookForTests({});
    }

    // Translates `text`, builds it in a Brevix folder of its own and loads
    // the library; each library of the process lies in its own folder.
    void BuildAndLoad(const std::string& text) {
        std::string code, header;
        ASSERT_EQ(translator::TranslateProtocolText(text, code, header), 0)
            << (messages_.empty() ? "" : messages_.back());
        const std::string brevix = nuvor::PrepareBrevixFolder(folder_.Path());
        std::ofstream(brevix + "/lib.cpp", std::ios::binary) << code;
        std::ofstream(brevix + "/TranslateQ.h", std::ios::binary) << header;
        std::string report;
        ASSERT_EQ(nuvor::RunBrevixScript(brevix, &report), "SUCCESS") << report;
        ASSERT_TRUE(library_.Open(brevix + "/rez/libNuvor.so")) << library_.Error();
        protocol_.GetAlgName = reinterpret_cast<const char* (*)()>(library_.Symbol("GetAlgName"));
        protocol_.SetAddData = reinterpret_cast<int (*)(int, void*, int)>(library_.Symbol("SetAddData"));
        protocol_.vkhod = reinterpret_cast<int (*)()>(library_.Symbol("vkhod"));
        ASSERT_TRUE(protocol_.GetAlgName && protocol_.SetAddData && protocol_.vkhod);
        ReadAlgorithmName(protocol_);
    }

    // Runs the protocol as the start command does, until its worker ends.
    void RunToTheEnd() {
        ASSERT_TRUE(StartProtocolRun(protocol_, {}));
        ASSERT_TRUE(WaitForProtocolWorker(20000));
    }

    platform::test::TempFolder folder_{"built_protocol_test"};
    platform::SharedLibrary library_;
    ProtocolLibrary protocol_;
    std::vector<std::string> messages_;
};

// The workstation supplies no infusion service: each drug order of the
// protocol is shown to the staff as a red line saying that the program did
// not carry it out, between the protocol's lines before and after it.
TEST_F(BuiltProtocolTest, DrugOrdersAreShownAsRedLinesNotCarriedOut) {
    BuildAndLoad(
        "//Назначения\n"
        "блок вход\n"
        "  вывод(\"До назначений\")\n"
        "  ввести_быстро(\"Введите морфин 5 мг в/в\", 1, морфин, 5 мг, в/в)\n"
        "  вводить(\"Начните нитроглицерин\", 2, нитро, 2 мг/час)\n"
        "  закончить_введение(2)\n"
        "  вывод(\"После назначений\")\n"
        "конец_блока\n");
    RunToTheEnd();
    const std::string red = "\x01Программа не выполнила назначение, инфузоматами она не управляет: ";
    EXPECT_EQ(ShownLines(), (Lines{"Запущен алгоритм 'Назначения'", "До назначений", red + "Введите морфин 5 мг в/в",
                                   red + "Начните нитроглицерин", red + "закончить введение, инфузомат №2",
                                   "После назначений", "Все блоки завершили работу",
                                   "Алгоритм 'Назначения' остановлен"}));
}

// An index outside its array ends the run as an exception of the
// protocol's code does, in the entry block and in a periodic block alike:
// one red line naming the array and the text's line; the workstation goes
// on, and the entry block's lines after it never come.
TEST_F(BuiltProtocolTest, AnIndexOutsideItsArrayInTheEntryBlockEndsTheRunWithOneRedLine) {
    BuildAndLoad(
        "//Индексы\n"
        "переменные н = 0, ряд [ 2 ] = { 1, 2 }\n"
        "блок вход\n"
        "  н = ряд [ 1 + 1 ]\n"
        "  вывод(\"Не видно\")\n"
        "конец_блока\n");
    RunToTheEnd();
    EXPECT_EQ(ShownLines(), (Lines{"Запущен алгоритм 'Индексы'",
                                   "\x01Алгоритм 'Индексы' остановлен из-за ошибки: индекс 2 вне массива <ряд> из 2 "
                                   "элементов (Строка #4: <н = ряд [ 1 + 1 ]>)"}));
    EXPECT_EQ(ProtocolStopFlag, 1);
}

TEST_F(BuiltProtocolTest, AnIndexOutsideItsArrayInABlockEndsTheRunWithOneRedLine) {
    BuildAndLoad(
        "//Индексы в блоке\n"
        "переменные ряд [ 2 ] = { 1, 2 }\n"
        "блок вход\n"
        "  активировать_блок(сбой, 1 ч)\n"
        "конец_блока\n"
        "блок сбой ( период )\n"
        "  ряд [ - 1 ] = 5\n"
        "  вывод(\"Не видно\")\n"
        "конец_блока\n");
    RunToTheEnd();
    // The activation's line may come before or after the block's.
    Lines lines = ShownLines();
    const auto activated = std::find(lines.begin(), lines.end(), "Активирован блок 'сбой'");
    ASSERT_NE(activated, lines.end());
    lines.erase(activated);
    EXPECT_EQ(lines, (Lines{"Запущен алгоритм 'Индексы в блоке'",
                            "\x01Алгоритм остановлен из-за ошибки в блоке 'сбой': индекс -1 вне массива <ряд> из 2 "
                            "элементов (Строка #7: <ряд [ - 1 ] = 5>)",
                            "Все блоки завершили работу", "Алгоритм 'Индексы в блоке' остановлен"}));
    EXPECT_EQ(ProtocolStopFlag, 1);
}

}  // namespace
