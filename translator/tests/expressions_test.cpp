// Expressions, assignments, the vocabulary and the drug file; the duration
// readers that statements share.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "translator/durations.h"
#include "translator/expressions.h"
#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace translator::testing {
namespace {

using ExpressionTest = TranslateTest;

const char kDeclarations[] = "переменные доза, масса, возраст, массив [ 3 ], н, флаг\nблок вход\n";

// The refusal of a comma that separates no call's arguments.
#define BARE_COMMA \
    "Запятая вне скобок вызова функции: дробное число пишется через точку (например, 92.5), а значение перед " \
    "запятой было бы потеряно"

// One statement in the entry block after the declarations above: the
// statement's written line (after its "CHK_TOTAL_STOP"), or its messages.
struct Case {
    const char* statement;
    // When non-null, the whole written line is compared, including its two-space indent and
    // trailing semicolon.
    const char* written;  // null when the statement is refused
    // The expected messages in order; empty when the statement is written.
    std::vector<std::string> messages;
};

TEST_F(ExpressionTest, Assignments) {
    // Worked example: 'массив [ н ] = массив [ 0 ] + 1' wraps both indexes in ArrayIndex(index, 3,
    // "массив", line). For the undeclared 'икс', two messages come out: the name-check message
    // first, then the refusal.
    const Case cases[] = {
        {"доза = 0.5 * масса", "  doza=0.5*massa;", {}},
        {"Возраст = ввод(\"Возраст?\", 0, 120)", "  vozrast=vvod(\"Возраст?\",0,120);", {}},
        {"н = выбор(\"Что?\", \"да\", истина, \"нет\", ложь, \"?\", неопределено)",
         "  n=vybor(\"Что?\",\"да\",1,\"нет\",0,\"?\",vNULL);", {}},
        {"н = ПрошлоМинут + прошломинут + ПРОШЛОМИНУТ + ПрошлоЧасов + ПрошлоСекунд + ПрошлоВсегоСекунд",
         "  n=TimeCountMin()+TimeCountMin()+TimeCountMin()+TimeCountH()+TimeCountSec()+TimeCountTotalSec();", {}},
        {"н = срад + ад + сад + дад + чсс + чдд + спо2 + темп", "  n=vAD+vAD+vSAD+vDAD+vCHSS+vCHDD+vSpO2+vTemp;", {}},
        // Names on the right side are transliterated, declared or not;
        // operators outside the plain set pass through.
        {"флаг = чсс > 100 и неизвестно <= 2", "  flag=vCHSS>100&&njeizvjestno<=2;", {}},
        {"массив [ н ] = массив [ 0 ] + 1", "  massiv[(int)ArrayIndex(n,3,\"массив\",\"Строка #3: <массив [ н ] = массив [ 0 ] + 1>\")]=massiv[(int)ArrayIndex(0,3,\"массив\",\"Строка #3: <массив [ н ] = массив [ 0 ] + 1>\")]+1;", {}},
        {"массив [ н + 1 ] = 0", "  massiv[(int)ArrayIndex(n+1,3,\"массив\",\"Строка #3: <массив [ н + 1 ] = 0>\")]=0;", {}},
        {"н = строка(доза)", nullptr, {"Строка #3: <н = строка(доза)>\nНекорректное имя функции 'строка'"}},
        {"н = вывод(\"т\")", nullptr, {"Строка #3: <н = вывод(\"т\")>\nНекорректное имя функции 'вывод'"}},
        {"массив [ 1 ] = неизвестно(1)", nullptr,
         {"Строка #3: <массив [ 1 ] = неизвестно(1)>\nНекорректное имя функции 'неизвестно'"}},
        {"икс = 1", nullptr,
         {"стока 3: iks не является именем переменной", "Строка #3: <икс = 1>\nНекорректное имя переменной 'iks'"}},
        {"икс [ 1 ] = 1", nullptr,
         {"стока 3: iks не является именем переменной", "Строка #3: <икс [ 1 ] = 1>\nНекорректное имя переменной 'iks'"}},
        {"массив [ н + 1 = 0", nullptr, {"нет закрывающейся фигурной скобки"}},
        {"массив [ н + 1 ] 0", nullptr, {"нет оператора присваивания"}},
        // A comma separates only a call's arguments; anywhere else C++ would
        // drop the value before it (1,5 would assign 1).
        {"н = выбор(\"?\", \"да\", ( 1 + 2 ) * 3, \"нет\", массив [ 0 ])",
         "  n=vybor(\"?\",\"да\",(1+2)*3,\"нет\",massiv[(int)ArrayIndex(0,3,\"массив\",\"Строка #3: <н = выбор(\\\"?\\\", \\\"да\\\", ( 1 + 2 ) * 3, \\\"нет\\\", массив [ 0 ])>\")]);", {}},
        {"доза = 1,5", nullptr, {"Строка #3: <доза = 1,5>\n" BARE_COMMA}},
        {"доза = ( 1,5 ) * масса", nullptr, {"Строка #3: <доза = ( 1,5 ) * масса>\n" BARE_COMMA}},
        {"массив [ 1,5 ] = 0", nullptr, {"Строка #3: <массив [ 1,5 ] = 0>\n" BARE_COMMA}},
        {"массив [ 1 ] = масса * 0,5", nullptr, {"Строка #3: <массив [ 1 ] = масса * 0,5>\n" BARE_COMMA}},
    };
    for (const Case& c : cases) {
        // Cleared before every case, because messages_ collects across calls to Translate.
        messages_.clear();
        const int result = Translate(std::string(kDeclarations) + c.statement + "\n");
        // The declarations become doubles, with the array size cast to int, followed by the
        // opening of the entry function. Every body starts with this head whether the statement is
        // written or not.
        const std::string head =
            "double doza, massa, vozrast, massiv[(int)3], n, flag;\n"
            "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\nCHK_TOTAL_STOP\n";
        if (c.written) {
            EXPECT_EQ(result, kBadClosing) << c.statement;  // the block is left open
            EXPECT_EQ(Body(), head + c.written + "\n") << c.statement;
        } else {
            EXPECT_EQ(result, kBadAssignment) << c.statement;
            // A refused statement adds nothing to the body beyond the head.
            EXPECT_EQ(Body(), head) << c.statement;
            EXPECT_EQ(messages_, c.messages) << c.statement;
        }
    }
}

// A division gives what the author reads: whole numbers beside "/" (and
// the host's whole time counters) are written as fractions, so that C++
// does not divide them wholly (1/10 would be 0). Elsewhere, and inside an
// index, they stay as written.
TEST_F(ExpressionTest, DivisionsOfWholeNumbersAreFractions) {
    const struct {
        const char* statement;
        const char* written;
    } cases[] = {
        {"доза = 1/10 * масса", "  doza=1.0/10.0*massa;"},
        {"доза = ( 1 + 2 ) / 4", "  doza=(1+2)/4.0;"},
        {"доза = ( 1 + 1 ) / ( 2 + 2 )", "  doza=(1+1)/(double)(2+2);"},
        {"доза = ( 3 ) / ( 2 )", "  doza=(3)/(double)(2);"},
        {"доза = масса / 2 + 3 * 4", "  doza=massa/2.0+3*4;"},
        {"доза = ПрошлоСекунд / ПрошлоМинут", "  doza=(double)TimeCountSec()/(double)TimeCountMin();"},
        {"доза = 0.5 / 2e1", "  doza=0.5/2e1;"},
        {"массив [ 3 / 2 ] = 7 / 2", "  massiv[(int)ArrayIndex(3/2,3,\"массив\",\"Строка #3: <массив [ 3 / 2 ] = 7 / 2>\")]=7.0/2.0;"},
        {"если доза > 1/2 то доза = 1/3 конец_если", "  if(doza>1.0/2.0){doza=1.0/3.0;}"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        Translate(std::string(kDeclarations) + c.statement + "\n");
        const std::string body = Body();
        // Only a substring is searched, so the statement's line may sit anywhere in the body.
        EXPECT_NE(body.find(std::string(c.written) + "\n"), std::string::npos) << c.statement << "\n" << body;
        // The only message allowed is the one for the block left unclosed.
        EXPECT_TRUE(messages_.empty() || messages_[0].find("не закрыт") != std::string::npos) << messages_[0];
    }
}

// Every index of a declared array, wherever it stands (a target, a right
// side, a condition, a text, an index inside an index), is checked against
// the array's declared size by the run-time's ArrayIndex, which names the
// array and the text's line; an index of anything else stays as written.
TEST_F(ExpressionTest, ArrayIndexesAreCheckedAgainstTheDeclaredSize) {
    // Builds the ArrayIndex call expected for one index, using size 3 and the array name from
    // kDeclarations. The line text quotes the statement, with its quotes escaped as the
    // mультивыбор case shows.
    const auto check = [](const std::string& index, const std::string& line) {
        return "ArrayIndex(" + index + ",3,\"массив\",\"Строка #3: <" + line + ">\")";
    };
    const struct {
        std::string statement;
        std::string written;
    } cases[] = {
        {"массив [ массив [ 0 ] ] = 1",
         "  massiv[(int)ArrayIndex(massiv[(int)" + check("0", "массив [ массив [ 0 ] ] = 1") + "]" +
             ",3,\"массив\",\"Строка #3: <массив [ массив [ 0 ] ] = 1>\")]=1;"},
        {"если массив [ н ] > 1 то доза = массив [ 2 ] конец_если",
         "  if(massiv[(int)" + check("n", "если массив [ н ] > 1 то доза = массив [ 2 ] конец_если") + "]>1){doza=massiv[(int)" +
             check("2", "если массив [ н ] > 1 то доза = массив [ 2 ] конец_если") + "];}"},
        {"задать_текст(строка(массив [ 1 ]))", "  VSetText=(ToString(massiv[(int)" + check("1", "задать_текст(строка(массив [ 1 ]))") + "]));"},
        {"доза = масса [ 1 ]", "  doza=massa[(int)1];"},
        {"мультивыбор(\"?\", \"а\", массив [ 1 ])",
         "muljltivybor(\"?\",\"а\",&massiv[(int)" + check("1", "мультивыбор(\\\"?\\\", \\\"а\\\", массив [ 1 ])") + "]);"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        Translate(std::string(kDeclarations) + c.statement + "\n");
        const std::string body = Body();
        EXPECT_NE(body.find(c.written + "\n"), std::string::npos) << c.statement << "\n" << body;
    }
}

// An index that cannot be checked against an array's size (after a
// bracket, on a string) is refused naming the line, where it built into a
// read or write past the end.
TEST_F(ExpressionTest, AnIndexThatCannotBeCheckedIsRefused) {
    // Each case puts the word that stands before the index ahead of this message tail.
    const std::string unchecked =
        "> не может быть проверен: индекс пишется сразу после имени массива чисел, объявленного в 'переменные'";
    const struct {
        const char* statement;
        int result;
        const char* after;
    } cases[] = {
        {"доза = ( массив ) [ 2 ]", kBadAssignment, ")"},
        {"мультивыбор(\"т\", \"x\", ( массив ) [ 5 ])", kBadRuntimeStatement, ")"},
        {"доза = с [ 10 ]", kBadAssignment, "с"},
        {"вызов_врача(\"x\" + с [ 1 ], 1 мин)", kBadRuntimeStatement, "с"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        EXPECT_EQ(Translate(std::string("переменные доза, массив [ 3 ]\nстроки с\nблок вход\n") + c.statement + "\n"),
                  c.result)
            << c.statement;
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #4: <" + std::string(c.statement) + ">\nИндекс после <" +
                                                      c.after + unchecked})
            << c.statement;
    }
}

TEST_F(ExpressionTest, AssignmentOutsideABlock) {
    EXPECT_EQ(Translate("переменные х\nх = 1\n"), kBadAssignment);
    EXPECT_EQ(messages_, std::vector<std::string>{"Строка #2: <х = 1>\nОператор вне блока"});
}

TEST_F(ExpressionTest, ExpressionMapsDeclaredAndPredefinedNamesOnly) {
    // Only the names listed here count as declared. Here масса, missing from this list, stays as
    // written, while чсс maps to a predefined name.
    Work.VariableNames = {"doza", "hahbhc"};
    Work.Words = {"доза", "+", "abc", "*", "масса", "/", "чсс", "-", "\"доза\"", "+", "1.5"};
    EXPECT_EQ(TranslateExpression(0, Work.WordCount()), "doza+hahbhc*масса/vCHSS-\"доза\"+1.5");
    // The arguments are a start and a count: words 2 to 4 give 'hahbhc*масса'.
    EXPECT_EQ(TranslateExpression(2, 3), "hahbhc*масса");
    EXPECT_EQ(TranslateExpression(0, 0), "");
    // Words past the line's end are missing and add nothing.
    EXPECT_EQ(TranslateExpression(9, 5), "+1.5");
}

TEST_F(ExpressionTest, LogicalWordsOutsideStringLiterals) {
    // Only whole words are replaced. 'и' inside quotes and the longer word 'иили' stay as they
    // are.
    Work.Words = {"а", "и", "б", "или", "\"и\"", "иили"};
    ReplaceLogicalWords();
    EXPECT_EQ(Work.Words, (std::vector<std::string>{"а", "&&", "б", "||", "\"и\"", "иили"}));
}

TEST_F(ExpressionTest, VocabularyCounts) {
    // Even an empty translation loads the vocabulary whose counts are checked below.
    ASSERT_EQ(Translate(""), 0);
    EXPECT_EQ(Work.BuiltinFunctionCount, 3);
    EXPECT_EQ(Work.DrugCount, 7);
    EXPECT_EQ(DrugNames[5], "нитро");
}

TEST_F(ExpressionTest, DrugFile) {
    std::vector<std::string> boxes;
    // The hook captures boxes by reference, so it is removed at the next reset before boxes goes
    // out of scope.
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string&, int type) {
        EXPECT_EQ(type, platform::MB_OK);
        boxes.push_back(text);
        return platform::IDOK;
    });
    std::filesystem::create_directories(dir_ / "root" / "ENUMS");
    const std::string path = (dir_ / "root" / "ENUMS" / "drug.txt").string();
    // Covers a comment line, a quoted name with a space, tabs and trailing spaces, a number with
    // no separator, an out-of-range number, and a line after it.
    WriteFile(path,
              "# comment line\r\n"
              "7 \"Новый препарат\"\r\n"
              "  8\t\tмезатон  \n"
              "9адреналин\n"
              "3 нитроглицерин_2\n"
              "1000 лишний\n"
              "10 после_ошибки\n");
    LoadDrugNames();
    platform::SetMessageBoxTestHook({});
    // The quotes are dropped and the inner space is kept. For 8, the leading tabs are skipped
    // while the trailing spaces stay in the name.
    EXPECT_EQ(DrugNames[7], "Новый препарат");
    EXPECT_EQ(DrugNames[8], "мезатон  ");
    // '9адреналин' has no separator, so 9 gets an empty name.
    EXPECT_EQ(DrugNames[9], "");
    EXPECT_EQ(DrugNames[3], "нитроглицерин_2");
    // 1000 is refused with one box, and the line after it leaves 10 empty.
    EXPECT_EQ(DrugNames[10], "");
    EXPECT_EQ(boxes, std::vector<std::string>{"Некорректное значение номера препарата в файле " + path +
                                              ":\n1000 лишний"});
    // The empty name under 9 ends the searched names.
    EXPECT_EQ(CountDrugNames(), 9);
}

TEST_F(ExpressionTest, DrugNumberZeroCannotBeReplaced) {
    std::vector<std::string> boxes;
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string&, int) {
        boxes.push_back(text);
        return platform::IDOK;
    });
    std::filesystem::create_directories(dir_ / "root" / "ENUMS");
    WriteFile(dir_ / "root" / "ENUMS" / "drug.txt", "0 другой\n1 морфин_2\n");
    LoadDrugNames();
    platform::SetMessageBoxTestHook({});
    // 0 keeps its built-in name, and the 1 line after the refusal is not applied either, so
    // exactly one box appears.
    EXPECT_EQ(DrugNames[0], "фуросемид");
    EXPECT_EQ(DrugNames[1], "морфин");
    EXPECT_EQ(boxes.size(), 1u);
}

// The drug file's contents read from memory give what the file gives,
// pieces of long lines and a zero byte included.
TEST_F(ExpressionTest, DrugFileFromTextReadsAsTheFile) {
    platform::SetMessageBoxTestHook([](const std::string&, const std::string&, int) { return platform::IDOK; });
    std::filesystem::create_directories(dir_ / "root" / "ENUMS");
    // 1200 two-byte letters make one very long line, which tests how reading from text splits long
    // lines the same way reading from the file does.
    const std::string long_line = "11 " + std::string(1200, 'д') + "\n";
    // sizeof minus one keeps the embedded zero byte and drops only the terminating one.
    static const char with_zero[] = "14 с\0нулём\n15 дальше";
    const std::string texts[] = {
        "7 \"Новый препарат\"\r\n  8\t\tмезатон  \n9адреналин\n1000 лишний\n10 после_ошибки\n",
        long_line + "12 " + std::string(996, 'e') + "\n13 после",
        std::string(with_zero, sizeof with_zero - 1),
        "16 без конца строки",
    };
    // Both readers start from the same built-in names on every pass, so earlier text cannot leak
    // into the comparison.
    const auto built_in = DrugNames;
    for (const std::string& text : texts) {
        DrugNames = built_in;
        WriteFile(dir_ / "root" / "ENUMS" / "drug.txt", text);
        LoadDrugNames();
        const auto from_file = DrugNames;
        DrugNames = built_in;
        LoadDrugNamesFromText(text);
        EXPECT_EQ(DrugNames, from_file) << text.substr(0, 40);
    }
    platform::SetMessageBoxTestHook({});
}

TEST_F(ExpressionTest, Durations) {
    struct DurationCase {
        std::vector<std::string> words;
        int seconds;
    };
    // Worked examples: 1.5 ч = 5400 and 10 мин 30 сек = 630. Units may come in any order, repeats
    // add up (2 + 2 = 4), and 0.4 сек drops to 0.
    const DurationCase cases[] = {
        {{"1.5", "ч"}, 5400},
        {{"10", "мин", "30", "сек"}, 630},
        {{"30", "сек", "1", "час", "1", "мин"}, 3690},
        {{"2", "сек", "2", "сек"}, 4},
        {{"0.4", "сек"}, 0},
        {{"1", "час", "30"}, -1},
        {{}, -1},
        {{"1", "сек", "1", "сек", "1", "сек", "1", "сек"}, -1},
        {{"час", "1"}, -2},
        {{"inf", "сек"}, -2},
        {{"nan", "сек"}, -2},
        {{"1e300", "сек"}, -2},
        {{"400000", "ч", "400000", "ч"}, -2},
        {{"1", "дней"}, -3},
        {{"1", "Сек"}, -3},
    };
    for (const DurationCase& c : cases) {
        messages_.clear();
        Work.Words = c.words;
        // This context is prefixed to the one message that every failing case gives.
        Work.LineContext = "Строка #1: <>\n";
        EXPECT_EQ(ParseDuration(0, Work.WordCount()), c.seconds) << c.words.size();
        if (c.seconds < 0) {
            EXPECT_EQ(messages_,
                      std::vector<std::string>{"Строка #1: <>\nВремя должно задаваться в виде '[x ч] [y мин] [z сек]'"});
        } else {
            EXPECT_TRUE(messages_.empty());
        }
    }
}

TEST_F(ExpressionTest, Intervals) {
    Work.LineContext = "Строка #4: <>\n";
    // Worked example: 10 мин gives 600 seconds and 2.0 час gives 7200. A number with the unit
    // attached, as in '7сек', still reads as 7.
    EXPECT_EQ(ParseInterval("10", "мин"), 600);
    EXPECT_EQ(ParseInterval("2.0", "час"), 7200);
    EXPECT_EQ(ParseInterval("7сек", "сек"), 7);
    EXPECT_TRUE(messages_.empty());
    const std::string number_message =
        "Строка #4: <>\nЗначение интервала должно быть задано в виде: 'Nч', или 'Nмин', или 'Nсек', где N - число";
    const std::string unit_message =
        "Строка #4: <>\nЕдиницы измерения длины интервала должны быть либо `сек', либо `мин', `ч'";
    // ')' and 9999999 ч both give the number message, while 'дней' and an empty unit give the unit
    // message. Every failure returns -1001.
    EXPECT_EQ(ParseInterval(")", "сек"), -1001);
    EXPECT_EQ(ParseInterval("9999999", "ч"), -1001);
    EXPECT_EQ(ParseInterval("10", "дней"), -1001);
    EXPECT_EQ(ParseInterval("10", ""), -1001);
    // A fractional interval is refused rather than cut down, with its own message.
    EXPECT_EQ(ParseInterval("1.5", "час"), -1001);
    const std::string fraction_message = "Строка #4: <>\nЗначение интервала <1.5> должно быть целым числом: дробная "
                                         "часть была бы отброшена (пишите, например, '90 сек' вместо '1.5 мин')";
    EXPECT_EQ(messages_, (std::vector<std::string>{number_message, number_message, unit_message, unit_message,
                                                   fraction_message}));
}

}  // namespace
}  // namespace translator::testing
