// Declarations, blocks, conditions and loops, as the driver writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/control_flow.h"
#include "translator/expressions.h"
#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace translator::testing {
namespace {

struct Case {
    const char* source;
    const char* body;  // the code file after the include lines
    int result;
    const char* message;  // the one message expected, or null for none
};

// Adds a table-driven checker to TranslateTest, whose Translate, Body and messages_ it uses, so
// each test below is only a list of Case rows.
class ControlFlowTest : public TranslateTest {
protected:
    // Runs every row in order and reports each mismatch with the row's source text, so one failing
    // row does not hide the others. The expectations assume each Translate call starts afresh:
    // counters such as TDD1 and the line numbers in messages restart in every row.
    void Check(const Case* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            // The diagnostics collected so far are dropped before each row, so that a row is
            // judged only by its own messages and not by those left by the row before it.
            messages_.clear();
            // The source is streamed into the failure output, which is the only way to tell which
            // row of the table failed.
            EXPECT_EQ(Translate(c.source), c.result) << c.source;
            EXPECT_EQ(Body(), c.body) << c.source;
            if (c.message) {
                // Compared with a vector of exactly one string, so a second diagnostic for the
                // same line fails the row just as a missing or different one does.
                EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.source;
            } else {
                // gtest evaluates the streamed part only when the expectation fails, that is when
                // messages_ is not empty, so front() then has a message to show.
                EXPECT_TRUE(messages_.empty()) << c.source << "\n" << messages_.front();
            }
        }
    }
};

// The refusal of a comma that separates no call's arguments.
#define BARE_COMMA \
    "Запятая вне скобок вызова функции: дробное число пишется через точку (например, 92.5), а значение перед " \
    "запятой было бы потеряно"

// The refusal of "=" in a condition.
#define ASSIGNING_CONDITION \
    "В условии стоит знак '=', он присвоил бы значение вместо сравнения: для сравнения пишите '=='"

// How a list of numbers is written.
#define LIST_ADVICE "дробная часть пишется через точку (0.3), а числа разделяются знаком ', ' (0.3, 0.4)"

// The header expected for the entry block "блок вход": its name comes out transliterated as vkhod,
// the same way other block names do (контроль becomes kontroljl).
#define VKHOD "extern \"C\" int PASCAL EXPORT vkhod()\n{"
// Only the entry block ends by waiting with WaitThreadsEnd before returning 0; the other blocks in
// the Blocks cases end with just "return 0;".
#define VKHOD_END "WaitThreadsEnd();\nreturn 0;\n}\n"

// Each name is rewritten letter by letter into Latin (доза becomes doza, and even the Latin abc
// becomes hahbhc), and ":" separates names like ",". For a declaration with initial values, the
// entry block assigns those values again before its "CString VSetText;", e.g. skorostjl=1.5. An
// array list is copied in through a temporary XXXX__ and memcpy, since a C array cannot be
// assigned.
TEST_F(ControlFlowTest, Declarations) {
    // A refused line stops the translation: the body keeps what the earlier lines produced, so
    // "переменные а\nпеременные [ 3 ]" still yields "double a;\n". An empty list such as
    // "переменные , :" produces only a newline, and a "// " comment after a list is carried into
    // the code.
    const Case cases[] = {
        {"переменные доза, скорость = 1.5\nблок вход\nконец_блока",
         "double doza, skorostjl=1.5;\n" VKHOD "skorostjl=1.5;CString VSetText;\n" VKHOD_END, 0, nullptr},
        {"переменные массив [ 3 ] = { 1 , 2 , 3 }\nблок вход\nконец_блока",
         "double massiv[(int)3]={1,2,3};\n" VKHOD
         "{double XXXX__[(int)3]={1,2,3};memcpy(massiv,XXXX__,sizeof(XXXX__));}CString VSetText;\n" VKHOD_END,
         0, nullptr},
        {"переменные abc", "double hahbhc;\n", 0, nullptr},
        // Every statement declares its own variables; the entry block
        // initialises all of them, but an array without a list is left alone.
        {"переменные а = 1, м [ 2 ]\nпеременные б = 2 : в\nблок вход\nконец_блока",
         "double a=1, m[(int)2];\ndouble b=2, v;\n" VKHOD "a=1;b=2;CString VSetText;\n" VKHOD_END, 0, nullptr},
        {"переменные м [ 2 ] = { } , н", "double m[(int)2]={}, n;\n", 0, nullptr},
        {"переменные , :", "\n", 0, nullptr},
        // A signed initial value is one value.
        {"переменные х = - 1", "double kh=-1;\n", 0, nullptr},
        {"переменные баланс = -500, б = +0.5\nблок вход\nконец_блока",
         "double balans=-500, b=+0.5;\n" VKHOD "balans=-500;b=+0.5;CString VSetText;\n" VKHOD_END, 0, nullptr},
        {"переменные [ 3 ] м", "", kBadVariables,
         "Строка #1: <переменные [ 3 ] м>\nПеременная <[> должна начинаться с буквы или символа подчеркивания"},
        {"переменные а\nпеременные [ 3 ]", "double a;\n", kBadVariables,
         "Строка #2: <переменные [ 3 ]>\nПеременная <[> должна начинаться с буквы или символа подчеркивания"},
        {"переменные м [ 3 , н", "", kBadVariables,
         "Строка #1: <переменные м [ 3 , н>\nПеременная <[> должна начинаться с буквы или символа подчеркивания"},
        {"строки с = \"Текст\", _т\nстроки у\nблок вход\nконец_блока",
         "CString s=\"Текст\", _t;\nCString u;\n" VKHOD "CString VSetText;\n" VKHOD_END, 0, nullptr},
        // A decimal comma, numbers without a comma between them and more
        // numbers than the array holds are refused.
        {"переменные фио2_ст [ 4 ] = { 0,3, 0,4 }", "", kBadVariables,
         "Строка #1: <переменные фио2_ст [ 4 ] = { 0,3, 0,4 }>\nЧисло с запятой <0,3>: " LIST_ADVICE},
        {"переменные доза = 2,5", "", kBadVariables, "Строка #1: <переменные доза = 2,5>\nЧисло с запятой <2,5>: " LIST_ADVICE},
        {"переменные пдкв_ст [ 4 ] = { 5 8 10 12 }", "", kBadVariables,
         "Строка #1: <переменные пдкв_ст [ 4 ] = { 5 8 10 12 }>\nВ списке значений массива <пдкв_ст> числа <5> и <8> "
         "стоят без запятой между ними и слились бы в одно: " LIST_ADVICE},
        {"переменные м [ 2 ] = { 1, 2, 3 }", "", kBadVariables,
         "Строка #1: <переменные м [ 2 ] = { 1, 2, 3 }>\nВ списке значений массива <м> 3 чисел, а его размер 2: лишние "
         "не поместились бы в массив"},
        {"переменные м [ 4 ] = { 0.3, - 0.4 } // 0,5", "double m[(int)4]={0.3,-0.4};// 0,5\n", 0, nullptr},
        {"переменные м [ 2 ] = { 1, 2 }, т = \"1,5\"", "double m[(int)2]={1,2}, t=\"1,5\";\n", 0, nullptr},
        {"строки 5с", "", kBadStatement,
         "Строка #1: <строки 5с>\nИмя строки <5> должно начинаться с буквы или символа подчеркивания"},
    };
    // std::size counts the rows of the array, so a row can be added or removed without changing a
    // count.
    Check(cases, std::size(cases));
}

// A block's interval becomes seconds and opens its body as FSleep(N): 1 мин gives 60, 90 мин gives
// 5400 and 2 ч gives 7200. "период" gives no FSleep at all. A comment after конец_блока is kept
// after the closing brace.
TEST_F(ControlFlowTest, Blocks) {
    const Case cases[] = {
        {"переменные скорость = 1.5\nблок вход ( интервал = 1 мин )\nконец_блока",
         "double skorostjl=1.5;\n" VKHOD "FSleep(60);skorostjl=1.5;CString VSetText;\n" VKHOD_END, 0, nullptr},
        {"блок контроль ( интервал = 30 сек )\nконец_блока // конец",
         "extern \"C\" int PASCAL EXPORT kontroljl()\n{FSleep(30);CString VSetText;\nreturn 0;\n}// конец\n", 0,
         nullptr},
        {"блок к ( интервал 90 мин )\nконец_блока", "extern \"C\" int PASCAL EXPORT k()\n{FSleep(5400);CString VSetText;\nreturn 0;\n}\n", 0,
         nullptr},
        // A fraction or a second pair would be dropped from the period.
        {"блок к ( интервал 1.5 мин )\nконец_блока", "", kBadStatement,
         "Строка #1: <блок к ( интервал 1.5 мин )>\nЗначение интервала <1.5> должно быть целым числом: дробная часть "
         "была бы отброшена (пишите, например, '90 сек' вместо '1.5 мин')"},
        {"блок к ( интервал = 1 мин 30 сек )\nконец_блока", "", kBadStatement,
         "Строка #1: <блок к ( интервал = 1 мин 30 сек )>\nИнтервал задается одним числом и единицей измерения: "
         "<30 сек> не было бы учтено (пишите, например, '90 сек' вместо '1 мин 30 сек')"},
        {"блок к ( интервал = 2 ч )\nконец_блока", "extern \"C\" int PASCAL EXPORT k()\n{FSleep(7200);CString VSetText;\nreturn 0;\n}\n", 0,
         nullptr},
        {"блок к ( период = 2 ч )\nконец_блока", "extern \"C\" int PASCAL EXPORT k()\n{CString VSetText;\nreturn 0;\n}\n", 0,
         nullptr},
        // Words after the interval's bracket would be dropped.
        {"блок к ( интервал = 15 мин ) ещё\nконец_блока", "", kBadStatement,
         "Строка #1: <блок к ( интервал = 15 мин ) ещё>\nПосле заголовка блока стоит <ещё>: блок задается в виде "
         "'блок имя ( интервал = N сек )'"},
        // Words after the name that are neither the interval nor период (a
        // misspelt интервал) would be dropped with the period they meant.
        {"блок контроль ( интрвал = 15 мин )\nконец_блока", "", kBadStatement,
         "Строка #1: <блок контроль ( интрвал = 15 мин )>\nПосле имени блока стоит <( интрвал = 15 мин )>: блок "
         "задается в виде 'блок имя ( интервал = N сек )', 'блок имя ( период )' или 'блок вход'"},
        {"блок к интервал = 15 мин\nконец_блока", "", kBadStatement,
         "Строка #1: <блок к интервал = 15 мин>\nПосле имени блока стоит <интервал = 15 мин>: блок задается в виде "
         "'блок имя ( интервал = N сек )', 'блок имя ( период )' или 'блок вход'"},
        {"блок к ( интервал = )", "", kBadStatement,
         "Строка #1: <блок к ( интервал = )>\nЗначение интервала должно быть задано в виде: 'интервал=Nсек', "
         "где N - число"},
        {"блок к ( интервал =", "", kBadStatement, "Строка #1: <блок к ( интервал =>\nНе задано значение интервала"},
        {"блок к ( интервал = час )", "", kBadStatement,
         "Строка #1: <блок к ( интервал = час )>\nЗначение интервала должно быть задано в виде: 'интервал=Nсек', "
         "где N - число"},
        {"блок к ( интервал = 99999999 ч )", "", kBadStatement,
         "Строка #1: <блок к ( интервал = 99999999 ч )>\nЗначение интервала должно быть задано в виде: "
         "'интервал=Nсек', где N - число"},
        {"блок к ( интервал = 5 дней )", "", kBadStatement,
         "Строка #1: <блок к ( интервал = 5 дней )>\nЕдиницы измерения длины интервала должны быть либо `сек', "
         "либо `мин', `ч'"},
        {"блок вход\nблок б ( интервал = 1 сек )", VKHOD "CString VSetText;\n", kBadStatement,
         "Строка #2: <блок б ( интервал = 1 сек )>\nБлок не может располагаться внутри другого блока"},
        {"конец_блока", "", kBadClosing,
         "Строка #1: <конец_блока>\nОператору `конец_блока' не предшествует оператор `блок'"},
        {"блок вход\nконец_блока выход", VKHOD "CString VSetText;\n", kBadClosing,
         "Строка #2: <конец_блока выход>\nПосле оператора `конец_блока' в той же строке стоит <выход>, оно не было "
         "бы выполнено: запишите его на отдельной строке"},
        {"блок вход\nесли 1 то\nконец_блока", VKHOD "CString VSetText;\n  if(1){\n", kBadClosing,
         "Строка #3: <конец_блока>\nНе закрыт оператор оператор `если'"},
        {"блок вход\nповторять_в_течение ( 1 сек )\nконец_блока",
         VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n  CTime TDD1=CTime::GetCurrentTime(); "
               "while((CTime::GetCurrentTime()-TDD1).GetTotalSeconds()<1){\nCHK_TOTAL_STOP\n",
         kBadClosing, "Строка #3: <конец_блока>\nНе закрыт оператор `повторять_в_течение'"},
        {"блок вход\nпока 1\nконец_блока", VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n  while(1){\nCHK_TOTAL_STOP\n", kBadClosing,
         "Строка #3: <конец_блока>\nНе закрыт оператор `пока'"},
        // Left open at the end of the text.
        {"блок вход", VKHOD "CString VSetText;\n", kBadClosing,
         "Строка #1: <блок вход>\nТекст закончился, а оператор `блок' не закрыт"},
        {"блок вход\nконец_блока\nесли 1 то", VKHOD "CString VSetText;\n" VKHOD_END "if(1){\n", kBadClosing,
         "Строка #3: <если 1 то>\nТекст закончился, а оператор `если' не закрыт"},
        {"пока 1", "CHK_TOTAL_STOP\nwhile(1){\nCHK_TOTAL_STOP\n", kBadClosing,
         "Строка #1: <пока 1>\nТекст закончился, а оператор `пока' не закрыт"},
        {"повторять_в_течение ( 1 мин )",
         "CHK_TOTAL_STOP\nCTime TDD1=CTime::GetCurrentTime(); while((CTime::GetCurrentTime()-TDD1).GetTotalSeconds()<60){\nCHK_TOTAL_STOP\n",
         kBadClosing, "Строка #1: <повторять_в_течение ( 1 мин )>\nТекст закончился, а оператор `повторять_в_течение' не закрыт"},
    };
    // Runs the block rows against their expected bodies and messages.
    Check(cases, std::size(cases));
}

// A multi-line если opens "if(cond){" and indents its lines by two spaces, while the one-line form
// packs each branch into braces, as in "if(doza==1){doza=2;} else {doza=3;}". Monitor words become
// v-names (чсс is vCHSS, спо2 is vSpO2), и and или become && and ||, and an undeclared name such
// as г is copied as written.
TEST_F(ControlFlowTest, Conditions) {
    // A one-line если accepts only assignments in its branches. A single-word statement, a call
    // such as вывод, an assignment whose right side is a run-time statement such as ввод or
    // ввести, an expression that assigns nothing, or any text after конец_если is refused before
    // anything of the line is written.
    const Case cases[] = {
        {"если чсс > 120 то\nf();\nконец_если", "if(vCHSS>120){\n  f();\n}\n", 0, nullptr},
        {"переменные доза\nесли доза == 1 то доза = 2 иначе доза = 3 конец_если",
         "double doza;\nif(doza==1){doza=2;} else {doza=3;}\n", 0, nullptr},
        {"переменные а, б, в\nесли а и б или в то г = 1 конец_если", "double a, b, v;\nif(a&&b||v){г=1;}\n", 0,
         nullptr},
        // A statement of one word after "то" or "иначе", or any after the
        // last "конец_если", would vanish from the code.
        {"блок вход\nесли спо2 < 80 то остановить_алгоритм конец_если", VKHOD "CString VSetText;\n", kBadStatement,
         "Строка #2: <если спо2 < 80 то остановить_алгоритм конец_если>\nВ операторе 'ЕСЛИ' оператор "
         "<остановить_алгоритм> в той же строке не был бы выполнен: запишите его на отдельной строке"},
        {"переменные а\nесли 1 то а = 2 иначе выход конец_если", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = 2 иначе выход конец_если>\nВ операторе 'ЕСЛИ' оператор <выход> в той же "
         "строке не был бы выполнен: запишите его на отдельной строке"},
        {"переменные а\nесли 1 то\nиначе если 2 то выход конец_если", "double a;\nif(1){\n", kBadStatement,
         "Строка #3: <иначе если 2 то выход конец_если>\nВ операторе 'ЕСЛИ' оператор <выход> в той же строке не "
         "был бы выполнен: запишите его на отдельной строке"},
        // So would a statement other than an assignment: only the
        // expressions of a one-line если are translated.
        {"блок вход\nесли спо2 < 92 то вывод(\"Мало\") конец_если", VKHOD "CString VSetText;\n", kBadStatement,
         "Строка #2: <если спо2 < 92 то вывод(\"Мало\") конец_если>\nВ операторе 'ЕСЛИ' оператор <вывод ( \"Мало\" )> "
         "в той же строке не был бы переведен: запишите его на отдельной строке"},
        {"переменные а\nесли 1 то а = 2 иначе а = ввод(\"А?\", 0, 9) конец_если", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = 2 иначе а = ввод(\"А?\", 0, 9) конец_если>\nВ операторе 'ЕСЛИ' оператор "
         "<а = ввод ( \"А?\" , 0 , 9 )> в той же строке не был бы переведен: запишите его на отдельной строке"},
        {"переменные а\nесли 1 то а = ввести(1, нитро, 2 мг/час) конец_если", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = ввести(1, нитро, 2 мг/час) конец_если>\nВ операторе 'ЕСЛИ' оператор "
         "<а = ввести ( 1 , нитро , 2 мг/час )> в той же строке не был бы переведен: запишите его на отдельной строке"},
        {"переменные доза\nесли 1 то доза == 2 конец_если", "double doza;\n", kBadStatement,
         "Строка #2: <если 1 то доза == 2 конец_если>\nВ операторе 'ЕСЛИ' часть <доза == 2> в той же строке ничего не "
         "присваивает и не имела бы действия: для присваивания пишите '='"},
        {"переменные доза\nесли 1 то доза = 2 иначе доза + 1 конец_если", "double doza;\n", kBadStatement,
         "Строка #2: <если 1 то доза = 2 иначе доза + 1 конец_если>\nВ операторе 'ЕСЛИ' часть <доза + 1> в той же "
         "строке ничего не присваивает и не имела бы действия: для присваивания пишите '='"},
        {"переменные а\nесли 1 то а = 2 конец_если а = 3", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = 2 конец_если а = 3>\nПосле оператора `конец_если' в той же строке стоит <а = 3>, "
         "оно не было бы выполнено: запишите его на отдельной строке"},
        {"если 1 то\nx;\nиначе если 2 то у = 1 конец_если", "if(1){\n  x;\n  } else if(2){у=1;}\n", 0, nullptr},
        {"если \"и\" == с то\nконец_если", "if(\"и\"==с){\n}\n", 0, nullptr},
        {"если 1 то\nиначе\nконец_если", "if(1){\n} else {\n}\n", 0, nullptr},
        {"если 1 то\nиначе выход\nконец_если", "if(1){\n", kBadStatement,
         "Строка #2: <иначе выход>\nПосле оператора `иначе' в той же строке стоит <выход>, оно не было бы "
         "выполнено: запишите его на отдельной строке"},
        {"если 1 то\nконец_если остановить_алгоритм", "if(1){\n", kBadClosing,
         "Строка #2: <конец_если остановить_алгоритм>\nПосле оператора `конец_если' в той же строке стоит "
         "<остановить_алгоритм>, оно не было бы выполнено: запишите его на отдельной строке"},
        {"если чсс > 120", "", kBadStatement,
         "Строка #1: <если чсс > 120>\nВ операторе 'ЕСЛИ' после слова 'ТО' в той же строке допускаются операторы "
         "только если в конце строки стоит оператор 'КОНЕЦ_ЕСЛИ' "},
        {"если 1 то х = 1", "", kBadStatement,
         "Строка #1: <если 1 то х = 1>\nВ операторе 'ЕСЛИ' после слова 'ТО' в той же строке допускаются операторы "
         "только если в конце строки стоит оператор 'КОНЕЦ_ЕСЛИ' "},
        {"если 1 то\nиначе если 2", "if(1){\n", kBadStatement,
         "Строка #2: <иначе если 2>\nВ операторе 'ЕСЛИ' после слова 'ТО' в той же строке допускаются операторы "
         "только если в конце строки стоит оператор 'КОНЕЦ_ЕСЛИ' "},
        {"конец_если", "", kBadClosing, "Строка #1: <конец_если>\nОператору `конец_если' не предшествует оператор `если'"},
        // A decimal comma would make the condition C++'s comma operator, true
        // whatever SpO2 is, and an assignment of 1,5 one of 1.
        {"если спо2 < 92,5 то\nконец_если", "", kBadStatement, "Строка #1: <если спо2 < 92,5 то>\n" BARE_COMMA},
        {"если ( спо2 < 92,5 ) то\nконец_если", "", kBadStatement,
         "Строка #1: <если ( спо2 < 92,5 ) то>\n" BARE_COMMA},
        // "=" would write the heart rate and take the branch whatever it was.
        {"если чсс = 100 то\nконец_если", "", kBadStatement, "Строка #1: <если чсс = 100 то>\n" ASSIGNING_CONDITION},
        {"переменные доза\nесли 1 то\nиначе если доза = 1 то доза = 2 конец_если", "double doza;\nif(1){\n",
         kBadStatement, "Строка #3: <иначе если доза = 1 то доза = 2 конец_если>\n" ASSIGNING_CONDITION},
        {"переменные доза\nесли 1 то доза = 1,5 конец_если", "double doza;\n", kBadStatement,
         "Строка #2: <если 1 то доза = 1,5 конец_если>\n" BARE_COMMA},
        {"переменные доза\nесли 1 то\nиначе если 2 то доза = 2 иначе доза = 0,5 конец_если", "double doza;\nif(1){\n",
         kBadStatement, "Строка #3: <иначе если 2 то доза = 2 иначе доза = 0,5 конец_если>\n" BARE_COMMA},
    };
    // Runs the condition rows.
    Check(cases, std::size(cases));
}

// Each "то" of a line begins the statement afresh, and each "конец_если"
// after the first "иначе" behind a "то" (or after the "то") closes one open
// если: the handlers' words, text, open count and next level for lines of
// several "то", "иначе" and "конец_если".
// Two comparisons in a row without "и"/"или" are refused wherever an
// expression stands: C++ would compare the first one's 0 or 1 with the
// next value. Comparisons joined by и/или, or in brackets of their own
// call, pass.
#define CHAINED(a, b)                                                                                   \
    "Два сравнения '" a "' и '" b "' подряд без 'и'/'или' между ними: второе сравнивало бы 0 или 1 " \
    "первого, и условие не зависело бы от значения. Пишите, например, '90 <= спо2 и спо2 <= 94'"
// A chain like "90 <= спо2 <= 94" is refused in если, пока, plain assignments and one-line
// branches alike, and the message names the two operators in their order of appearance. The rows
// show that a bracketed comparison compared with 1, or comparisons joined by и/или, are translated
// unchanged.
TEST_F(ControlFlowTest, ChainedComparisonsAreRefused) {
    // The пока row still expects "CHK_TOTAL_STOP\n" in the body, and the assignment row expects
    // the same after the entry block's header. These prefixes are written before the chain is
    // found, so the body compared here includes them.
    const Case cases[] = {
        {"если 90 <= спо2 <= 94 то\nконец_если", "", kBadStatement,
         "Строка #1: <если 90 <= спо2 <= 94 то>\n" CHAINED("<=", "<=")},
        {"если ( 90 < спо2 ) == 1 то\nконец_если", "if((90<vSpO2)==1){\n}\n", 0, nullptr},
        {"если чсс > 60 и чсс < 100 == 1 то\nконец_если", "", kBadStatement,
         "Строка #1: <если чсс > 60 и чсс < 100 == 1 то>\n" CHAINED("<", "==")},
        {"пока 1 < чсс != 0\nконец_пока", "CHK_TOTAL_STOP\n", kBadStatement,
         "Строка #1: <пока 1 < чсс != 0>\n" CHAINED("<", "!=")},
        {"переменные а\nблок вход\nа = 1 < а < 3\nконец_блока", "double a;\n" VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n",
         kBadAssignment, "Строка #3: <а = 1 < а < 3>\n" CHAINED("<", "<")},
        {"переменные а\nесли 1 то а = 1 < а > 0 конец_если", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = 1 < а > 0 конец_если>\n" CHAINED("<", ">")},
        {"переменные а\nесли 90 <= спо2 и спо2 <= 94 или ( а > 1 ) то\nконец_если",
         "double a;\nif(90<=vSpO2&&vSpO2<=94||(a>1)){\n}\n", 0, nullptr},
    };
    // Runs the chained-comparison rows.
    Check(cases, std::size(cases));
}

// No statement of any form writes a value of the monitor, which the staff
// would then see as measured; and no declaration takes a word of the
// language (a monitor value, a constant, a time counter) or a name that
// becomes a C++ keyword.
#define ASSIGNED(word)                                                                                      \
    "Значение <" word "> протокол изменить не может: оно показывалось бы персоналу как измеренное. Сохраните " \
    "новое значение в своей переменной"
// The name appears lowercased in these messages (СрАД is reported as срад), so the check is not
// defeated by changing letter case.
#define LANGUAGE_WORD(word)                                                                                  \
    "Имя <" word "> - слово языка (значение монитора, постоянная или счетчик времени): в выражениях читалось " \
    "бы оно, а не переменная. Выберите другое имя"
// The check applies to the transliterated name, not the Russian one: до becomes do, инт becomes
// int and иф becomes if. Longer names whose Latin form only begins with a keyword, such as темпер
// or инты, pass.
#define CPP_KEYWORD(word, latin) "Имя <" word "> записалось бы в программе как '" latin "', а это слово языка C++. Выберите другое имя"
// The refusal code depends on the statement that carries the assignment: kBadStatement for если,
// ввести assignments, задать_текст and "строки", kBadAssignment for a plain assignment,
// kBadVariables for "переменные", and kBadRuntimeStatement for мультивыбор and вызов_врача. In
// those last two rows the expected message is the monitor refusal rather than any other, even when
// the assignment is nested inside a call argument.
TEST_F(ControlFlowTest, MonitorValuesAreNeverAssigned) {
    // Assigning неопределено to a protocol variable is accepted and written as vNULL, so only
    // monitor values, not the undefined constant, are protected on the left side.
    const Case cases[] = {
        {"блок вход\nесли спо2 < 0 то спо2 = 95 конец_если", VKHOD "CString VSetText;\n", kBadStatement,
         "Строка #2: <если спо2 < 0 то спо2 = 95 конец_если>\n" ASSIGNED("спо2")},
        {"переменные а\nесли 1 то а = 1 иначе ЧСС = 60 конец_если", "double a;\n", kBadStatement,
         "Строка #2: <если 1 то а = 1 иначе ЧСС = 60 конец_если>\n" ASSIGNED("чсс")},
        {"переменные а\nблок вход\nа = темп = 36", "double a;\n" VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n",
         kBadAssignment, "Строка #3: <а = темп = 36>\n" ASSIGNED("темп")},
        {"блок вход\nсад = ввести(1, нитро, 2 мг/час)", VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n", kBadStatement,
         "Строка #2: <сад = ввести(1, нитро, 2 мг/час)>\n" ASSIGNED("сад")},
        {"переменные а\nблок вход\nмультивыбор(\"?\", \"а\", а, \"б\", спо2)",
         "double a;\n" VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n", kBadRuntimeStatement,
         "Строка #3: <мультивыбор(\"?\", \"а\", а, \"б\", спо2)>\n" ASSIGNED("спо2")},
        {"блок вход\nвызов_врача(\"x\" + строка(спо2 = 95), 1 мин)", VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n",
         kBadRuntimeStatement, "Строка #2: <вызов_врача(\"x\" + строка(спо2 = 95), 1 мин)>\n" ASSIGNED("спо2")},
        {"блок вход\nзадать_текст(строка(ЧСС = 60))", VKHOD "CString VSetText;\nCHK_TOTAL_STOP\n",
         kBadStatement, "Строка #2: <задать_текст(строка(ЧСС = 60))>\n" ASSIGNED("чсс")},
        {"переменные а\nесли 1 то а = неопределено конец_если", "double a;\nif(1){a=vNULL;}\n", 0, nullptr},
        {"переменные темп = 25", "", kBadVariables, "Строка #1: <переменные темп = 25>\n" LANGUAGE_WORD("темп")},
        {"переменные а, СрАД", "", kBadVariables, "Строка #1: <переменные а, СрАД>\n" LANGUAGE_WORD("срад")},
        {"строки истина", "", kBadStatement, "Строка #1: <строки истина>\n" LANGUAGE_WORD("истина")},
        {"переменные до", "", kBadVariables, "Строка #1: <переменные до>\n" CPP_KEYWORD("до", "do")},
        {"переменные инт = 1", "", kBadVariables, "Строка #1: <переменные инт = 1>\n" CPP_KEYWORD("инт", "int")},
        {"строки иф", "", kBadStatement, "Строка #1: <строки иф>\n" CPP_KEYWORD("иф", "if")},
        {"переменные темпер, доза, инты", "double tjempjer, doza, inty;\n", 0, nullptr},
    };
    // Runs the monitor-value and name rows.
    Check(cases, std::size(cases));
}

// A one-line если takes "иначе если" branches and a last "иначе" before
// its "конец_если"; a word of если's own anywhere else (a second "то", a
// nested если, a second "иначе") is refused naming the line itself.
#define STRAY(word)                                                                                               \
    "В операторе 'ЕСЛИ' слово <" word "> стоит не на своем месте: оператор должен иметь вид 'ЕСЛИ условие ТО', " \
    "или в одной строке 'ЕСЛИ условие ТО присваивание [ИНАЧЕ ЕСЛИ условие ТО присваивание] [ИНАЧЕ "             \
    "присваивание] КОНЕЦ_ЕСЛИ'"
// Used when a second если appears on the same line as the first. That case is reported with this
// message rather than with the misplaced-word message, even though it also brings an extra "то".
#define NESTED "В операторе 'ЕСЛИ' в той же строке стоит еще один 'ЕСЛИ': вложенный оператор записывается на отдельных строках"
// After a multi-line "если 1 то", a following line "иначе если … конец_если" closes the open если
// itself, with "} else if(…){…}". An "иначе если" branch without its own "то" gets the
// missing-конец_если message, and one with "=" in its condition gets the assignment refusal.
TEST_F(ControlFlowTest, OneLineElseIfBranchesAndStrayWords) {
    // Branches chain in order, so any number of "иначе если" can come before one final "иначе". A
    // second "иначе", a second "то", or a конец_если before the "то" is a misplaced word.
    const Case cases[] = {
        {"переменные а, доза\nесли а > 1 то доза = 1 иначе если спо2 < 90 то доза = 2 конец_если",
         "double a, doza;\nif(a>1){doza=1;} else if(vSpO2<90){doza=2;}\n", 0, nullptr},
        {"переменные а, доза\nесли а > 1 то доза = 1 иначе если спо2 < 90 то доза = 2 иначе если а < 0 то доза = 0 "
         "иначе доза = 3 конец_если",
         "double a, doza;\nif(a>1){doza=1;} else if(vSpO2<90){doza=2;} else if(a<0){doza=0;} else {doza=3;}\n", 0,
         nullptr},
        {"переменные а, доза\nесли 1 то\nиначе если а то доза = 1 иначе если доза то а = 1 конец_если",
         "double a, doza;\nif(1){\n  } else if(a){doza=1;} else if(doza){a=1;}\n", 0, nullptr},
        {"переменные а\nесли а > 1 то то то", "double a;\n", kBadStatement, "Строка #2: <если а > 1 то то то>\n" STRAY("то")},
        {"переменные а, б\nесли а то б = 1 то б = 2 конец_если", "double a, b;\n", kBadStatement,
         "Строка #2: <если а то б = 1 то б = 2 конец_если>\n" STRAY("то")},
        {"переменные а, б\nесли а > 1 то если б > 2 то а = 1 конец_если конец_если\nконец_если", "double a, b;\n",
         kBadStatement, "Строка #2: <если а > 1 то если б > 2 то а = 1 конец_если конец_если>\n" NESTED},
        {"переменные а, б\nесли а то б = 1 иначе б = 2 иначе б = 3 конец_если", "double a, b;\n", kBadStatement,
         "Строка #2: <если а то б = 1 иначе б = 2 иначе б = 3 конец_если>\n" STRAY("иначе")},
        {"переменные а, б\nесли а конец_если то б = 1 конец_если", "double a, b;\n", kBadStatement,
         "Строка #2: <если а конец_если то б = 1 конец_если>\n" STRAY("конец_если")},
        {"переменные а, б\nесли а то б = 1 иначе если б = 1 то а = 1 конец_если", "double a, b;\n", kBadStatement,
         "Строка #2: <если а то б = 1 иначе если б = 1 то а = 1 конец_если>\n" ASSIGNING_CONDITION},
        {"переменные а, б\nесли а то б = 1 иначе если б конец_если", "double a, b;\n", kBadStatement,
         "Строка #2: <если а то б = 1 иначе если б конец_если>\nВ операторе 'ЕСЛИ' после слова 'ТО' в той же строке "
         "допускаются операторы только если в конце строки стоит оператор 'КОНЕЦ_ЕСЛИ' "},
    };
    // Runs the else-if and misplaced-word rows.
    Check(cases, std::size(cases));
}

// Every loop is preceded by CHK_TOTAL_STOP and starts its body with another one. A timed loop sums
// its parts into seconds ("1 ч 30 мин" gives 5400) and, unlike a block interval, accepts a
// fraction ("0.5 мин" gives 30). Each timed loop gets the next numbered start time, TDD1 then
// TDD2, so two loops in one text do not share a variable.
TEST_F(ControlFlowTest, Loops) {
    // Refused loop headers still leave "CHK_TOTAL_STOP\n" in the body, because it is written
    // before the header is checked. Closing words without a matching opener and statements after a
    // closing word are refused with kBadClosing.
    const Case cases[] = {
        {"пока ( спо2 < 90 )\nx;\nконец_пока", "CHK_TOTAL_STOP\nwhile(vSpO2<90){\nCHK_TOTAL_STOP\n  x;\n}\n", 0, nullptr},
        {"пока чсс > 0 и ад > 0\nконец_пока", "CHK_TOTAL_STOP\nwhile(vCHSS>0&&vAD>0){\nCHK_TOTAL_STOP\n}\n", 0, nullptr},
        {"повторять_в_течение ( 1 ч 30 мин )\nконец_повтора\nповторять_в_течение ( 0.5 мин )\nконец_повтора",
         "CHK_TOTAL_STOP\nCTime TDD1=CTime::GetCurrentTime(); while((CTime::GetCurrentTime()-TDD1).GetTotalSeconds()<5400){\nCHK_TOTAL_STOP\n"
         "}\n"
         "CHK_TOTAL_STOP\nCTime TDD2=CTime::GetCurrentTime(); while((CTime::GetCurrentTime()-TDD2).GetTotalSeconds()<30){\nCHK_TOTAL_STOP\n"
         "}\n",
         0, nullptr},
        {"повторять_в_течение 1 сек", "CHK_TOTAL_STOP\n", kBadStatement,
         "Строка #1: <повторять_в_течение 1 сек>\nНеправильный формат оператора ПОВТОРЯТЬ_В_ТЕЧЕНИЕ. Оператор "
         "должен выглядеть следующим образом: ПОВТОРЯТЬ_В_ТЕЧЕНИЕ(xxx сек)"},
        {"повторять_в_течение ( 1 час 30 )", "CHK_TOTAL_STOP\n", kBadStatement,
         "Строка #1: <повторять_в_течение ( 1 час 30 )>\nВремя должно задаваться в виде '[x ч] [y мин] [z сек]'"},
        {"конец_пока", "", kBadClosing, "Строка #1: <конец_пока>\nОператору `конец_пока' не предшествует оператор `пока'"},
        {"пока ( чсс = 100 )\nконец_пока", "CHK_TOTAL_STOP\n", kBadStatement,
         "Строка #1: <пока ( чсс = 100 )>\n" ASSIGNING_CONDITION},
        {"пока спо2 < 92,5\nконец_пока", "CHK_TOTAL_STOP\n", kBadStatement, "Строка #1: <пока спо2 < 92,5>\n" BARE_COMMA},
        {"пока ( спо2 < 92,5 )\nконец_пока", "CHK_TOTAL_STOP\n", kBadStatement,
         "Строка #1: <пока ( спо2 < 92,5 )>\n" BARE_COMMA},
        {"конец_повтора", "", kBadClosing,
         "Строка #1: <конец_повтора>\nОператору `конец_повтора' не предшествует оператор `повторять_в_течение'"},
        {"пока 1\nконец_пока выход", "CHK_TOTAL_STOP\nwhile(1){\nCHK_TOTAL_STOP\n", kBadClosing,
         "Строка #2: <конец_пока выход>\nПосле оператора `конец_пока' в той же строке стоит <выход>, оно не было "
         "бы выполнено: запишите его на отдельной строке"},
        {"повторять_в_течение ( 1 мин )\nконец_повтора выход",
         "CHK_TOTAL_STOP\nCTime TDD1=CTime::GetCurrentTime(); while((CTime::GetCurrentTime()-TDD1).GetTotalSeconds()<60){\nCHK_TOTAL_STOP\n",
         kBadClosing,
         "Строка #2: <конец_повтора выход>\nПосле оператора `конец_повтора' в той же строке стоит <выход>, оно не "
         "было бы выполнено: запишите его на отдельной строке"},
    };
    // Runs the loop rows.
    Check(cases, std::size(cases));
}

}  // namespace
}  // namespace translator::testing
