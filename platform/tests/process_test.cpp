// Programs started directly with their arguments as given, the environment,
// shared libraries loaded at run time and thread identifiers.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/shared_library.h"
#include "platform/testing/temp_folder.h"
#include "platform/thread.h"

namespace {

namespace fs = std::filesystem;

// Missing files give an empty string, which the polling loops below read as not written yet.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shell script that writes each of its arguments as <argument> into `out`.
const char kWriteArguments[] = "for a in \"$@\"; do printf '<%s>' \"$a\" >> \"$OUT\"; done";

// No shell parses the arguments: with "-c", the "sh" after the script becomes $0, and the space,
// the semicolon with $HOME, the quotes and the empty string each reach the script as one argument,
// the empty one showing as <>.
TEST(RunProgram, EveryArgumentArrivesAsOneWhateverItHolds) {
    platform::test::TempFolder folder("process");
    const std::string out = folder.Join("args.txt");
    // The script finds its output file through OUT, which the started program inherits from this
    // environment.
    setenv("OUT", out.c_str(), 1);
    EXPECT_EQ(platform::RunProgram("sh", {"-c", kWriteArguments, "sh", "two words", "x; rm -rf $HOME", "'q'\"", ""}),
              0);
    unsetenv("OUT");
    EXPECT_EQ(Slurp(out), "<two words><x; rm -rf $HOME><'q'\"><>");
}

TEST(RunProgram, RunsInTheGivenFolderAndGivesTheExitCode) {
    platform::test::TempFolder folder("process");
    // The third argument is the child's working folder, and the script's exit status 3 is returned
    // unchanged.
    EXPECT_EQ(platform::RunProgram("/bin/sh", {"-c", "pwd > here.txt; exit 3"}, folder.Path()), 3);
    std::string here = Slurp(folder.Join("here.txt"));
    ASSERT_FALSE(here.empty());
    here.pop_back();  // pwd's line end
    // Both sides are canonicalised because the temporary path may run through symlinks.
    EXPECT_EQ(fs::canonical(here), fs::canonical(folder.Path()));
    EXPECT_FALSE(fs::exists(fs::current_path() / "here.txt")) << "the caller's folder stays as it was";
}

TEST(RunProgram, FailuresAreMinusOne) {
    // -1 covers a name not on the search path, a missing absolute path, death by a signal and a
    // working folder that does not exist.
    EXPECT_EQ(platform::RunProgram("kavrel-no-such-program", {}), -1);
    EXPECT_EQ(platform::RunProgram("/nonexistent/folder/prog", {}), -1);
    EXPECT_EQ(platform::RunProgram("sh", {"-c", "kill -9 $$"}), -1) << "killed, not exited";
    platform::test::TempFolder folder("process");
    EXPECT_EQ(platform::RunProgram("sh", {"-c", "exit 0"}, folder.Join("missing")), -1);
}

// The started program writes its arguments only once the test has let it go
// after the start returned; left waiting (a start that waited for its end)
// it gives up after 1000 looks and writes <not let go>.
TEST(StartProgram, StartsWithoutWaitingAndReportsWhatCannotStart) {
    platform::test::TempFolder folder("process");
    const std::string out = folder.Join("args.txt");
    const std::string go = folder.Join("go");
    setenv("OUT", out.c_str(), 1);
    setenv("GO", go.c_str(), 1);
    const std::string script =
        std::string("i=0; while [ ! -e \"$GO\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; ") +
        "if [ -e \"$GO\" ]; then " + kWriteArguments + "; else printf '<not let go>' > \"$OUT\"; fi";
    // StartProgram must return while the child is still waiting up to 1000 × 10 ms for the go
    // file, so out cannot exist yet.
    ASSERT_TRUE(platform::StartProgram("sh", {"-c", script, "sh", "a b"}));
    unsetenv("OUT");
    unsetenv("GO");
    EXPECT_FALSE(fs::exists(out)) << "the start returned once the program had ended: " << Slurp(out);
    std::ofstream(go).put('x');
    // After go is created, the output is polled for up to 3000 × 10 ms.
    for (int i = 0; i < 3000 && Slurp(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Slurp(out), "<a b>");
    // A program that cannot be found gives false.
    EXPECT_FALSE(platform::StartProgram("kavrel-no-such-program", {"x"}));
}

TEST(EnvironmentValue, SetEmptyAndUnset) {
    setenv("KAVREL_TEST_VARIABLE", "value with spaces", 1);
    // An empty value comes back as an empty string and an unset variable as nullopt, so the two
    // stay distinguishable.
    EXPECT_EQ(platform::EnvironmentValue("KAVREL_TEST_VARIABLE"), "value with spaces");
    setenv("KAVREL_TEST_VARIABLE", "", 1);
    EXPECT_EQ(platform::EnvironmentValue("KAVREL_TEST_VARIABLE"), "");
    unsetenv("KAVREL_TEST_VARIABLE");
    EXPECT_EQ(platform::EnvironmentValue("KAVREL_TEST_VARIABLE"), std::nullopt);
}

TEST(SharedLibrary, LoadsFindsSymbolsAndReportsFailures) {
    platform::SharedLibrary library;
    // KAVREL_BINARY_DIR comes from the build; the symbol is looked up by its mangled name and must
    // equal the address this test calls, so both use one loaded copy.
    ASSERT_TRUE(library.Open(KAVREL_BINARY_DIR "/bin/libkplatform.so")) << library.Error();
    // The loaded library is the one this test is linked with.
    EXPECT_EQ(library.Symbol("_ZN8platform15CurrentThreadIdEv"), reinterpret_cast<void*>(&platform::CurrentThreadId));
    EXPECT_EQ(library.Symbol("no_such_symbol"), nullptr);

    platform::test::TempFolder folder("library");
    std::ofstream(folder.Join("libfake.so")) << "not a library";
    platform::SharedLibrary fake;
    // A file that is not a library leaves the object closed with a non-empty error, and Symbol
    // then gives null.
    EXPECT_FALSE(fake.Open(folder.Join("libfake.so")));
    EXPECT_FALSE(fake.IsOpen());
    EXPECT_FALSE(fake.Error().empty());
    EXPECT_EQ(fake.Symbol("anything"), nullptr);
    platform::SharedLibrary missing;
    EXPECT_FALSE(missing.Open(folder.Join("libmissing.so")));
    // The error for a missing file names that file.
    EXPECT_NE(missing.Error().find("libmissing.so"), std::string::npos) << missing.Error();
}

TEST(CurrentThreadId, OneNumberPerThread) {
    // The id is non-zero, stays the same within a thread and differs on another thread.
    const long mine = platform::CurrentThreadId();
    EXPECT_NE(mine, 0);
    EXPECT_EQ(platform::CurrentThreadId(), mine);
    long other = 0;
    std::thread([&] { other = platform::CurrentThreadId(); }).join();
    EXPECT_NE(other, 0);
    EXPECT_NE(other, mine);
}

}  // namespace

namespace {

class ChildProcessTest : public testing::Test {
protected:
    // Reads a file from the child's working folder; an empty result means not written yet.
    std::string Read(const std::string& name) const { return Slurp(folder_.Join(name)); }
    platform::test::TempFolder folder_{"child"};
    const std::string dir_ = folder_.Path();
};

TEST_F(ChildProcessTest, ArgumentsArriveWholeInTheFolderAsked) {
    platform::ChildProcess child;
    // Output is the working folder from pwd, then each argument followed by "|"; "$(touch x)" is
    // never run, so x must not exist, and the empty argument shows as "||".
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "pwd > out; printf '%s|' \"$@\" >> out; exit 7", "sh",
                                        "a b", "$(touch x)", ";", ""},
                            dir_));
    EXPECT_TRUE(child.WaitForEnd(10000));
    EXPECT_EQ(child.ExitCode(), 7);
    EXPECT_EQ(Read("out"), fs::canonical(dir_).string() + "\na b|$(touch x)|;||");
    EXPECT_FALSE(fs::exists(dir_ + "/x"));
}

TEST_F(ChildProcessTest, WaitingEndsAtItsTimeOutWhileTheProgramRuns) {
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start("sleep", {"0.3"}));
    const auto started = std::chrono::steady_clock::now();
    // A timeout returns false only after at least that long; a later wait returns true, and once
    // the program has ended even a zero wait does.
    EXPECT_FALSE(child.WaitForEnd(50));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_TRUE(child.WaitForEnd(10000));
    EXPECT_EQ(child.ExitCode(), 0);
    // Nothing runs any more.
    EXPECT_TRUE(child.WaitForEnd(0));
}

TEST_F(ChildProcessTest, StopEndsTheProgramAndWhatItStarted) {
    platform::ChildProcess child;
    // The shell writes the background sleep's pid and waits on it, so Stop must end both the shell
    // and the sleep it started.
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "sleep 600 & echo $! > pid; wait"}, dir_));
    for (int i = 0; i < 500 && Read("pid").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int pid = std::atoi(Read("pid").c_str());
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(child.WaitForEnd(20));
    child.Stop();
    EXPECT_TRUE(child.WaitForEnd(0));
    // A stopped program reports -1, the same value as one that could not start.
    EXPECT_EQ(child.ExitCode(), -1);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The sleep counts as gone once its /proc entry has vanished or its state field shows Z, a
        // zombie not yet reaped.
        gone = text.empty() || text.find(") Z ") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST_F(ChildProcessTest, AProgramThatCannotStart) {
    platform::ChildProcess child;
    // A failed start leaves the object ended, with exit code -1.
    EXPECT_FALSE(child.Start(dir_ + "/no-such-program", {}));
    EXPECT_TRUE(child.WaitForEnd(0));
    EXPECT_EQ(child.ExitCode(), -1);
}

TEST_F(ChildProcessTest, AProgramStillRunningIsStoppedWithItsObject) {
    const auto started = std::chrono::steady_clock::now();
    {
        platform::ChildProcess child;
        // Leaving the scope must stop the 600-second sleep, and the check allows it under 5
        // seconds.
        ASSERT_TRUE(child.Start("sleep", {"600"}));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
