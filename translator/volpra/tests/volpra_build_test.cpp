// The translator program's work without its window: the derivations and
// counts it shows, and BuildOne against a stand-in r.sh that each test
// writes into a build folder of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "logwindow/log_threads.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "translator/data_folders.h"
#include "translator/tests/temp_root.h"
#include "translator/volpra/volpra_build.h"

namespace fs = std::filesystem;

namespace {

// A protocol text that translates, and one that does not (an undeclared
// variable).
const char kGoodText[] = "//Проба\nблок вход\nконец_блока\n";
const char kBadText[] = "//Проба\nблок вход\n  x = 1\nконец_блока\n";

// Stand-in build scripts. They run from the translator's current folder and
// name the build folder's files from there; each run appends to "runs".
const char kScriptHead[] = "echo run >> runs\nmkdir -p Brevix/rez\n";
const char kMakesLibrary[] = "printf 'LIBRARY' > Brevix/rez/libNuvor.so\n";

TEST(FormatFileCount, WordFollowsTheNumber) {
    const struct {
        int n;
        const char* text;
    } cases[] = {
        {0, "0 файлов"},     {1, "1 файл"},      {2, "2 файла"},      {5, "5 файлов"},
        {11, "11 файлов"},   {12, "12 файлов"},  {21, "21 файл"},     {22, "22 файла"},
        {111, "111 файлов"}, {1001, "1001 файл"}, {1011, "1011 файлов"}, {104, "104 файла"},
    };
    for (const auto& c : cases) EXPECT_EQ(volpra::FormatFileCount(c.n), c.text) << c.n;
}

TEST(UnquotedPath, TrimsBlanksAndEnclosingQuotes) {
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"/a/b.txt", "/a/b.txt"},
        {"  /a/b.txt \t", "/a/b.txt"},
        {"\"/a/my text.txt\"", "/a/my text.txt"},
        {" \"/a/b.txt\" ", "/a/b.txt"},
        {"\"\"", ""},
        {"\"", "\""},
        {"\"/a/b.txt", "\"/a/b.txt"},
        {"/a/\"b\".txt", "/a/\"b\".txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(volpra::UnquotedPath(c.chosen), c.path) << c.chosen;
}

TEST(DeriveFromSource, OutputAndLibraryNameFromTheChosenText) {
    const struct {
        const char* source;
        const char* output;
        const char* library;  // before: "alg1"
    } cases[] = {
        // The chosen text in the data root's ЛУРМ folder.
        {"/home/author/Kavrel/ЛУРМ/rdsv.txt", "/home/author/Kavrel/ЛУРМ/rdsv.cpp", "rdsv"},
        // Windows separators still count.
        {"c:\\Kavrel\\ЛУРМ\\rdsv.txt", "c:\\Kavrel\\ЛУРМ\\rdsv.cpp", "rdsv"},
        // The last '.' decides.
        {"/p/v1.2.txt", "/p/v1.2.cpp", "v1.2"},
        // No '.': the last three characters give way to "cpp"; the library
        // name stays.
        {"/home/author/ЛУРМ/protocol", "/home/author/ЛУРМ/protocpp", "alg1"},
        // A '.' only in a folder name: no extension, and no library name.
        {"/home/a.b/ЛУРМ/rdsv", "/home/a.b/ЛУРМ/rcpp", ""},
        // No folder: the library name stays.
        {"rdsv.txt", "rdsv.cpp", "alg1"},
        // A name that is all extension.
        {"/p/.txt", "/p/.cpp", ""},
        {"ab", "cpp", "alg1"},
        // A source that is a code file gives itself as the output (BuildOne
        // refuses that).
        {"/p/lib.cpp", "/p/lib.cpp", "lib"},
    };
    for (const auto& c : cases) {
        std::string output = "old.cpp", library = "alg1";
        volpra::DeriveFromSource(c.source, output, library);
        EXPECT_EQ(output, c.output) << c.source;
        EXPECT_EQ(library, c.library) << c.source;
    }
    // What the file dialog hands over is unquoted first.
    std::string output, library = "alg1";
    volpra::DeriveFromSource(volpra::UnquotedPath(" \"/r/ЛУРМ/a b.txt\" "), output, library);
    EXPECT_EQ(output, "/r/ЛУРМ/a b.cpp");
    EXPECT_EQ(library, "a b");
}

TEST(FolderRun, SummaryAfterTheFirstAndTheLastOfThreeTexts) {
    volpra::FolderRun run;
    run.Count("a.txt", volpra::kBuilt);
    EXPECT_EQ(run.Summary(), "Всего:1 файл, Успешно:1 файл, С ошибками:0 файлов ");
    run.Count("b.txt", volpra::kNotTranslated);
    run.Count("c.txt", volpra::kBuilt);
    EXPECT_EQ(run.Summary(), "Всего:3 файла, Успешно:2 файла, С ошибками:1 файл (b.txt)");
    run.Count("d.TXT", volpra::kNoBuildReport);
    EXPECT_EQ(run.Summary(), "Всего:4 файла, Успешно:2 файла, С ошибками:2 файла (b.txt, d.TXT)");
}

TEST(BaseName, UpToTheLastDot) {
    EXPECT_EQ(volpra::BaseName("rdsv.txt"), "rdsv");
    EXPECT_EQ(volpra::BaseName("a.b.txt"), "a.b");
    EXPECT_EQ(volpra::BaseName(".txt"), ".txt");
    EXPECT_EQ(volpra::BaseName("plain"), "plain");
}

class VolpraBuildTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        work_ = base_ + "/work/";
        fs::create_directories(work_ + "Brevix");
        previous_ = fs::current_path();
        fs::current_path(work_);
        CreateDataFolders();
        StartLogThreads();
    }
    void TearDown() override {
        StopLogThreads();
        volpra::BuildClock().Set(nullptr);
        fs::current_path(previous_);
        TempDataRoot::TearDown();
    }

    void Script(const std::string& body) { Write(work_ + "Brevix/r.sh", kScriptHead + body); }
    // A protocol text in the work folder; its path.
    std::string Text(const std::string& name, const std::string& contents) {
        Write(work_ + name, contents);
        return work_ + name;
    }
    int Build(const std::string& name = "p", const std::string& contents = kGoodText) {
        const std::string source = Text(name + ".txt", contents);
        return volpra::BuildOne(source, work_ + name + ".cpp", name, status_);
    }
    int Runs() const {
        std::ifstream in(work_ + "runs");
        int runs = 0;
        for (std::string line; std::getline(in, line);) ++runs;
        return runs;
    }
    std::string Log() const { return Slurp(root_ + "Logs/LogFile2.log"); }
    std::string Filed(const std::string& name = "p") const { return root_ + "Alg/" + name + ".so"; }

    std::string work_;
    std::string status_ = "old status";
    fs::path previous_;
};

TEST_F(VolpraBuildTest, SuccessFilesTheLibraryUnderAlgMadeWhenMissing) {
    Script(std::string(kMakesLibrary) + "echo 'g++ lib.cpp' > Brevix/lib.out\necho SUCCESS >> Brevix/lib.out\n");
    ASSERT_FALSE(fs::exists(root_ + "Alg"));
    EXPECT_EQ(Build(), volpra::kBuilt);
    EXPECT_EQ(status_, volpra::kStatusBuilt);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Slurp(Filed()), "LIBRARY");
    // The build ran on this translation's code file and header.
    EXPECT_EQ(Slurp(work_ + "Brevix/lib.cpp"), Slurp(work_ + "p.cpp"));
    EXPECT_NE(Slurp(work_ + "Brevix/lib.cpp").find("GetAlgName"), std::string::npos);
    EXPECT_TRUE(fs::exists(work_ + "Brevix/TranslateQ.h"));
    // The report reaches the messages after its heading, in order.
    const std::string log = Log();
    const size_t heading = log.find("========= Компиляция CPP->LIB =========");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_NE(log.find("g++ lib.cpp", heading), std::string::npos);
    EXPECT_NE(log.find("SUCCESS", heading), std::string::npos);
}

TEST_F(VolpraBuildTest, ReportVerdictsAndTheirStatus) {
    const struct {
        const char* name;
        std::string script;
        int result;
        const char* status;
        bool filed;
    } cases[] = {
        {"error", std::string(kMakesLibrary) + "printf 'lib.cpp:1: error\\nERROR!!!\\n' > Brevix/lib.out\n",
         volpra::kBuildFailed, volpra::kStatusBuildFailed, false},
        {"noreport", kMakesLibrary, volpra::kNoBuildReport, volpra::kStatusNoReport, false},
        {"noverdict", std::string(kMakesLibrary) + "echo 'warning: unused' > Brevix/lib.out\n",
         volpra::kBuildFailed, volpra::kStatusTranslated, false},
        {"emptyreport", std::string(kMakesLibrary) + ": > Brevix/lib.out\n", volpra::kBuildFailed,
         volpra::kStatusTranslated, false},
        // The later verdict decides; the library that the first one filed
        // is taken back.
        {"successerror", std::string(kMakesLibrary) + "printf 'SUCCESS\\nnote\\nERROR!!!\\n' > Brevix/lib.out\n",
         volpra::kBuildFailed, volpra::kStatusBuildFailed, false},
        {"errorsuccess", std::string(kMakesLibrary) + "printf 'ERROR!!!\\nSUCCESS   \\r\\n' > Brevix/lib.out\n",
         volpra::kBuilt, volpra::kStatusBuilt, true},
    };
    for (const auto& c : cases) {
        Script(c.script);
        EXPECT_EQ(Build(c.name), c.result) << c.name;
        EXPECT_EQ(status_, c.status) << c.name;
        EXPECT_EQ(fs::exists(Filed(c.name)), c.filed) << c.name;
    }
    EXPECT_EQ(Runs(), 6);
}

// A compiler message that names a line of lib.cpp also names the text's
// line it was written from, its number and its words; the code file keeps
// its lines, and a message about a line of no text line stays as it is.
TEST_F(VolpraBuildTest, CompilerMessagesNameTheTextsLine) {
    Script(std::string(kMakesLibrary) +
           "n=$(LC_ALL=C grep -a -n 'вывд' Brevix/lib.cpp | cut -d: -f1)\n"
           "m=$(LC_ALL=C grep -a -n 'else' Brevix/lib.cpp | cut -d: -f1)\n"
           "printf 'lib.cpp: In function int vkhod():\\nlib.cpp:%s:3: error: not declared\\n"
           "In file included from lib.cpp:2:\\n./Brevix/lib.cpp:%s:1: error: else without if\\n"
           "lib.cpp:999:1: error: past the end\\nERROR!!!\\n' \"$n\" \"$m\" > Brevix/lib.out\n"
           "echo \"$n $m\" > lines\n");
    EXPECT_EQ(Build("p", "//Проба\nблок вход\n  вывд(\"а\")  // опечатка\nиначе\nконец_блока\n"), volpra::kBuildFailed);
    StopLogThreads();
    std::ifstream lines(work_ + "lines");
    int misspelt = 0, else_line = 0;
    lines >> misspelt >> else_line;
    ASSERT_GT(misspelt, 2);
    ASSERT_GT(else_line, misspelt);
    const std::string log = Log();
    EXPECT_NE(log.find("lib.cpp:" + std::to_string(misspelt) +
                       ":3: error: not declared [текст протокола, Строка #3: <вывд(\"а\")  // опечатка>]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("./Brevix/lib.cpp:" + std::to_string(else_line) +
                       ":1: error: else without if [текст протокола, Строка #4: <иначе>]"),
              std::string::npos)
        << log;
    // The log stamps each line after two blanks.
    EXPECT_NE(log.find("In file included from lib.cpp:2:  [date="), std::string::npos) << log;
    EXPECT_NE(log.find("lib.cpp:999:1: error: past the end  [date="), std::string::npos) << log;
    EXPECT_NE(log.find("lib.cpp: In function int vkhod():  [date="), std::string::npos) << log;
    StartLogThreads();
}

TEST_F(VolpraBuildTest, AnOldLibraryOrReportIsNeverTakenForThisBuild) {
    // r.sh claims success but builds nothing, while the build folder still
    // holds the library and the report of an earlier build.
    Script("echo SUCCESS > Brevix/lib.out\n");
    fs::create_directories(work_ + "Brevix/rez");
    Write(work_ + "Brevix/rez/libNuvor.so", "OLD LIBRARY");
    EXPECT_EQ(Build(), volpra::kBuildFailed);
    EXPECT_EQ(status_, volpra::kStatusNotFiled + Filed());
    EXPECT_FALSE(fs::exists(Filed()));
    EXPECT_NE(Log().find("Не удается записать библиотеку <" + Filed() + ">"), std::string::npos);

    // An old report and no new one: no report.
    Script(kMakesLibrary);
    Write(work_ + "Brevix/lib.out", "SUCCESS\n");
    EXPECT_EQ(Build(), volpra::kNoBuildReport);
    EXPECT_FALSE(fs::exists(Filed()));
}

TEST_F(VolpraBuildTest, AnAlgThatCannotBeWrittenIsAFailureThatSaysSo) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    Write(root_ + "Alg", "a file where the folder should be");
    EXPECT_EQ(Build(), volpra::kBuildFailed);
    EXPECT_EQ(status_, volpra::kStatusNotFiled + Filed());
    EXPECT_EQ(status_.find("успешно"), std::string::npos);
    EXPECT_EQ(Slurp(root_ + "Alg"), "a file where the folder should be");
}

TEST_F(VolpraBuildTest, ALibCppThatCannotBeWrittenStopsBeforeTheBuild) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    fs::create_directories(work_ + "Brevix/lib.cpp");
    EXPECT_EQ(Build(), volpra::kNoBuildInput);
    EXPECT_EQ(status_, volpra::kStatusNoBuildInput);
    EXPECT_EQ(Runs(), 0);
    EXPECT_FALSE(fs::exists(Filed()));
    EXPECT_NE(Log().find("Не удается записать файл <./Brevix/lib.cpp>"), std::string::npos);
}

TEST_F(VolpraBuildTest, AFailedTranslationRunsNoBuildAndLeavesTheBuildFolder) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    Write(work_ + "Brevix/lib.cpp", "old lib.cpp");
    Write(work_ + "Brevix/lib.out", "old report\nSUCCESS\n");
    EXPECT_EQ(Build("p", kBadText), volpra::kNotTranslated);
    EXPECT_EQ(status_, volpra::kStatusNotTranslated);
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(Slurp(work_ + "Brevix/lib.cpp"), "old lib.cpp");
    EXPECT_EQ(Slurp(work_ + "Brevix/lib.out"), "old report\nSUCCESS\n");
    EXPECT_FALSE(fs::exists(Filed()));
    EXPECT_NE(Log().find("Некорректное имя переменной"), std::string::npos) << Log();
}

TEST_F(VolpraBuildTest, AnOutputThatIsTheSourceIsRefusedBeforeTranslating) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    const std::string source = Text("p.cpp", kGoodText);
    std::string output, library = "alg1";
    volpra::DeriveFromSource(source, output, library);
    fs::create_symlink(work_ + "p.cpp", work_ + "link.cpp");
    for (const std::string& same : {output, work_ + "./p.cpp", work_ + "../work/p.cpp", work_ + "link.cpp"}) {
        status_ = "old";
        EXPECT_EQ(volpra::BuildOne(source, same, library, status_), volpra::kNotTranslated) << same;
        EXPECT_EQ(status_, volpra::kStatusOutputIsSource);
    }
    EXPECT_EQ(Slurp(source), kGoodText);
    EXPECT_EQ(Runs(), 0);
    EXPECT_FALSE(fs::exists(work_ + "Brevix/TranslateQ.h"));
}

// A text chosen from the window whose translation or build would write
// over it: the header beside the derived code file, the build folder's
// header copy, the build folder's lib.cpp. Refused, the text stays whole
// and no build runs.
TEST_F(VolpraBuildTest, ATextThatAFileOfTheBuildWouldOverwriteIsRefused) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    const struct {
        const char* name;
        const char* output;  // empty: derived from the text's name
        const char* status;
        std::string message;
    } cases[] = {
        {"TranslateQ.h", "", volpra::kStatusNotTranslated,
         "Не удается открыть файл <" + work_ + "TranslateQ.h>: это файл исходного текста <" + work_ + "TranslateQ.h>"},
        {"Brevix/TranslateQ.h", "x.cpp", volpra::kStatusNotTranslated,
         "Не удается открыть файл <./Brevix/TranslateQ.h>: это файл исходного текста <" + work_ +
             "Brevix/TranslateQ.h>"},
        {"Brevix/lib.cpp", "x.cpp", volpra::kStatusOutputIsSource,
         "Выходной файл <./Brevix/lib.cpp> совпадает с входным"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Text(c.name, kGoodText);
        std::string output = work_ + c.output, library = "alg1";
        if (!*c.output) volpra::DeriveFromSource(source, output, library);
        status_ = "old";
        EXPECT_EQ(volpra::BuildOne(source, output, "alg1", status_), volpra::kNotTranslated);
        EXPECT_EQ(status_, c.status);
        EXPECT_EQ(Slurp(source), kGoodText);
        EXPECT_FALSE(fs::exists(output));
        fs::remove(source);
    }
    EXPECT_EQ(Runs(), 0);
    EXPECT_FALSE(fs::exists(Filed("alg1")));
    const std::string log = Log();
    for (const auto& c : cases) EXPECT_NE(log.find(c.message), std::string::npos) << c.message << "\n" << log;
}

TEST_F(VolpraBuildTest, NamesReachNoShell) {
    // The script gets no text of the author's: a name that a shell would
    // run a command from is only a name.
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    const std::string name = "p$(touch INJECTED);`touch INJECTED2`";
    EXPECT_EQ(Build(name), volpra::kBuilt);
    EXPECT_TRUE(fs::exists(Filed(name)));
    EXPECT_FALSE(fs::exists(work_ + "INJECTED"));
    EXPECT_FALSE(fs::exists(work_ + "INJECTED2"));
}

// The library name becomes a file name in Alg/: a name that would file the
// library elsewhere, or under a name hard to see, is refused before
// anything is translated, and nothing is filed anywhere.
TEST_F(VolpraBuildTest, ALibraryNameThatLeavesAlgIsRefusedBeforeTranslating) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    fs::create_directories(root_ + "Protocol");
    Write(root_ + "Protocol/libNuvor.so", "WORKSTATION'S PROTOCOL");
    const std::string source = Text("p.txt", kGoodText);
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"../Protocol/libNuvor", "../Protocol/libNuvor"},
        {"../../../../tmp/x", "../../../../tmp/x"},
        {"a\\..\\b", "a\\..\\b"},
        {" good ", " good "},
        {"good ", "good "},
        {"\tgood", "\\x09good"},
        {"\xA0good", "\xA0good"},
        {"", ""},
        {"go\nod", "go\\x0Aod"},
        {"go\x7Fod", "go\\x7Fod"},
        {"go\x01od", "go\\x01od"},
    };
    for (const auto& c : cases) {
        status_ = "old";
        fs::remove(work_ + "p.cpp");
        EXPECT_EQ(volpra::BuildOne(source, work_ + "p.cpp", c.name, status_), volpra::kNotTranslated) << c.shown;
        EXPECT_EQ(status_, volpra::kStatusBadLibraryName) << c.shown;
        EXPECT_FALSE(fs::exists(work_ + "p.cpp")) << c.shown;
        EXPECT_NE(Log().find("Недопустимое имя библиотеки <" + c.shown + ">"), std::string::npos) << c.shown;
    }
    EXPECT_EQ(Runs(), 0);
    EXPECT_FALSE(fs::exists(work_ + "Brevix/TranslateQ.h"));
    EXPECT_EQ(Slurp(root_ + "Protocol/libNuvor.so"), "WORKSTATION'S PROTOCOL");
    EXPECT_FALSE(fs::exists(root_ + "Alg"));
    // Names that stay in Alg/ are taken as they are.
    for (const std::string name : {"rdsv", "мой протокол", "a.b", "..x", "v-1_2"}) {
        EXPECT_EQ(volpra::BuildOne(source, work_ + "p.cpp", name, status_), volpra::kBuilt) << name;
        EXPECT_EQ(Slurp(platform::ToFsPath(Filed(name))), "LIBRARY") << name;
    }
}

bool ProcessGone(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0);
}

TEST_F(VolpraBuildTest, ABuildPastItsTimeLimitIsStoppedAndCountsAsNoReport) {
    // A compiler that hangs: the script waits for a child that never ends.
    Script("sleep 20 &\necho $! > child\necho SUCCESS > Brevix/lib.out\nwait\n");
    platform::VirtualClock clock;
    volpra::BuildClock().Set(&clock);
    int waits = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::string source = Text("p.txt", kGoodText);
    const int result = volpra::BuildOne(source, work_ + "p.cpp", "p", status_, [&] {
        ++waits;
        // Each look at the clock finds the build a minute older once the
        // script has begun to wait.
        if (fs::exists(work_ + "child")) clock.Advance(60 * 1000, 0);
    });
    EXPECT_EQ(result, volpra::kNoBuildReport);
    EXPECT_EQ(status_, volpra::kStatusNoReport);
    EXPECT_FALSE(fs::exists(Filed()));
    EXPECT_GE(clock.NowMs(), volpra::kBuildTimeLimitMs);
    EXPECT_LT(clock.NowMs(), volpra::kBuildTimeLimitMs + 2 * 60 * 1000);
    EXPECT_GT(waits, 9);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_NE(Log().find("дольше 10 минут"), std::string::npos);
    // What the script started ends with it.
    const std::string child = Slurp(work_ + "child");
    ASSERT_FALSE(child.empty());
    const std::string pid = child.substr(0, child.find('\n'));
    for (int i = 0; i < 200 && !ProcessGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ProcessGone(pid)) << pid;
}

// The limit counts the build's own run, not the time the caller's windows
// keep the caller: a question left open there for eleven minutes while the
// build ends in a moment leaves a build that has ended, read as such.
TEST_F(VolpraBuildTest, ABuildThatEndedWhileTheCallerWasHeldIsReadAsEnded) {
    Script("sleep 0.2\n" + std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    platform::VirtualClock clock;
    volpra::BuildClock().Set(&clock);
    int waits = 0;
    const std::string source = Text("p.txt", kGoodText);
    const int result = volpra::BuildOne(source, work_ + "p.cpp", "p", status_, [&] {
        if (waits++) return;
        // The question stands until the build has ended, and for eleven
        // minutes of the clock.
        for (int i = 0; i < 500 && !fs::exists(work_ + "Brevix/lib.out"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clock.Advance(11 * 60 * 1000, 0);
    });
    EXPECT_GT(waits, 0);
    EXPECT_EQ(result, volpra::kBuilt);
    EXPECT_EQ(status_, volpra::kStatusBuilt);
    EXPECT_EQ(Slurp(Filed()), "LIBRARY");
    EXPECT_EQ(Log().find("дольше 10 минут"), std::string::npos);
}

// A build that runs on is stopped at its limit even while the caller is held.
TEST_F(VolpraBuildTest, ABuildPastItsLimitIsStoppedWhileTheCallerIsHeld) {
    Script("sleep 20 &\necho $! > child\necho SUCCESS > Brevix/lib.out\nwait\n");
    platform::VirtualClock clock;
    volpra::BuildClock().Set(&clock);
    bool asked = false, stopped_while_asked = false;
    const std::string source = Text("p.txt", kGoodText);
    const int result = volpra::BuildOne(source, work_ + "p.cpp", "p", status_, [&] {
        if (asked || !fs::exists(work_ + "child")) return;
        asked = true;
        std::string pid;
        for (int i = 0; i < 500 && pid.empty(); ++i) {
            const std::string child = Slurp(work_ + "child");
            if (child.find('\n') != std::string::npos) pid = child.substr(0, child.find('\n'));
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        clock.Advance(11 * 60 * 1000, 0);
        for (int i = 0; i < 1000 && !stopped_while_asked; ++i) {
            stopped_while_asked = !pid.empty() && ProcessGone(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stopped_while_asked);
    EXPECT_EQ(result, volpra::kNoBuildReport);
    EXPECT_EQ(status_, volpra::kStatusNoReport);
    EXPECT_FALSE(fs::exists(Filed()));
    EXPECT_NE(Log().find("дольше 10 минут"), std::string::npos);
}

TEST_F(VolpraBuildTest, ProtocolTextsOfAFolder) {
    const std::string folder = work_ + "texts/";
    for (const char* name : {"a.txt", "B.TXT", "c.cpp", "txt", "d.txt.bak"}) Write(folder + name, kGoodText);
    fs::create_directories(folder + "sub.txt");
    std::vector<std::string> names = volpra::ListProtocolTexts(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.TXT", "a.txt"}));
    EXPECT_TRUE(volpra::ListProtocolTexts(work_ + "missing/").empty());
}

TEST_F(VolpraBuildTest, FolderRunOverThreeTextsOfWhichTheSecondFails) {
    Script(std::string(kMakesLibrary) + "echo SUCCESS > Brevix/lib.out\n");
    const std::string folder = work_ + "texts/";
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) Write(folder + name, kGoodText);
    // The second in the order of the file system fails to translate.
    const std::vector<std::string> order = volpra::ListProtocolTexts(folder);
    ASSERT_EQ(order.size(), 3u);
    Write(folder + order[1], kBadText);

    std::vector<std::string> summaries, sources;
    volpra::RunFolder(
        folder,
        [&](const std::string& source, const std::string& output, const std::string& library) {
            sources.push_back(source);
            EXPECT_EQ(output, folder + volpra::BaseName(platform::FileNameOfPath(source)) + ".cpp");
            EXPECT_EQ(library, volpra::BaseName(platform::FileNameOfPath(source)));
            return volpra::BuildOne(source, output, library, status_);
        },
        [&](const std::string& summary) { summaries.push_back(summary); });
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[0], "Всего:1 файл, Успешно:1 файл, С ошибками:0 файлов ");
    EXPECT_EQ(summaries[2], "Всего:3 файла, Успешно:2 файла, С ошибками:1 файл (" + order[1] + ")");
    EXPECT_EQ(sources, (std::vector<std::string>{folder + order[0], folder + order[1], folder + order[2]}));
    EXPECT_TRUE(fs::exists(Filed(volpra::BaseName(order[0]))));
    EXPECT_FALSE(fs::exists(Filed(volpra::BaseName(order[1]))));
    EXPECT_TRUE(fs::exists(Filed(volpra::BaseName(order[2]))));
    EXPECT_EQ(Runs(), 2);
}

TEST_F(VolpraBuildTest, AFolderWithoutTextsShowsNothing) {
    fs::create_directories(work_ + "empty");
    Write(work_ + "empty/notes.md", "x");
    int calls = 0;
    volpra::RunFolder(work_ + "empty/", [&](auto&&...) { return ++calls, 0; }, [&](auto&&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
