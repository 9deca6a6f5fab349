// The whole road: a protocol in the generated form is built by r.sh in a
// fresh copy of the build folder, loaded by the test host and run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "protocol-library/testing/test_host.h"

namespace {

using Lines = std::vector<std::string>;

// Builds `lib_cpp` in a fresh Brevix folder and returns the library's path.
// Each build has a folder of its own, kept while the process runs: a library
// loaded once stays loaded under its path, so a second build there would
// never be the one that runs.
std::string Build(const std::string& lib_cpp, const std::vector<nuvor::HeaderBlock>& blocks) {
    static std::vector<std::unique_ptr<platform::test::TempFolder>> folders;
    folders.push_back(std::make_unique<platform::test::TempFolder>("nuvor"));
    const std::string brevix = nuvor::PrepareBrevixFolder(folders.back()->Path());
    std::string report;
    const std::string verdict = nuvor::BuildInBrevixFolder(brevix, lib_cpp, blocks, &report);
    EXPECT_EQ(verdict, "SUCCESS") << report;
    return brevix + "/rez/libNuvor.so";
}

// A block that counts its runs and leaves on the third; its name is written
// as in the protocol text. "or" is an ordinary name in generated code.
const char* const kCountingProtocol = R"(#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Счёт до трёх";return s;}
double n=0, or=1;
extern "C" int PASCAL EXPORT vkhod()
{n=0;CString VSetText;
CHK_TOTAL_STOP
  Output("Начало");
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())schet,0,"счёт",1);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT schet()
{CString VSetText;
CHK_TOTAL_STOP
  n=n+or;
CHK_TOTAL_STOP
  Output("Проход "+ToString(n)+", ЧСС "+ToString(vCHSS));
  if(n==3){
CHK_TOTAL_STOP
StopBlock();return 0;
  }
  return 0;
}
)";

TEST(NuvorEndToEnd, BlocksStartRunAndStopWithTheirLinesInOrder) {
    const std::string library = Build(kCountingProtocol, {{"schet", "счёт"}});
    nuvor::TestHost host;
    ASSERT_TRUE(host.Load(library)) << host.LoadError();
    EXPECT_EQ(host.AlgName(), "Счёт до трёх");
    host.HandOver();
    host.SetVital(6, 72);
    host.StartEntry();
    ASSERT_TRUE(host.WaitEntry(20000)) << "vkhod did not return";
    EXPECT_EQ(host.Lines(), (Lines{"Начало", "Активирован блок 'счёт'", "Проход 1, ЧСС 72",
                                   "Проход 2, ЧСС 72", "Проход 3, ЧСС 72", "Остановлен блок 'счёт'",
                                   "Все блоки завершили работу"}));
    EXPECT_EQ(host.Stop(), 0);
}

const char* const kWaitingProtocol = R"(#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Ожидание";return s;}
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())kontroljl,3600,"контроль",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT kontroljl()
{CString VSetText;
CHK_TOTAL_STOP
  SetInterval(SPO2,10);
CHK_TOTAL_STOP
  if(vSpO2<90){
CHK_TOTAL_STOP
    CallDoctor("SpO2 "+ToString(vSpO2),60);
  }
  return 0;
}
)";

TEST(NuvorEndToEnd, HostStopFlagEndsAWaitingBlockAndTheEntryBlock) {
    const std::string library = Build(kWaitingProtocol, {{"kontroljl", "контроль"}});
    nuvor::TestHost host;
    ASSERT_TRUE(host.Load(library)) << host.LoadError();
    host.HandOver();
    host.StartEntry();
    ASSERT_TRUE(host.WaitForLines(1, 10000));
    host.SetVital(10, 85.5f);  // the block stops waiting and calls the doctor
    ASSERT_TRUE(host.WaitForCalls(4, 1, 5000));
    EXPECT_EQ(host.NeedFlag(4), 1);
    EXPECT_FALSE(host.WaitEntry(300)) << "the block waits its period";
    host.SetStop(1);
    ASSERT_TRUE(host.WaitEntry(5000));
    EXPECT_EQ(host.Lines(), (Lines{"Активирован блок 'контроль'", "Все блоки завершили работу"}));
    std::vector<nuvor::HostCall> doctor;
    for (const nuvor::HostCall& call : host.Calls())
        if (call.service == 4) doctor.push_back(call);
    ASSERT_EQ(doctor.size(), 1u);
    EXPECT_EQ(doctor[0].texts, (Lines{"SpO2 85.5", "Вызов врача из блока 'контроль'!!!"}));
    EXPECT_EQ(doctor[0].numbers, (std::vector<double>{60}));
}

// A loop of generated code that waits for a value the host writes, with
// nothing in its body but the stop test: built without optimisation, it
// reads the value again on every pass.
const char* const kBusyWaitProtocol = R"(#include "stdafx.h"
#include "TranslateQ.h"
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
CHK_TOTAL_STOP
  ActivateBlock((int (__cdecl*)())zhdatj,3600,"ждать",0);
  WaitThreadsEnd();
return 0;
}
extern "C" int PASCAL EXPORT zhdatj()
{CString VSetText;
CHK_TOTAL_STOP
  while(vSpO2<0){
CHK_TOTAL_STOP
  }
CHK_TOTAL_STOP
  Output("SpO2 "+ToString(vSpO2));
StopBlock();return 0;
}
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Ожидание SpO2";return s;}
)";

TEST(NuvorEndToEnd, GeneratedWaitingLoopSeesTheValueTheHostWrites) {
    const std::string library = Build(kBusyWaitProtocol, {{"zhdatj", "ждать"}});
    nuvor::TestHost host;
    ASSERT_TRUE(host.Load(library)) << host.LoadError();
    host.HandOver();
    host.StartEntry();
    ASSERT_TRUE(host.WaitForLines(1, 10000));
    EXPECT_FALSE(host.WaitEntry(200)) << "the block waits for SpO2";
    host.SetVital(10, 93);
    ASSERT_TRUE(host.WaitEntry(10000));
    EXPECT_EQ(host.Lines(), (Lines{"Активирован блок 'ждать'", "SpO2 93", "Остановлен блок 'ждать'",
                                   "Все блоки завершили работу"}));
}

TEST(NuvorEndToEnd, FailedBuildEndsWithTheErrorVerdictOnlyAndLeavesNoLibrary) {
    platform::test::TempFolder folder("nuvor");
    const std::string brevix = nuvor::PrepareBrevixFolder(folder.Path());
    // A first build succeeds, so a stale library would be there to find.
    ASSERT_EQ(nuvor::BuildInBrevixFolder(brevix, kWaitingProtocol, {{"kontroljl", "контроль"}}), "SUCCESS");
    std::string report;
    const std::string broken = "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n"
                               "int f(){ Output(\"SUCCESS\") return 0; }\n#error SUCCESS\n";
    EXPECT_EQ(nuvor::BuildInBrevixFolder(brevix, broken, {}, &report), "ERROR!!!");
    EXPECT_FALSE(std::filesystem::exists(brevix + "/rez/libNuvor.so"));
    EXPECT_EQ(report.find("SUCCESS"), std::string::npos) << report;
    EXPECT_EQ(report.find("ERROR!!!"), report.size() - std::string("ERROR!!!\n").size()) << report;
}

// A comment that would join the next line to itself is an error, not a
// statement silently gone.
TEST(NuvorEndToEnd, CommentContinuedOntoTheNextLineFailsTheBuild) {
    platform::test::TempFolder folder("nuvor");
    const std::string brevix = nuvor::PrepareBrevixFolder(folder.Path());
    std::string report;
    const std::string joined = "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n"
                               "int f(){ Output(\"Стоп\");// см. ниже\\\nTotalStop();return 0; }\n";
    EXPECT_EQ(nuvor::BuildInBrevixFolder(brevix, joined, {}, &report), "ERROR!!!") << report;
    EXPECT_NE(report.find("-Werror=comment"), std::string::npos) << report;
}

// The compiler writes UTF-8; the report is code page 1251 like every text
// the translator reads: the protocol's own line that the compiler echoes
// reads as written, the compiler's quotes keep their code page 1251 form,
// and a character that code page lacks is transliterated, not dropped.
TEST(NuvorEndToEnd, CompilerMessagesReachTheReportInCodePage1251) {
    platform::test::TempFolder folder("nuvor");
    const std::string brevix = nuvor::PrepareBrevixFolder(folder.Path());
    // A locale in which the compiler quotes with typographic quotes and
    // names identifiers in UTF-8.
    const char* const previous = std::getenv("LC_ALL");
    const std::string kept = previous ? previous : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string report;
    const std::string failing = "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n"
                                "int f(){\n  int y = \"текст\";\n  z\\u00e9\\u4e2d = 1;\n  return 0; }\n";
    const std::string verdict = nuvor::BuildInBrevixFolder(brevix, failing, {}, &report);
    if (previous) setenv("LC_ALL", kept.c_str(), 1); else unsetenv("LC_ALL");
    EXPECT_EQ(verdict, "ERROR!!!") << report;
    EXPECT_NE(report.find("int y = \"текст\";"), std::string::npos) << report;
    EXPECT_NE(report.find("\x91ze?\x92 was not declared"), std::string::npos) << report;
    // Nothing is left in UTF-8: no Cyrillic letter and no quote in that form.
    EXPECT_EQ(report.find("\xD1\x82"), std::string::npos) << report;
    EXPECT_EQ(report.find("\xE2\x80"), std::string::npos) << report;
}

TEST(NuvorEndToEnd, TheBuildsExampleLibraryRunsTheExampleProtocol) {
    platform::VirtualClock clock;
    nuvor::TestHost host;
    ASSERT_TRUE(host.Load(KAVREL_BINARY_DIR "/protocol-library/example/libNuvor.so")) << host.LoadError();
    EXPECT_EQ(host.AlgName(), "Пример протокола: контроль SpO2");
    host.UseClock(&clock);
    host.HandOver();
    host.SetVital(10, 97);
    host.StartEntry();
    ASSERT_TRUE(host.WaitForLines(2, 10000));
    ASSERT_TRUE(clock.WaitForSleepers(2));  // the entry block waits, the block sleeps 10 s
    clock.Advance(10000);                   // the block checks SpO2, then waits its period
    EXPECT_EQ(host.NeedFlag(4), 1);
    host.SetStop(1);
    for (int i = 0; i < 100 && !host.WaitEntry(10); ++i) clock.Advance(100, 0);
    ASSERT_TRUE(host.WaitEntry(0));
    EXPECT_EQ(host.Lines(), (Lines{"Контроль SpO2 каждые 10 секунд", "Активирован блок 'контроль_спо2'",
                                   "Все блоки завершили работу"}));
    for (const nuvor::HostCall& call : host.Calls()) EXPECT_NE(call.service, 4) << "SpO2 97 is no alarm";
}

}  // namespace
