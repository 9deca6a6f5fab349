// The statements that call the protocol run-time: the line each one writes,
// and each refusal with its message and the translation's result code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"

namespace translator::testing {
namespace {

// The statement stands on line 3, in the entry block; доза, н, а and б are
// declared, and контроль is a periodic block.
const char kPrefix[] = "переменные доза, н, а, б\nблок вход\n";
// The suffix closes the entry block and then declares an empty periodic block контроль, so
// активировать_блок(контроль, ...) finds a block to name; without it that statement would be
// refused with the "no such block" message.
const char kSuffix[] = "\nконец_блока\nблок контроль ( период )\nконец_блока\n";
// спать_до_ок waits only in a periodic block: it stands on line 3 in контроль.
const char kPeriodicPrefix[] = "переменные доза, н, а, б\nблок контроль ( период )\n";
const char kPeriodicSuffix[] = "\nконец_блока\nблок вход\nконец_блока\n";
// The exact text Body() begins with when the statement stands in контроль: the declarations, the
// block's exported function kontroljl and its local VSetText. Statement strips this many bytes, so
// a single differing character in the translator's header fails every periodic case.
const char kPeriodicHead[] = "double doza, n, a, b;\nextern \"C\" int PASCAL EXPORT kontroljl()\n{CString VSetText;\n";
// The same header for the entry block, whose function is vkhod; all statements except спать_до_ок
// are checked against it.
const char kEntryHead[] =
    "double doza, n, a, b;\nextern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n";

// One expected translation: the source statement and the line written for it, without the
// two-space indentation and without the preceding stop check.
struct Written {
    const char* line;
    const char* text;
};

// TranslateTest supplies Translate, Body and messages_. The helpers below wrap one statement in a
// prefix and suffix, translate it, and cut out its single written line, so each case compares one
// source line with one C++ line.
class RuntimeStatementTest : public TranslateTest {
protected:
    // Translates `line` in the entry block; the statement's written line
    // (without the indentation), or the result code as text on a failure.
    std::string Statement(const std::string& line, bool* check_stop = nullptr) {
        // Clearing first means later comparisons against messages_ see only this statement's
        // messages, not any left by an earlier case in the same test.
        messages_.clear();
        // The wrapping is chosen only from how the line begins. A line that starts with
        // спать_до_ок in lower case goes into the periodic block, because the entry block refuses
        // that statement; any other line, including a differently cased one, goes into the entry
        // block.
        const bool periodic = line.starts_with("спать_до_ок");
        // kPrefix is a char array, but line is a std::string, so the + chain builds one
        // std::string holding the whole three-block text.
        const int code = Translate(periodic ? kPeriodicPrefix + line + kPeriodicSuffix : kPrefix + line + kSuffix);
        // A failed translation comes back as text such as "code " followed by kBadStatement, so
        // refusals and written lines can be compared through the same EXPECT_EQ.
        if (code != 0) return "code " + std::to_string(code);
        std::string body = Body();
        const std::string head = periodic ? kPeriodicHead : kEntryHead;
        // If the header check fails, the erase below still removes head.size() bytes; the later
        // comparisons then fail too, and this message shows the whole body.
        EXPECT_TRUE(body.starts_with(head)) << body;
        body.erase(0, head.size());
        // Most statements are preceded by "CHK_TOTAL_STOP\n", which is 14 characters plus the
        // newline, hence the 15 erased. остановить_алгоритм is the case written without it.
        const bool stop = body.starts_with("CHK_TOTAL_STOP\n");
        if (stop) body.erase(0, 15);
        // *check_stop is set only on this successful path, so a caller that sees a refusal keeps
        // whatever value it passed in.
        if (check_stop) *check_stop = stop;
        // The statement's own line is indented by two spaces; the substr below skips exactly those
        // two.
        EXPECT_TRUE(body.starts_with("  ")) << body;
        // Only the first written line is returned, so what follows it (another stop check or the
        // block's end) is ignored. If no newline follows, find gives npos, and substr takes the
        // rest of the body.
        return body.substr(2, body.find('\n') - 2);
    }

    // The header every refusal message starts with. The number is fixed at 3 because both prefixes
    // put the statement on the third line, e.g. "Строка #3: <выход сейчас>\n".
    static std::string Context(const std::string& line) { return "Строка #3: <" + line + ">\n"; }

    // Each statement is written as given, after a stop check.
    void ExpectWritten(const std::vector<Written>& cases) {
        for (const Written& c : cases) {
            // check_stop starts false, so a case that fails to translate also fails the stop check
            // below: Statement returns before setting it.
            bool check_stop = false;
            EXPECT_EQ(Statement(c.line, &check_stop), c.text) << c.line;
            EXPECT_TRUE(check_stop) << c.line;
        }
    }
};

// Times become whole seconds: 5 мин gives 300, 90 мин gives 5400, 2 ч gives 7200. A unit may be
// joined to its number ("30сек"). Keywords and parameter names match in any case, and both spo2
// and спо2 give SPO2. Words after the closing bracket ("и всё") and a trailing comma are dropped.
TEST_F(RuntimeStatementTest, IntervalsAndSleeps) {
    // 2.0 мин is accepted as 120 because its fraction is zero; 1.5 мин is refused in
    // RefusalsWithTheirMessages. спать_до_ок takes an optional text and an optional time, and
    // writes only what was given.
    ExpectWritten({
                      {"установить_интервал(spo2, 5 мин)", "SetInterval(SPO2,300);"},
                      {"УСТАНОВИТЬ_ИНТЕРВАЛ(ЧСС, 1 сек)", "SetInterval(CHSS,1);"},
                      {"установить_интервал(спо2, 30сек)", "SetInterval(SPO2,30);"},
                      {"установить_интервал(чдд, 90 мин)", "SetInterval(CHDD,5400);"},
                      {"установить_интервал(ад, 2 ч)", "SetInterval(AD,7200);"},
                      {"установить_интервал(диурез, 1 час)", "SetInterval(DIUREZ,3600);"},
                      {"установить_интервал(темп, 10 сек) и всё", "SetInterval(TEMP,10);"},
                      {"спать(2.0 мин)", "FSleep(120);"},
                      {"спать(10сек)", "FSleep(10);"},
                      {"установить_диурез(1 ч)", "SetDiurez(3600);"},
                      {"спать_до_ок(\"Ждём\", 10 мин)", "SleepBeforeOK(\"Ждём\",600);"},
                      {"спать_до_ок(\"Ждём\")", "SleepBeforeOK(\"Ждём\");"},
                      {"спать_до_ок(),", "SleepBeforeOK();"},
                  });
}

// Expressions are written without spaces, under their C++ names (доза as doza), with строка as
// ToString. A doctor call's time adds its pairs: 1 ч 30 сек is 3600 + 30 = 3630. мультивыбор
// passes its variables by address. активировать_блок writes the period, the block's name and a
// start delay that is 0 when omitted.
TEST_F(RuntimeStatementTest, TextsMessagesDoctorCallsAndStops) {
    ExpectWritten({
                      {"задать_текст(\"Вводить \" + строка(доза) + \" мг\")",
                       "VSetText=(\"Вводить \"+ToString(doza)+\" мг\");"},
                      {"вывод(\"Сообщение\")", "Output(\"Сообщение\");"},
                      {"вывод(),", "Output();"},
                      {"вызов_врача(\"Текст\")", "CallDoctor(\"Текст\");"},
                      {"вызов_врача(),", "CallDoctor();"},
                      {"вызов_врача(\"Доза \" + строка(доза))", "CallDoctor(\"Доза \"+ToString(doza));"},
                      {"вызов_врача(\"Текст\", 1 мин)", "CallDoctor(\"Текст\",60);"},
                      {"вызов_врача(\"Vt \" + строка(доза * н), 1 ч 30 сек)",
                       "CallDoctor(\"Vt \"+ToString(doza*n),3630);"},
                      {"выход", "StopBlock();return 0;"},
                      {"мультивыбор(\"Т\", \"L1\", а, \"L2\", б)", "muljltivybor(\"Т\",\"L1\",&a,\"L2\",&b);"},
                      {"активировать_блок(контроль, 1 ч, 30 сек)",
                       "ActivateBlock((int (__cdecl*)())kontroljl,3600,\"контроль\",30);"},
                      {"активировать_блок(контроль, 90 мин)",
                       "ActivateBlock((int (__cdecl*)())kontroljl,5400,\"контроль\",0);"},
                  });
    // check_stop starts true here, so the EXPECT_FALSE below shows that Statement actually set it
    // to false.
    bool check_stop = true;
    EXPECT_EQ(Statement("остановить_алгоритм", &check_stop), "TotalStop();return 0;");
    EXPECT_FALSE(check_stop) << "no stop check before the protocol's own stop";
}

// Doses in grams are multiplied by 1000 and written with UnitMG; мл gives UnitMl. The flag after
// the text is 1 for вводить and вводить_и_ждать, and 0 for ввести and ввести_начать. Without a
// text VSetText is passed, and each call then empties it. An omitted duration is 0. Each further
// dose-and-duration pair is appended.
TEST_F(RuntimeStatementTest, InfusionsWithTheirUnits) {
    // Worked values: 0.5 г gives 0.5*1000; 10 мин 30 сек gives 630; 1.5 ч gives 5400; в/в becomes
    // cVV and в/м becomes cVM. An assignment "н = ..." is written as "n= " before the call.
    ExpectWritten({
            {"ввести_быстро(1, нитро, 0.5 г, в/в)", "SetInjectionQuick(VSetText,1,5,\"нитро\",0.5*1000,cVV,UnitMG);VSetText=\"\";"},
            {"ввести_быстро(0, морфин, 2 * доза мг, в/м)",
             "SetInjectionQuick(VSetText,0,1,\"морфин\",2*doza,cVM,UnitMG);VSetText=\"\";"},
            {"ввести_быстро(\"Введите фуросемид\", 50, фуросемид, доза мл, в/в)",
             "SetInjectionQuick(\"Введите фуросемид\",50,0,\"фуросемид\",doza,cVV,UnitMl);VSetText=\"\";"},
            {"вводить(2, добутамин, 5 мг/кгчас)", "SetInjection(VSetText,1,2,2,\"добутамин\",5,UnitMG,0);VSetText=\"\";"},
            {"ввести(2, добутамин, 5 мг/кгчас)", "SetInjection(VSetText,0,2,2,\"добутамин\",5,UnitMG,0);VSetText=\"\";"},
            {"ввести_начать(1, нитро, 2 мл/час, 1 час)", "SetInjection(VSetText,0,1,5,\"нитро\",2,UnitMl,3600);VSetText=\"\";"},
            {"ввести(1, нитро, 2 г/час, 10 мин 30 сек)", "SetInjection(VSetText,0,1,5,\"нитро\",2*1000,UnitMG,630);VSetText=\"\";"},
            {"ввести(1, нитро, доза мл/кгчас, 1.5 ч)", "SetInjection(VSetText,0,1,5,\"нитро\",doza,UnitMl,5400);VSetText=\"\";"},
            {"вводить_и_ждать(\"Текст\", 1, нитро, 3 г/кгчас)",
             "SetInjection(\"Текст\",1,1,5,\"нитро\",3*1000,UnitMG,0);VSetText=\"\";"},
            {"вводить(1, нитро, 2 мг/кгчас, 1 час, 1 мг/кгчас, 30 мин)",
             "SetInjection(VSetText,1,1,5,\"нитро\",2,UnitMG,3600,1,UnitMG,1800);VSetText=\"\";"},
            {"вводить(1, нитро, 2 мг/кгчас, 1 час, 1 мл/час)",
             "SetInjection(VSetText,1,1,5,\"нитро\",2,UnitMG,3600,1,UnitMl,0);VSetText=\"\";"},
            {"ввести(\"Т\", 1, нора, 1 мг/час, 1 ч, 2 г/час, 2 ч)",
             "SetInjection(\"Т\",0,1,6,\"нора\",1,UnitMG,3600,2*1000,UnitMG,7200);VSetText=\"\";"},
            {"н = ввести(1, нитро, 2 мг/час)", "n= SetInjection(VSetText,0,1,5,\"нитро\",2,UnitMG,0);VSetText=\"\";"},
            {"н = вводить(3, нитро, 2 мг/час, 1 ч)", "n= SetInjection(VSetText,1,3,5,\"нитро\",2,UnitMG,3600);VSetText=\"\";"},
            {"закончить_введение(1)", "SetInjectionStop(1);"},
            {"закончить_введение(н + 1)", "SetInjectionStop(n+1);"},
            {"изменить_скорость(1, нитро, 2 мл/кгчас)", "SetInjectionVelocity(1,5,\"нитро\",2,UnitMl);"},
            {"изменить_скорость(н, нора, доза г/кгчас)", "SetInjectionVelocity(n,6,\"нора\",doza*1000,UnitMG);"},
            // A dose in grams is converted whole: доза + 0.5 г is (доза + 0.5)
            // grams, not доза milligrams and 500 more.
            {"ввести_быстро(1, нитро, доза + 0.5 г, в/в)",
             "SetInjectionQuick(VSetText,1,5,\"нитро\",(doza+0.5)*1000,cVV,UnitMG);VSetText=\"\";"},
            {"ввести(1, нитро, ( доза - 1 ) / 2 + а г/час, 1 ч)",
             "SetInjection(VSetText,0,1,5,\"нитро\",((doza-1)/2.0+a)*1000,UnitMG,3600);VSetText=\"\";"},
            {"вводить(1, нитро, 2 мг/кгчас, 1 час, доза - 1 г/кгчас, 30 мин)",
             "SetInjection(VSetText,1,1,5,\"нитро\",2,UnitMG,3600,(doza-1)*1000,UnitMG,1800);VSetText=\"\";"},
            {"изменить_скорость(1, нора, - доза г/кгчас)", "SetInjectionVelocity(1,6,\"нора\",(-doza)*1000,UnitMG);"},
            // Sums that need no brackets: a unit after each term, a sum inside
            // brackets, a sum in millilitres or milligrams.
            {"ввести_быстро(1, нитро, доза г + 0.5 г, в/в)",
             "SetInjectionQuick(VSetText,1,5,\"нитро\",doza*1000+0.5*1000,cVV,UnitMG);VSetText=\"\";"},
            {"ввести(1, нитро, 2 * ( доза + 1 ) г/час)",
             "SetInjection(VSetText,0,1,5,\"нитро\",2*(doza+1)*1000,UnitMG,0);VSetText=\"\";"},
            {"ввести(1, нитро, доза + 1 мл/час)", "SetInjection(VSetText,0,1,5,\"нитро\",doza+1,UnitMl,0);VSetText=\"\";"},
            {"ввести_быстро(1, нитро, доза + 1 мг, в/в)",
             "SetInjectionQuick(VSetText,1,5,\"нитро\",doza+1,cVV,UnitMG);VSetText=\"\";"},
        });
}

// A pump given by a variable reaches every infusion statement as written;
// a pump that is neither a number nor a declared variable, or an
// expression, is refused, since it would reach another pump.
TEST_F(RuntimeStatementTest, PumpGivenByAVariableReachesEveryStatement) {
    // The pump variable may be written in any case (А gives a) and reaches each call's pump
    // position under its C++ name, unchanged.
    ExpectWritten({
        {"ввести_быстро(а, морфин, 5 мг, в/в)", "SetInjectionQuick(VSetText,a,1,\"морфин\",5,cVV,UnitMG);VSetText=\"\";"},
        {"ввести_быстро(\"Т\", А, морфин, 5 мг, в/в)", "SetInjectionQuick(\"Т\",a,1,\"морфин\",5,cVV,UnitMG);VSetText=\"\";"},
        {"ввести(а, нитро, 2 мг/час)", "SetInjection(VSetText,0,a,5,\"нитро\",2,UnitMG,0);VSetText=\"\";"},
        {"вводить(а, нитро, 2 мг/час, 1 ч, 1 мг/час, 1 ч)",
         "SetInjection(VSetText,1,a,5,\"нитро\",2,UnitMG,3600,1,UnitMG,3600);VSetText=\"\";"},
        {"н = вводить(б, нитро, 2 мг/час)", "n= SetInjection(VSetText,1,b,5,\"нитро\",2,UnitMG,0);VSetText=\"\";"},
        {"изменить_скорость(а, нитро, 2 мл/час)", "SetInjectionVelocity(a,5,\"нитро\",2,UnitMl);"},
        {"закончить_введение(а)", "SetInjectionStop(a);"},
    });
    // The refusal is the pump's text exactly as written, spaces kept ("а + 1"), followed by this
    // advice.
    const std::string advice = " - некорректный номер инфузомата: номер задается числом от 0 до 50 или именем переменной";
    const struct {
        const char* line;
        const char* pump;
    } refused[] = {
        {"ввести(а + 1, нитро, 2 мг/час)", "а + 1"},
        {"ввести_быстро(икс, морфин, 5 мг, в/в)", "икс"},
        {"вводить(\"Т\", 2 * а, нитро, 2 мг/час)", "2 * а"},
        {"изменить_скорость(н + 1, нитро, 2 мл/час)", "н + 1"},
        {"изменить_скорость(икс, нитро, 2 мл/час)", "икс"},
        // A number with a fraction or an exponent is no pump number.
        {"ввести(1e1, нитро, 2 мг/час)", "1e1"},
        {"изменить_скорость(2.9, нитро, 2 мл/час)", "2.9"},
        {"ввести_быстро(1.5, морфин, 5 мг, в/в)", "1.5"},
    };
    // Each refusal gives kBadStatement and exactly one message, so a second diagnostic for the
    // same line would fail the vector comparison.
    for (const auto& c : refused) {
        EXPECT_EQ(Statement(c.line), "code " + std::to_string(kBadStatement)) << c.line;
        EXPECT_EQ(messages_, std::vector<std::string>{Context(c.line) + c.pump + advice}) << c.line;
    }
}

// This workstation carries out no drug statement: each text that holds one
// tells the author so once, at its first drug statement, and still
// translates.
TEST_F(RuntimeStatementTest, DrugStatementsAreNotedOncePerText) {
    // The note carries no line header of its own; the expectation below prefixes it with the
    // header of the first drug statement's line.
    const std::string note =
        "Замечание: эта рабочая станция не выполняет операторы введения лекарств (ввести..., вводить..., "
        "изменить_скорость, закончить_введение): инфузоматы не получат команды, а назначение будет показано "
        "персоналу красной строкой как невыполненное программой";
    const struct {
        const char* statements;
        // A null pointer marks a text without drug statements, for which no message at all is
        // expected.
        const char* noted_line;  // the line named, or null for no note
        int number = 3;          // its number
    } cases[] = {
        {"ввести_быстро(\"Введите морфин 5 мг в/в\", 1, морфин, 5 мг, в/в)\nвводить(2, нитро, 2 мг/час)",
         "ввести_быстро(\"Введите морфин 5 мг в/в\", 1, морфин, 5 мг, в/в)"},
        {"вывод(\"а\")\nвводить(2, нитро, 2 мг/час)\nзакончить_введение(2)", "вводить(2, нитро, 2 мг/час)", 4},
        {"изменить_скорость(1, нитро, 2 мл/час)", "изменить_скорость(1, нитро, 2 мл/час)"},
        {"закончить_введение(1)\nзакончить_введение(2)", "закончить_введение(1)"},
        {"н = ввести(1, нитро, 2 мг/час)", "н = ввести(1, нитро, 2 мг/час)"},
        {"вывод(\"без лекарств\")", nullptr},
    };
    // Translate is called directly rather than through Statement, because a case holds several
    // lines. ASSERT_EQ ends the test at the first text that does not translate with 0.
    for (const auto& c : cases) {
        messages_.clear();
        ASSERT_EQ(Translate(std::string(kPrefix) + c.statements + kSuffix), 0) << c.statements;
        if (c.noted_line) {
            // One message even with two drug statements in a text, and it names the first one, not
            // the last.
            EXPECT_EQ(messages_, std::vector<std::string>{"Строка #" + std::to_string(c.number) + ": <" +
                                                          c.noted_line + ">\n" + note})
                << c.statements;
        } else {
            EXPECT_TRUE(messages_.empty()) << c.statements;
        }
    }
}

// A staged infusion of many stages, with far more than 99 commas and a
// stage text longer than 1024 characters, is written in full; the line
// still fits the line buffer's 4999 characters.
TEST_F(RuntimeStatementTest, LongStagedInfusionIsWrittenInFull) {
    // Sixty stages give 1 + 2 × 60 = 121 commas in the source line.
    std::string line = "вводить(1, нитро";
    std::string expected = "SetInjection(VSetText,1,1,5,\"нитро\"";
    for (int stage = 0; stage < 60; ++stage) {
        std::string dose = "1", dose_code = "1";
        // Only stage 30 gets 300 extra terms: its dose is "1" plus 300 × " + 1", 1201 characters
        // of source and 601 characters of C++ ("1" plus 300 × "+1").
        for (int i = 0; i < (stage == 30 ? 300 : 0); ++i) {
            dose += " + 1";
            dose_code += "+1";
        }
        // Stage n lasts n + 1 seconds, so the durations run from 1 to 60 and are written
        // unchanged.
        line += ", " + dose + " мг/час, " + std::to_string(stage + 1) + " сек";
        expected += "," + dose_code + ",UnitMG," + std::to_string(stage + 1);
    }
    line += ")";
    // size() counts UTF-8 bytes, so each Cyrillic letter counts twice. The assertion keeps the
    // test about the statement's length, not about reaching that buffer's limit.
    ASSERT_LT(line.size(), 4999u);
    expected += ");VSetText=\"\";";
    // No stop flag is asked for here; only the written line is compared.
    EXPECT_EQ(Statement(line), expected);
    // Only the note that the workstation carries out no drug statement.
    EXPECT_EQ(messages_.size(), 1u);
}

// One refusal: the line, the result code expected and the single message expected after Context's
// header.
struct Refused {
    const char* line;
    int code;
    std::string message;
};

// Two result codes appear. установить_интервал, спать, задать_текст and the infusion statements
// give kBadStatement. установить_диурез, спать_до_ок, активировать_блок, вызов_врача, вывод,
// выход, остановить_алгоритм and мультивыбор give kBadRuntimeStatement.
TEST_F(RuntimeStatementTest, RefusalsWithTheirMessages) {
    const std::string interval_example = "Пример задания интервала: 'установить_интервал(чсс,1сек)'";
    const std::string inline_number = "Значение интервала должно быть задано в виде: 'Nсек', где N - число";
    const std::string interval_number =
        "Значение интервала должно быть задано в виде: 'Nч', или 'Nмин', или 'Nсек', где N - число";
    const std::string interval_unit = "Единицы измерения длины интервала должны быть либо `сек', либо `мин', `ч'";
    const std::string duration = "Время должно задаваться в виде '[x ч] [y мин] [z сек]'";
    const std::string quick_example =
        "Пример быстрого ввода: 'ввести_быстро(1,фурасемид, 40мг, в/в)' или "
        "'ввести_быстро(\"Введите Фурасемид 40мг в/в\",1,фурасемид, 40мг, в/в)'";
    // Compared with quick_example, this text has two spaces before "или". Each refusal is matched
    // against its own text: missing parameters give quick_example, a missing comma after the drug
    // gives this one.
    const std::string quick_shape =
        "Пример быстрого ввода: 'ввести_быстро(1,фурасемид, 40мг, в/в)'  или "
        "'ввести_быстро(\"Введите Фурасемид 40мг в/в\",1,фурасемид, 40мг, в/в)'";
    // Shared by two messages that differ only in their opening: the plain infusion example and the
    // assignment form, which starts with "НОМЕР_ИНФУЗОМАТА=".
    const std::string injection_tail =
        "ВВОДИТЬ_И_ЖДАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас)' или "
        "'ВВЕСТИ_НАЧАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас, 1час)' или "
        "'ВВОДИТЬ_И_ЖДАТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас,1час,"
        "ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА/10 мг/кгчас,2час)'";
    const std::string injection_example = "Пример введения лекарства: '" + injection_tail;
    const std::string rate_unit =
        "Единицы измерения объема должны быть либо `мл/кгчас', либо `мг/кгчас', либо `г/кгчас', либо "
        "`мл/час', либо `мг/час', либо `г/час'";
    const std::string mixed = "Нельзя в одной формуле одновременно использовать объемные и весовые единицы измерения";
    const std::string velocity_example =
        "Пример введения лекарства: 'ИЗМЕНИТЬ_СКОРОСТЬ(1,Нитроглицерин,ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА мг/кгчас)'";
    const std::string activation =
        "Активация  блока должна иметь вид: 'активировать_блок(ИмяБлока,ПериодВызова)' или "
        "'активировать_блок(ИмяБлока,ПериодВызова),ВремяНачальнойЗадержки'";
    const std::string doctor =
        "Вызов врача должен иметь вид: 'вызов_врача(\"сообщение\")' или 'вызов_врача(\"сообщение\",время_ожидания)'";
    const std::string output = "Операция вывода сообщения должна иметь вид: 'вывод(\"сообщение\")'";
    const std::string sleep_until_ok = "Оператор ожидания должен иметь примерный вид: 'спать_до_ок(10мин)";

    // An interval is one whole number and its unit: a fraction or a second
    // pair would be dropped from the time.
    const std::string fraction = "Значение интервала <1.5> должно быть целым числом: дробная часть была бы отброшена "
                                 "(пишите, например, '90 сек' вместо '1.5 мин')";
    // Builds the message for a second time pair. words is the pair that would be lost, e.g. "30
    // сек" from "1 мин 30 сек".
    const auto extra = [](const char* words) {
        return std::string("Интервал задается одним числом и единицей измерения: <") + words +
               "> не было бы учтено (пишите, например, '90 сек' вместо '1 мин 30 сек')";
    };
    // A few cases are easy to misread. 1e3 is refused as a fraction although it is whole; 99999999
    // ч gets the same message as a non-number; a pump of 51 or 52 is out of range;
    // активировать_блок(вход) is refused as if no such block existed; a doctor's time without a
    // unit (60) is refused.
    const Refused cases[] = {
        {"установить_интервал(чдд, 1.5 мин)", kBadStatement, fraction},
        {"спать(1.5 мин)", kBadStatement, fraction},
        {"спать(1e3 сек)", kBadStatement,
         "Значение интервала <1e3> должно быть целым числом: дробная часть была бы отброшена (пишите, например, "
         "'90 сек' вместо '1.5 мин')"},
        {"установить_диурез(1.5 ч)", kBadRuntimeStatement, fraction},
        {"спать_до_ок(\"Ждём\", 1.5 мин)", kBadRuntimeStatement, fraction},
        {"спать(1 мин 30 сек)", kBadStatement, extra("30 сек")},
        {"установить_интервал(чсс, 1 ч 30 мин)", kBadStatement, extra("30 мин")},
        {"установить_диурез(1 ч 30 мин)", kBadRuntimeStatement, extra("30 мин")},
        {"спать_до_ок(\"Ждём\", 10 мин 30 сек)", kBadRuntimeStatement, extra("30 сек")},
        {"установить_интервал(пульс, 1 сек)", kBadStatement, "Интервал можно задавать только для чсс, чдд, ад, спо2, spo2"},
        {"установить_интервал(чсс 1 сек)", kBadStatement, interval_example},
        {"установить_интервал(чсс)", kBadStatement, interval_example},
        {"установить_интервал(чсс, х сек)", kBadStatement, inline_number},
        {"установить_интервал(чсс, 99999999 ч)", kBadStatement, inline_number},
        {"установить_интервал(чсс, 1 сутки)", kBadStatement, interval_unit},
        {"спать()", kBadStatement, "Пример задания интервала: 'спать(10сек)'"},
        {"спать(1 неделя)", kBadStatement, interval_unit},
        {"установить_диурез(х ч)", kBadRuntimeStatement, interval_number},
        {"установить_диурез 1 ч", kBadRuntimeStatement, "Пример задания интервала: 'установить_диурез(1сек)'"},
        {"спать_до_ок(10мин)", kBadRuntimeStatement, interval_number},
        {"спать_до_ок(\"Ждём\", 10 лет)", kBadRuntimeStatement, interval_unit},
        {"спать_до_ок \"Ждём\" , 1", kBadRuntimeStatement, sleep_until_ok},
        {"задать_текст(\"т\"", kBadStatement,
         "Пример задания текста для подтверждения ввода: 'ЗАДАТЬ_ТЕКСТ(\"Непрерывно вводить Нитроглицерин со "
         "скоростью\"+Строка(ДОЗА_НИТРОГЛИЦЕРИН*ИД_МАССА)+\"мг/кгчас\")'"},
        {"ввести_быстро(1, нитро)", kBadStatement, quick_example},
        {"ввести_быстро(\"Текст\" 1 нитро 1 мг в/в)", kBadStatement, quick_example},
        {"ввести_быстро(51, нитро, 1 мг, в/в)", kBadStatement, "51 - некорректный номер инфузомата"},
        {"ввести_быстро(99999999999, нитро, 1 мг, в/в)", kBadStatement, "99999999999 - некорректный номер инфузомата"},
        {"ввести_быстро(1, аспирин, 1 мг, в/в)", kBadStatement, "аспирин - неизвестный препарат"},
        {"ввести_быстро(1, нитро 1 мг, в/в)", kBadStatement, quick_shape},
        {"ввести_быстро(1, нитро, 1 мг, внутрь)", kBadStatement,
         "Последний параметр должен указывать тип введения: 'в/в' или 'в/м'"},
        {"ввести_быстро(1, нитро, 1, в/в)", kBadStatement,
         "Единицы измерения объема должны быть либо `мл', либо `мг', либо `г'"},
        {"ввести_быстро(1, нитро, 1 мг + 1 мл, в/в)", kBadStatement, mixed},
        {"вводить(1, нитро)", kBadStatement, injection_example},
        {"вводить(1, нитро, 2 мг/кгчас, 1 ч 30)", kBadStatement, duration},
        {"вводить(1, нитро, 2 мг/кгчас + 1 мл/час)", kBadStatement, mixed},
        {"вводить(1, нитро, 2)", kBadStatement, rate_unit},
        {"вводить(1, нитро, 2 мг, 1 ч)", kBadStatement, rate_unit},
        {"вводить(1, нитро 2 мг/час 1 ч)", kBadStatement, injection_example},
        {"вводить(\"Текст\" 1 нитро 2 мг/час)", kBadStatement, injection_example},
        {"вводить(1, нитро, 2 мг/кгчас, 1 час, 1, 30 мин)", kBadStatement, rate_unit},
        {"вводить(1, нитро, 2 мг/кгчас, 1 час, 1 мг/час, 30 лет)", kBadStatement, duration},
        {"ввести(52, нитро, 2 мг/час)", kBadStatement, "52 - некорректный номер инфузомата"},
        {"ввести(1, витамин, 2 мг/час)", kBadStatement, "витамин - неизвестный препарат"},
        {"н = ввести(1)", kBadStatement, "Пример введения лекарства: 'НОМЕР_ИНФУЗОМАТА=" + injection_tail},
        {"н = вводить(1, нитро, 2)", kBadStatement, rate_unit},
        {"закончить_введение ( 1 2", kBadStatement, "Пример остановки введения лекарства: 'закончить_введение(1)'"},
        {"изменить_скорость(1, нитро)", kBadStatement, velocity_example},
        {"изменить_скорость(1, аспирин, 2 мг/час)", kBadStatement, "аспирин - неизвестный препарат"},
        {"изменить_скорость(1, нитро 2 мг/час)", kBadStatement, velocity_example},
        {"изменить_скорость(1, нитро, 2)", kBadStatement,
         "Единицы измерения объема должны быть либо `мл/кгчас', либо `мг/кгчас', либо `г/кгчас'"},
        {"активировать_блок(нет_такого, 1 ч)", kBadRuntimeStatement, "Блока с именем <нет_такого> не существует"},
        {"активировать_блок(вход, 1 ч)", kBadRuntimeStatement, "Блока с именем <вход> не существует"},
        {"активировать_блок(контроль 1 ч 30 сек)", kBadRuntimeStatement, activation},
        {"активировать_блок(контроль)", kBadRuntimeStatement, activation},
        {"активировать_блок(контроль, 1 сутки)", kBadRuntimeStatement, duration},
        {"активировать_блок(контроль, 1 ч, 30)", kBadRuntimeStatement, duration},
        {"вызов_врача()", kBadRuntimeStatement, doctor},
        {"вызов_врача \"Т\" , 1", kBadRuntimeStatement, doctor},
        {"вызов_врача(\"Т\", 60)", kBadRuntimeStatement, duration},
        {"вывод()", kBadRuntimeStatement, output},
        {"вывод(\"а\" + \"б\")", kBadRuntimeStatement, output},
        {"вывод(доза)", kBadRuntimeStatement, output},
        {"выход сейчас", kBadRuntimeStatement, "Операция завершения работы блока должна иметь вид: 'выход'"},
        {"остановить_алгоритм сразу", kBadRuntimeStatement,
         "Операция завершения работы алгоритма должна иметь вид: 'ОСТАНОВИТЬ_АЛГОРИТМ'"},
    };
    // Each case goes through Statement, so спать_до_ок lines stand in the periodic block. Their
    // refusals here come from the form of the time, not from the block they stand in.
    for (const Refused& c : cases) {
        EXPECT_EQ(Statement(c.line), "code " + std::to_string(c.code)) << c.line;
        EXPECT_EQ(messages_, std::vector<std::string>{Context(c.line) + c.message}) << c.line;
    }
}

// A declared строки variable as the text of a statement is written under
// its C++ name, as a number variable is in an expression.
TEST_F(RuntimeStatementTest, StringVariablesAsTextsAreWrittenUnderTheirCppNames) {
    // строки declares text variables, one with an initial value. Names match in any case
    // (СООБЩЕНИЕ). The second block, ждущий, is periodic, so спать_до_ок is allowed there.
    ASSERT_EQ(Translate("строки Сообщение = \"Внимание\", ожидание\n"
                        "блок вход\n"
                        "вывод(сообщение)\n"
                        "вызов_врача(СООБЩЕНИЕ)\n"
                        "вызов_врача(сообщение, 1 мин)\n"
                        "вызов_врача(сообщение + \" !\")\n"
                        "задать_текст(сообщение + \" мг\")\n"
                        "конец_блока\n"
                        "блок ждущий ( период )\n"
                        "спать_до_ок(ожидание)\n"
                        "спать_до_ок(ожидание, 10 мин)\n"
                        "конец_блока\n"),
              0)
        << (messages_.empty() ? "" : messages_[0]);
    // The declaration keeps its initial value. The entry block ends with WaitThreadsEnd() before
    // returning; the periodic block just returns 0. A string variable is written plainly, without
    // ToString.
    EXPECT_EQ(Body(),
              "CString soobshhjenije=\"Внимание\", ozhidanije;\n"
              "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
              "CHK_TOTAL_STOP\n  Output(soobshhjenije);\n"
              "CHK_TOTAL_STOP\n  CallDoctor(soobshhjenije);\n"
              "CHK_TOTAL_STOP\n  CallDoctor(soobshhjenije,60);\n"
              "CHK_TOTAL_STOP\n  CallDoctor(soobshhjenije+\" !\");\n"
              "CHK_TOTAL_STOP\n  VSetText=(soobshhjenije+\" мг\");\n"
              "WaitThreadsEnd();\nreturn 0;\n}\n"
              "extern \"C\" int PASCAL EXPORT zhdushhijj()\n{CString VSetText;\n"
              "CHK_TOTAL_STOP\n  SleepBeforeOK(ozhidanije);\n"
              "CHK_TOTAL_STOP\n  SleepBeforeOK(ozhidanije,600);\n"
              "return 0;\n}\n");
    // A name that is no string variable is still no message for вывод.
    EXPECT_EQ(Statement("вывод(сообщение)"), "code " + std::to_string(kBadRuntimeStatement));
}

// In the entry block спать_до_ок would return at once without a window
// (the run-time waits for the doctor only in a block of its own thread): it
// is refused there, in every form, naming the line.
TEST_F(RuntimeStatementTest, SleepUntilOkIsRefusedInTheEntryBlock) {
    // The whole refusal text is compared, so any change to its wording fails this test.
    const std::string refusal =
        "Оператор `спать_до_ок' в блоке `вход' не выполнился бы: ожидание врача работает только в периодическом "
        "блоке. Перенесите его в периодический блок или пишите `вызов_врача'";
    // Each of the three forms is tried: a text and a time, an empty list, and a text alone.
    for (const char* line : {"спать_до_ок(\"Из входа: подтвердите\", 1 мин)", "спать_до_ок()", "спать_до_ок(\"Ждём\")"}) {
        messages_.clear();
        // Translate is called directly: Statement would move a line starting with спать_до_ок into
        // the periodic block.
        EXPECT_EQ(Translate(std::string(kPrefix) + line + kSuffix), kBadRuntimeStatement) << line;
        EXPECT_EQ(messages_, std::vector<std::string>{Context(line) + refusal}) << line;
    }
}

// Reported as an assignment reports it: every failure has its message.
TEST_F(RuntimeStatementTest, MultipleChoiceWithAnUnknownFunctionIsReported) {
    // функция is neither a declared variable nor a known function, so translation stops on the
    // third argument.
    const char line[] = "мультивыбор(\"Т\", \"Л\", функция(а))";
    EXPECT_EQ(Statement(line), "code " + std::to_string(kBadRuntimeStatement));
    // Exactly one message, naming the unknown function in quotes after the usual line header.
    EXPECT_EQ(messages_, std::vector<std::string>{Context(line) + "Некорректное имя функции 'функция'"});
}

// The confirmation text set by задать_текст is what the next infusion
// passes, and each infusion empties it again.
TEST_F(RuntimeStatementTest, ConfirmationTextReachesTheNextInfusion) {
    // The three statements stand on consecutive lines of the entry block, so their written lines
    // follow each other in Body.
    ASSERT_EQ(Translate(std::string(kPrefix) +
                        "задать_текст(\"Ввести \" + строка(доза))\n"
                        "ввести_быстро(1, нитро, доза мг, в/в)\n"
                        "ввести(1, нитро, доза мг/час)" +
                        kSuffix),
              0);
    // The check needs the three lines in this order, each separated by its stop check. The text
    // set by задать_текст is passed by the first infusion through VSetText, which that call then
    // empties, so the second infusion passes the empty text. A dose in мг is written without
    // conversion.
    EXPECT_NE(Body().find("  VSetText=(\"Ввести \"+ToString(doza));\nCHK_TOTAL_STOP\n"
                          "  SetInjectionQuick(VSetText,1,5,\"нитро\",doza,cVV,UnitMG);VSetText=\"\";\nCHK_TOTAL_STOP\n"
                          "  SetInjection(VSetText,0,1,5,\"нитро\",doza,UnitMG,0);VSetText=\"\";\n"),
              std::string::npos)
        << Body();
}

}  // namespace
}  // namespace translator::testing
