// The driver: reading of lines, the two passes, the header, the shape of
// the code file, the dispatch, the writing rule and the result codes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "translator/testing/message_hook.h"
#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace translator::testing {
namespace {

const char kIncludes[] = "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n";

using DriverTest = TranslateTest;

TEST_F(DriverTest, EmptySourceGivesIncludesAndHeaderWithoutBlocks) {
    ASSERT_EQ(Translate(""), 0);
    EXPECT_EQ(Code(), kIncludes);
    const std::string header = Header();
    EXPECT_NE(header.find("#define CHK_TOTAL_STOP"), std::string::npos);
    EXPECT_EQ(header.find("// блок"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "Brevix" / "TranslateQ.h"), header);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(DriverTest, FirstLineCommentNamesTheAlgorithm) {
    ASSERT_EQ(Translate("// Вентиляция Легких  \r\nблок вход\r\nконец_блока\r\n"), 0);
    EXPECT_EQ(Code(), std::string(kIncludes) +
                          "extern \"C\" const char* PASCAL EXPORT GetAlgName(){static char s[]=\" Вентиляция "
                          "Легких\";return s;}\n"
                          "// вентиляция легких\n"
                          "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
                          "WaitThreadsEnd();\nreturn 0;\n}\n");
    EXPECT_EQ(Work.AlgorithmName, " Вентиляция Легких");
}

TEST_F(DriverTest, AlgorithmNameIsEscapedAsCString) {
    ASSERT_EQ(Translate("//a\"b\\c\td\n"), 0);
    EXPECT_NE(Code().find("static char s[]=\"a\\\"b\\\\c\\011d\";return s;}\n"), std::string::npos);
}

TEST_F(DriverTest, ContinuedLinesJoinAndNumberTheLastPhysicalLine) {
    ASSERT_EQ(Translate("/\\\n/ имя продолжение\nпеременные 1\\\n\\\n2\n"), kBadVariables);
    // No GetAlgName: line 1 is continued, so the logical line, a comment once
    // joined, starts at line 1 but ends on line 2.
    EXPECT_EQ(Code().find("GetAlgName"), std::string::npos);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Строка #5: <переменные 12>\nПеременная <12> должна начинаться с буквы или "
                            "символа подчеркивания");
}

// The compiler joins the line after a backslash at a line's end (blanks
// between them included) to it: a comment ending so would swallow the next
// statement.
TEST_F(DriverTest, NoWrittenLineEndsInABackslash) {
    const struct {
        const char* source;
        const char* body;
    } cases[] = {
        {"блок вход\nвывод(\"Стоп\") // См. ниже\\ \nостановить_алгоритм\nконец_блока\n",
         "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\nCHK_TOTAL_STOP\n"
         "  Output(\"Стоп\");// см. ниже\n  TotalStop();return 0;\nWaitThreadsEnd();\nreturn 0;\n}\n"},
        {"x y z\\", "x y z\n"},
        {"  // два \\ \\\t\\  \nx;", "// два \nx;\n"},
        {"f(); // \\\\ \ng();", "f(); // \ng();\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Translate(c.source), 0) << c.source;
        EXPECT_EQ(Body(), c.body) << c.source;
    }
    // Line 1 ends in a backslash and a blank: the algorithm's name keeps it,
    // its comment line does not.
    ASSERT_EQ(Translate("//Имя\\ \nпеременные а\n"), 0);
    EXPECT_EQ(Code(), std::string(kIncludes) +
                          "extern \"C\" const char* PASCAL EXPORT GetAlgName(){static char s[]=\"Имя\\\\\";return s;}\n"
                          "//имя\n"
                          "double a;\n");
}

// A comment that ends in a backslash would take the next line into
// itself: such a line is refused in the first pass, naming both lines, and
// nothing is written.
TEST_F(DriverTest, ACommentThatEndsInABackslashIsRefused) {
    const std::string advice = "> стала бы его продолжением. Уберите \"\\\" в конце комментария";
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"блок вход\nвывод(\"Стоп\") // См. ниже\\\nостановить_алгоритм\nконец_блока\n",
         "Строка #2: <вывод(\"Стоп\") // См. ниже\\>\nКомментарий кончается знаком \"\\\": строка #3 "
         "<остановить_алгоритм"},
        {"// заметка\\\r\n  остановить_алгоритм  \r\n",
         "Строка #1: <// заметка\\>\nКомментарий кончается знаком \"\\\": строка #2 <остановить_алгоритм"},
        // A continued line whose second part is a comment ending so.
        {"блок вход\nx = 1 \\\n// и ещё\\\nостановить_алгоритм\nконец_блока\n",
         "Строка #3: <x = 1 // и ещё\\>\nКомментарий кончается знаком \"\\\": строка #4 <остановить_алгоритм"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        std::filesystem::remove_all(dir_ / "out");
        std::filesystem::create_directories(dir_ / "out");
        EXPECT_EQ(Translate(c.source), kBadStatement) << c.source;
        EXPECT_EQ(messages_, std::vector<std::string>{c.message + advice}) << c.source;
        EXPECT_FALSE(std::filesystem::exists(output_path_));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "TranslateQ.h"));
        std::string code, header;
        messages_.clear();
        EXPECT_EQ(TranslateProtocolText(c.source, code, header), kBadStatement);
        EXPECT_EQ(messages_.size(), 1u);
    }
    // "//" in a quoted text is no comment, and a backslash at the end of the
    // last line continues nothing.
    messages_.clear();
    ASSERT_EQ(Translate("блок вход\nвывод(\"a // b\") \\\n\nконец_блока\n// конец \\"), 0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_NE(Body().find("  Output(\"a // b\");\n"), std::string::npos) << Body();
}

// Lines are read up to the line buffer's 4999 characters: a longer physical
// or joined line, or a source without end, is refused before anything is
// written.
TEST_F(DriverTest, LinesLongerThanTheLineBufferAreRefused) {
    const std::string refusal = ": строка длиннее 4999 знаков, трансляция не выполнялась";
    const std::string fits = "// " + std::string(4996, 'x');
    ASSERT_EQ(fits.size(), 4999u);
    ASSERT_EQ(Translate(fits + "\r\nблок вход\nконец_блока\n"), 0);
    EXPECT_TRUE(messages_.empty());
    const struct {
        std::string source;
        int line;
    } cases[] = {
        {"блок вход\n" + fits + "y\nконец_блока\n", 2},
        {"блок вход\nконец_блока\n" + fits + "y", 3},
        // Joined from three lines that fit.
        {"блок вход\nx = " + std::string(2000, '1') + "\\\n" + std::string(2000, '2') + "\\\n" +
             std::string(1000, '3') + "\nконец_блока\n",
         4},
    };
    for (const auto& c : cases) {
        messages_.clear();
        std::filesystem::remove_all(dir_ / "out");
        std::filesystem::create_directories(dir_ / "out");
        EXPECT_EQ(Translate(c.source), kCannotRead) << c.line;
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #" + std::to_string(c.line) + refusal});
        EXPECT_FALSE(std::filesystem::exists(output_path_));
        std::string code, header;
        messages_.clear();
        EXPECT_EQ(TranslateProtocolText(c.source, code, header), kCannotRead);
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #" + std::to_string(c.line) + refusal});
    }
    // A device that never ends a line.
    messages_.clear();
    EXPECT_EQ(TranslateProtocol("/dev/zero", output_path_.string()), kCannotRead);
    EXPECT_EQ(messages_, std::vector<std::string>{"Строка #1" + refusal});
    EXPECT_FALSE(std::filesystem::exists(output_path_));
}

// "(int)" goes after the "[" of code only: string and character literals
// and comments are written as they stand.
TEST_F(DriverTest, IndexCastsNeverEnterLiteralsOrComments) {
    ASSERT_EQ(Translate("переменные м [ 2 ]\n"
                        "блок вход\n"
                        "вывод(\"Сигнал [Тревога]\")\n"
                        "f(\"a\\\"[\", b[1], '[', '\\'', e[2]); // f[3]\n"
                        "g(\"\\\\\", u[4]);\n"
                        "м [ 1 ] = м [ 0 ] // g[5]\n"
                        "конец_блока\n"),
              0);
    EXPECT_EQ(Body(),
              "double m[(int)2];\n"
              "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
              "CHK_TOTAL_STOP\n"
              "  Output(\"Сигнал [Тревога]\");\n"
              "  f(\"a\\\"[\", b[(int)1], '[', '\\'', e[(int)2]); // f[3]\n"
              "  g(\"\\\\\", u[(int)4]);\n"
              "CHK_TOTAL_STOP\n"
              "  m[(int)ArrayIndex(1,2,\"м\",\"Строка #6: <м [ 1 ] = м [ 0 ] // g[5]>\")]=m[(int)ArrayIndex(0,2,\"м\",\"Строка #6: <м [ 1 ] = м [ 0 ] // g[5]>\")];// g[5]\n"
              "WaitThreadsEnd();\nreturn 0;\n}\n");
}

TEST_F(DriverTest, WritingRuleForCommentsBlankLinesCopiesAndBrackets) {
    ASSERT_EQ(Translate("переменные м [ 3 ], н\n"
                        "блок вход\n"
                        "   // Комментарий Строкой\n"
                        "\n"
                        "  printf(\"[a]\", m[1]); // Как Есть  \n"
                        "н = м [ н ] // Присвоить\n"
                        "конец_блока\n"),
              0);
    EXPECT_EQ(Body(),
              "double m[(int)3], n;\n"
              "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
              "  // комментарий строкой\n"
              "  \n"
              "  printf(\"[a]\", m[(int)1]); // Как Есть\n"
              "CHK_TOTAL_STOP\n"
              "  n=m[(int)ArrayIndex(n,3,\"м\",\"Строка #6: <н = м [ н ] // Присвоить>\")];// присвоить\n"
              "WaitThreadsEnd();\nreturn 0;\n}\n");
}

TEST_F(DriverTest, HeaderDeclaresTheBlocksOfPassOne) {
    ASSERT_EQ(Translate("блок вход ( интервал = 1 сек )\nконец_блока\n"
                        "блок Контроль_1 ( интервал = 5 мин )\nконец_блока\n"),
              0);
    const std::string header = Header();
    EXPECT_NE(header.find("extern \"C\" int PASCAL EXPORT vkhod(); // блок вход\n"), std::string::npos);
    EXPECT_NE(header.find("extern \"C\" int PASCAL EXPORT kontroljl_1(); // блок контроль_1\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "Brevix" / "TranslateQ.h"), header);
}

TEST_F(DriverTest, PassOneRefusalsWriteNothing) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"блок а ( интервал = 1 сек )\nконец_блока\nблок А ( интервал = 2 сек )",
         "Строка #3: <блок А ( интервал = 2 сек )>\nБлок <а> встречается дважды"},
        {"\n  блок контроль  \n", "Строка #2: <блок контроль>\n в блоке должен быть параметр, заадющий частоту вызова"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        std::filesystem::remove_all(dir_ / "out");
        std::filesystem::create_directories(dir_ / "out");
        EXPECT_EQ(Translate(c.source), kCannotRead) << c.source;
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(output_path_));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "TranslateQ.h"));
    }
}

TEST_F(DriverTest, TwoWordBlockWithCommentPassesAndHasNoInterval) {
    ASSERT_EQ(Translate("блок контроль // без периода\nконец_блока\n"), 0);
    EXPECT_EQ(Body(), "extern \"C\" int PASCAL EXPORT kontroljl()\n{CString VSetText;// без периода\n"
                      "return 0;\n}\n");
}

TEST_F(DriverTest, UnreadableSource) {
    const std::string missing = (dir_ / "nothing.txt").string();
    EXPECT_EQ(TranslateProtocol(missing, output_path_.string()), kCannotRead);
    EXPECT_EQ(messages_, std::vector<std::string>{"Не удается прочитать файл <" + missing + ">"});
}

TEST_F(DriverTest, HeaderFolderMissing) {
    WriteFile(source_path_, "");
    const std::string output = (dir_ / "missing" / "lib.cpp").string();
    EXPECT_EQ(TranslateProtocol(source_path_.string(), output), kCannotWrite);
    EXPECT_EQ(messages_, std::vector<std::string>{"Не удается открыть файл <" + (dir_ / "missing").string() +
                                                  "/TranslateQ.h>"});
}

TEST_F(DriverTest, CodeFileThatCannotBeWrittenIsAFailure) {
    WriteFile(source_path_, "");
    std::filesystem::create_directories(dir_ / "out" / "lib.cpp");
    EXPECT_EQ(TranslateProtocol(source_path_.string(), output_path_.string()), kCannotWrite);
    EXPECT_EQ(messages_, std::vector<std::string>{"Не удается записать файл <" + output_path_.string() + ">"});
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out" / "TranslateQ.h"));
}

TEST_F(DriverTest, OutputPathWithoutFolderWritesHeaderInCurrentFolder) {
    WriteFile(source_path_, "блок вход\nконец_блока\n");
    ASSERT_EQ(TranslateProtocol(source_path_.string(), "lib.cpp"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "lib.cpp"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "TranslateQ.h"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Brevix" / "TranslateQ.h"));
}

TEST_F(DriverTest, HeaderWrittenIntoTheBuildFolderItselfStaysWhole) {
    WriteFile(source_path_, "блок а ( интервал = 1 сек )\nконец_блока\n");
    ASSERT_EQ(TranslateProtocol(source_path_.string(), "./Brevix/lib.cpp"), 0);
    EXPECT_NE(ReadFile(dir_ / "Brevix" / "TranslateQ.h").find("PASCAL EXPORT a(); // блок а"), std::string::npos);
}

// Every file a translation writes (the code file, the header beside it,
// the header's copy in the build folder) is checked against the protocol
// text by file, not by the spelling of its path: a translation that would
// write over its own source is refused, and no file anywhere changes.
TEST_F(DriverTest, AFileWrittenThatIsTheSourceIsRefusedAndNothingChanges) {
    namespace fs = std::filesystem;
    const std::string text = "// алгоритм\nблок вход\nконец_блока\n";
    fs::create_directory_symlink(dir_, dir_ / "alias");
    const auto files = [this] {
        std::map<fs::path, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            if (entry.is_regular_file() && !entry.is_symlink()) found[entry.path()] = ReadFile(entry.path());
        return found;
    };
    const fs::path code = dir_ / "out" / "lib.cpp";
    const struct {
        fs::path text;    // where the protocol text lies
        fs::path source;  // the source path given
        std::string output;
        fs::path refused;  // the file that is the source, as the message names it
        bool link = false;  // the source path is a symbolic link to the text
    } cases[] = {
        {source_path_, source_path_, source_path_.string(), source_path_},
        {source_path_, source_path_, "protocol.txt", "protocol.txt"},
        {source_path_, "protocol.txt", (dir_ / "out" / ".." / "protocol.txt").string(),
         dir_ / "out" / ".." / "protocol.txt"},
        {source_path_, source_path_, (dir_ / "alias" / "protocol.txt").string(), dir_ / "alias" / "protocol.txt"},
        // A source named through a link to the code file.
        {code, dir_ / "link.txt", code.string(), code, true},
        {dir_ / "out" / "TranslateQ.h", dir_ / "out" / "TranslateQ.h", code.string(), dir_ / "out" / "TranslateQ.h"},
        {dir_ / "Brevix" / "TranslateQ.h", dir_ / "Brevix" / "TranslateQ.h", code.string(),
         "./Brevix/TranslateQ.h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.string() + " -> " + c.output);
        messages_.clear();
        WriteFile(c.text, text);
        if (c.link) fs::create_symlink(c.text, c.source);
        const auto before = files();
        EXPECT_EQ(TranslateProtocol(c.source.string(), c.output), kCannotWrite);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(ReadFile(c.text), text);
        EXPECT_EQ(messages_, std::vector<std::string>{"Не удается открыть файл <" + c.refused.string() +
                                                      ">: это файл исходного текста <" + c.source.string() +
                                                      ">, трансляция не выполнялась"});
        if (c.link) fs::remove(c.source);
        fs::remove(c.text);
    }
}

TEST_F(DriverTest, SplitFailureInBothPasses) {
    const int result = Translate("блок вход\nf(\"нет пары)\nконец_блока\nблок б ( интервал = 1 сек )\n");
    EXPECT_EQ(result, kCannotSplit);
    const std::string context = "Строка #2: <f(\"нет пары)>\n";
    const std::string reason = context + "В строке <f(\"нет пары)>\nНе нашлась парная двойная кавычка:\n\"нет пары)";
    const std::string refusal = context + "Не удается разбить строку на слова: <f(\"нет пары)>";
    // Pass 1 reports and stops collecting there; pass 2 stops at the same line.
    EXPECT_EQ(messages_, (std::vector<std::string>{reason, refusal, reason, refusal}));
    EXPECT_EQ(Header().find("// блок б"), std::string::npos);
    EXPECT_EQ(Body(), "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n");
}

TEST_F(DriverTest, SplitFailureAfterAnAcceptedStatementShowsTheSourceLine) {
    EXPECT_EQ(Translate("переменные х\nблок вход\nх = 1 \"а\n"), kCannotSplit);
    ASSERT_EQ(messages_.size(), 4u);
    EXPECT_EQ(messages_[3], "Строка #3: <х = 1 \"а>\nНе удается разбить строку на слова: <х = 1 \"а>");
    EXPECT_EQ(Body(), "double kh;\nextern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\nCHK_TOTAL_STOP\n");
}

// Each row of the dispatch whose statement calls the protocol run-time:
// whether "CHK_TOTAL_STOP" comes first, and the code the translation ends
// with when the statement is refused (here: written outside a block).
TEST_F(DriverTest, RunTimeStatementRowsRefuseWithTheirCodes) {
    struct Case {
        const char* line;
        bool check_stop;
        int code;
    };
    const Case cases[] = {
        {"установить_интервал(чсс, 1 сек)", true, kBadStatement},
        {"задать_текст(\"т\")", true, kBadStatement},
        {"ввести_быстро(1, нитро, 5 мг, в/в)", true, kBadStatement},
        {"ввести_начать(1, нитро, 2 мг/час)", true, kBadStatement},
        {"вводить_и_ждать(1, нитро, 2 мг/час)", true, kBadStatement},
        {"закончить_введение(1)", true, kBadStatement},
        {"н = ввести(1, нитро, 2 мг/час)", true, kBadStatement},
        {"н = вводить(1, нитро, 2 мг/час)", true, kBadStatement},
        {"изменить_скорость(1, нитро, 2 мг/час)", true, kBadStatement},
        {"установить_диурез(1 час)", true, kBadRuntimeStatement},
        {"активировать_блок(вход, 1 мин)", true, kBadRuntimeStatement},
        {"вызов_врача(\"т\")", true, kBadRuntimeStatement},
        {"вывод(\"т\")", true, kBadRuntimeStatement},
        {"выход", true, kBadRuntimeStatement},
        {"остановить_алгоритм", false, kBadRuntimeStatement},
        {"спать_до_ок()", true, kBadRuntimeStatement},
        {"спать(1 сек)", true, kBadStatement},
        {"мультивыбор(\"т\", \"а\", н)", true, kBadRuntimeStatement},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const std::string source = std::string("переменные н\n") + c.line + "\n";
        EXPECT_EQ(Translate(source), c.code) << c.line;
        const std::string expected = std::string("double n;\n") + (c.check_stop ? "CHK_TOTAL_STOP\n" : "");
        EXPECT_EQ(Body(), expected) << c.line;
        EXPECT_EQ(messages_, std::vector<std::string>{std::string("Строка #2: <") + c.line + ">\nОператор вне блока"})
            << c.line;
    }
}

// The splitter drops a "!" that begins no "!=", so a statement holding one
// outside its texts and comment would lose its negation: refused with the
// code of its row. Copied lines keep it.
TEST_F(DriverTest, AnExclamationMarkInAStatementIsRefused) {
    const std::string refusal =
        "Знак '!' в операторе не допускается (кроме '!='): транслятор пропустил бы его, и условие стало бы "
        "обратным. Запишите условие без него, например 'а <= б' вместо '!(а > б)'";
    const struct {
        const char* line;
        int code;
        const char* written;  // before the refusal, after the entry block's head
    } cases[] = {
        {"если !( чсс != 100 ) то", kBadStatement, ""},
        {"иначе если !( спо2 > 90 ) то", kBadStatement, ""},
        {"пока ! флаг", kBadStatement, ""},
        {"флаг = ! флаг", kBadAssignment, ""},
        {"вызов_врача(\"Тревога\"!)", kBadRuntimeStatement, ""},
    };
    for (const auto& c : cases) {
        messages_.clear();
        const std::string source = std::string("переменные флаг\nблок вход\n") + c.line + "\nконец_блока\n";
        EXPECT_EQ(Translate(source), c.code) << c.line;
        EXPECT_EQ(Body(), std::string("double flag;\nextern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n") +
                              c.written)
            << c.line;
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #3: <" + std::string(c.line) + ">\n" + refusal})
            << c.line;
    }
    messages_.clear();
    ASSERT_EQ(Translate("блок вход\nесли чсс != 100 то\nвывод(\"Внимание!\") // стоп!\nконец_если\n"
                        "задать_текст(\"C:\\\\\" + \"!\\\"!\")\n"
                        "if(!x) f(); // копия\nконец_блока\n"),
              0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Body(), "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n  if(vCHSS!=100){\nCHK_TOTAL_STOP\n"
                      "    Output(\"Внимание!\");// стоп!\n  }\nCHK_TOTAL_STOP\n  VSetText=(\"C:\\\\\"+\"!\\\"!\");\n  if(!x) f(); // копия\nWaitThreadsEnd();\nreturn 0;\n}\n");
}

// Any other character that the splitter would drop is refused in a
// statement, naming it: the code would lose it (10 % 3 became 103, & and |
// vanished between conditions). In texts, comments and copied lines it
// stays.
TEST_F(DriverTest, ACharacterTheSplitterDropsIsRefusedInAStatement) {
    const struct {
        const char* line;
        int code;
        const char* character;
    } cases[] = {
        {"флаг = 10 % 3", kBadAssignment, "%"},
        {"если спо2 < 90 & чсс > 100 то", kBadStatement, "&"},
        {"пока флаг | 1", kBadStatement, "|"},
        {"флаг = 1; флаг = 2", kBadAssignment, ";"},
        {"вывод(\"Т\") ? ", kBadRuntimeStatement, "?"},
        {"флаг = 2 \xB9 3", kBadAssignment, "\xB9"},
        {"флаг = 2 \x0C 3", kBadAssignment, "\\x0C"},
        {"если флаг > 1 то флаг = 0 конец_если <", kBadStatement, "<"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        const std::string source = std::string("переменные флаг\nблок вход\n") + c.line + "\nконец_блока\n";
        EXPECT_EQ(Translate(source), c.code) << c.line;
        std::string shown_line = c.line;
        while (shown_line.back() == ' ') shown_line.pop_back();
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #3: <" + shown_line + ">\nЗнак '" + c.character +
                                                      "' в операторе не допускается: транслятор пропустил бы его, и "
                                                      "оператор стал бы другим (например, '10 % 3' стало бы '103'). "
                                                      "Запишите оператор без него"})
            << c.line;
    }
    messages_.clear();
    ASSERT_EQ(Translate("блок вход\nвывод(\"10 % 3; a & b | c\") // 10 % 3;\nf(); g(a & b);\nконец_блока\n"), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(DriverTest, ElseAfterElseIfAndOneWordStatement) {
    ASSERT_EQ(Translate("переменные а\nблок вход\nесли а > 1 то\nиначе если а < 0 то\nf();\nиначе\nf2();\n"
                        "конец_если\nконец_блока\n"),
              0);
    EXPECT_EQ(Body(),
              "double a;\n"
              "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
              "  if(a>1){\n"
              "    } else if(a<0){\n"
              "    f();\n"
              "  } else {\n"
              "    f2();\n"
              "  }\n"
              "WaitThreadsEnd();\nreturn 0;\n}\n");
}

TEST_F(DriverTest, IndentationIsCappedAt119Blanks) {
    std::string source = "блок вход\n";
    for (int i = 0; i < 70; ++i) source += "если 1 то\n";
    source += "x;\n";
    for (int i = 0; i < 70; ++i) source += "конец_если\n";
    source += "конец_блока\n";
    ASSERT_EQ(Translate(source), 0);
    EXPECT_NE(Body().find("\n" + std::string(119, ' ') + "x;\n"), std::string::npos);
    EXPECT_EQ(Body().find(std::string(120, ' ')), std::string::npos);
}

TEST_F(DriverTest, LevelBelowOneGivesNoIndentation) {
    ASSERT_EQ(Translate("блок вход\nиначе\nконец_блока\nиначе\n"), 0);
    EXPECT_EQ(Body(), "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n"
                      "} else {\n"
                      "WaitThreadsEnd();\nreturn 0;\n}\n"
                      "} else {\n");
}

TEST_F(DriverTest, FailedHandlerLeavesItsCheckLineLast) {
    EXPECT_EQ(Translate("блок вход\nикс = 1\n"), kBadAssignment);
    EXPECT_TRUE(Code().ends_with("{CString VSetText;\nCHK_TOTAL_STOP\n"));
}

TEST_F(DriverTest, DrugFileCountsFromTheNextTranslation) {
    std::filesystem::create_directories(dir_ / "root" / "ENUMS");
    WriteFile(dir_ / "root" / "ENUMS" / "drug.txt", "7 новый\n");
    ASSERT_EQ(Translate(""), 0);
    EXPECT_EQ(Work.DrugCount, 7);
    ASSERT_EQ(Translate(""), 0);
    EXPECT_EQ(Work.DrugCount, 8);
}

// Texts saved as UTF-8 are refused before anything is written, with the
// first such line named; UTF-8 without Cyrillic letters is no sign.
TEST_F(DriverTest, TextSavedInUtf8IsRefused) {
    const auto utf8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
    const std::string refusal =
        ": текст протокола записан в кодировке UTF-8. Сохраните его в кодовой странице 1251 (windows-1251) и "
        "повторите трансляцию";
    const struct {
        std::string source;
        int line;
    } cases[] = {
        {utf8(u8"//Алгоритм РДСВ\nблок вход\nконец_блока\n"), 1},
        {"\xEF\xBB\xBF// bom\n", 1},
        {"// имя\r\nпеременные а\r\n" + utf8(u8"// ещё комментарий\r\n") + "переменные б\n", 3},
        {utf8(u8"// Ёжик ё\n"), 1},
    };
    for (const auto& c : cases) {
        messages_.clear();
        std::filesystem::remove(output_path_);
        EXPECT_EQ(Translate(c.source), kCannotRead) << c.source;
        EXPECT_EQ(messages_, std::vector<std::string>{"Строка #" + std::to_string(c.line) + refusal});
        EXPECT_FALSE(std::filesystem::exists(output_path_));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "TranslateQ.h"));
    }
    messages_.clear();
    EXPECT_EQ(Translate(utf8(u8"// 37 °C\n") + "// имя Р°\n"), 0);
    EXPECT_TRUE(messages_.empty());
}

// While the second pass runs, the old code file is gone already: a run that
// ends there leaves the new header with no code file, never with the old
// one that would still build.
TEST_F(DriverTest, CodeFileIsWrittenLast) {
    WriteFile(output_path_, "old code\n");
    bool old_code_seen = true;
    SetMessageHookForTests([&](const std::string& text) {
        messages_.push_back(text);
        old_code_seen = std::filesystem::exists(output_path_);
        EXPECT_NE(ReadFile(dir_ / "out" / "TranslateQ.h").find("// блок б"), std::string::npos);
    });
    EXPECT_EQ(Translate("блок вход\nикс = 1\nконец_блока\nблок б ( период )\nконец_блока\n"), kBadAssignment);
    EXPECT_FALSE(old_code_seen);
    EXPECT_EQ(messages_.size(), 2u);
}

// A run that was killed while it replaced the code file or a header left its
// temporary behind; the next translation removes those, and nothing else.
TEST_F(DriverTest, StaleTemporariesOfTheWrittenFilesAreRemoved) {
    const std::filesystem::path stale[] = {
        dir_ / "out" / "lib.cpp.tmp-a1B2c3",
        dir_ / "out" / "TranslateQ.h.tmp-XyZ789",
        dir_ / "Brevix" / "TranslateQ.h.tmp-000000",
    };
    const std::filesystem::path kept[] = {
        dir_ / "out" / "lib.cpp.tmp-a1B2c",       // not six letters
        dir_ / "out" / "lib.cpp.bak",
        dir_ / "out" / "other.cpp.tmp-a1B2c3",    // of a file the run does not write
        dir_ / "Brevix" / "lib.cpp.tmp-a1B2c3",   // the build's own code file
    };
    for (const auto& path : stale) WriteFile(path, "partial");
    for (const auto& path : kept) WriteFile(path, "kept");
    ASSERT_EQ(Translate("блок вход\nконец_блока\n"), 0);
    for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept) EXPECT_EQ(ReadFile(path), "kept") << path;
}

// The in-memory entry point translates as the file one does and touches no
// file.
TEST_F(DriverTest, TranslationInMemoryMatchesTheFiles) {
    const std::string sources[] = {
        "// Имя\nпеременные а = 1\nблок вход\nпока а < 2\nа = а + 1\nконец_пока\nконец_блока\n"
        "блок б ( интервал = 1 сек )\nвывод(\"[x]\") // к\\ \nконец_блока",
        "блок вход\nикс = 1\nконец_блока\n",
        "блок б\n",
        "",
    };
    for (const std::string& source : sources) {
        messages_.clear();
        std::string code, header;
        const int result = TranslateProtocolText(source, code, header);
        const std::vector<std::string> memory_messages = messages_;
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out")) << source;
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "Brevix")) << source;

        messages_.clear();
        EXPECT_EQ(Translate(source), result) << source;
        EXPECT_EQ(messages_, memory_messages) << source;
        if (result == kCannotRead) {
            EXPECT_TRUE(header.empty()) << source;
            EXPECT_TRUE(code.empty()) << source;
        } else {
            EXPECT_EQ(header, Header()) << source;
            EXPECT_EQ(code, Code()) << source;
        }
        std::filesystem::remove_all(dir_ / "out");
        std::filesystem::remove_all(dir_ / "Brevix");
        std::filesystem::create_directories(dir_ / "out");
        std::filesystem::create_directories(dir_ / "Brevix");
    }
}

// Declarations and unit merges cost time in proportion to the text: 20,000
// declaration lines and a line of 30,000 merges each translate in well
// under a second in an optimised build (each took several seconds when every
// declaration rebuilt all initialisations and every merge moved the rest of
// the line; debug and sanitizer builds run several times slower).
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr auto kLinearBudget = std::chrono::seconds(3);
#else
constexpr auto kLinearBudget = std::chrono::seconds(15);
#endif

TEST_F(DriverTest, LongDeclarationsAndMergesTakeLinearTime) {
    const auto time_of = [this](const std::string& source) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Translate(source), 0);
        return std::chrono::steady_clock::now() - start;
    };
    std::string declarations;
    for (int i = 0; i < 20000; ++i) declarations += "переменные а" + std::to_string(i) + " = 1\n";
    EXPECT_LT(time_of(declarations + "блок вход\nконец_блока\n"), kLinearBudget);
    const std::string code = Code();
    EXPECT_NE(code.find("\ndouble a19999=1;\nextern \"C\" int PASCAL EXPORT vkhod()\n{a0=1;a1=1;"), std::string::npos);
    EXPECT_NE(code.find("a19998=1;a19999=1;CString VSetText;\n"), std::string::npos);

    // The longest line the line buffer takes, full of dose units to merge.
    std::string line = "x";
    while (line.size() + 13 <= 4999) line += " 5 мг / час ,";
    EXPECT_LT(time_of("блок вход\n" + line + "\nконец_блока\n"), kLinearBudget);
    EXPECT_EQ(Body(), "extern \"C\" int PASCAL EXPORT vkhod()\n{CString VSetText;\n  " + line +
                          "\nWaitThreadsEnd();\nreturn 0;\n}\n");
}

}  // namespace
}  // namespace translator::testing
