/*
 * Checks how command-line arguments are classified, when help is seen before a refused switch, how
 * quoted switch text is unwrapped, and what parsing does to the expert flag. The death tests run
 * ParseCommandLine in a child process that prints its message boxes to stderr. A child that leaves
 * with code 0 was ended by the parser; one that leaves with 42 got through it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "workstation/command_line.h"
#include "workstation/globals.h"

namespace {

using testing::HasSubstr;

struct ArgumentCase {
    const char* argument;  // as typed on the command line
    SwitchAction action;
};

// Strips one leading '/' or '-' and marks the rest as a switch, so "--help" is classified as the
// switch text "-help".
ArgumentVerdict ClassifyTyped(const std::string& argument) {
    bool is_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
    return ClassifyArgument(argument.substr(is_switch ? 1 : 0), is_switch);
}

TEST(CommandLine, ArgumentTable) {
    // The table fixes the rules. /h, /help, -HELP, /?, -Hx, --help and a quoted help all mean
    // help, but --h does not. Debug is accepted only as debug or DEBUG, quoted or not, and never
    // as Debug, debugx or --debug. An empty switch and every non-switch word are ignored.
    const ArgumentCase cases[] = {
        {"/h", SwitchAction::Help},         {"/help", SwitchAction::Help},
        {"-HELP", SwitchAction::Help},      {"/?", SwitchAction::Help},
        {"-Hx", SwitchAction::Help},        {"/\"help\"", SwitchAction::Help},
        {"--help", SwitchAction::Help},     {"--h", SwitchAction::Unknown},
        {"--debug", SwitchAction::Unknown},
        {"/debug", SwitchAction::Debug},    {"-DEBUG", SwitchAction::Debug},
        {"/\"debug\"", SwitchAction::Debug}, {"-\"DEBUG\"", SwitchAction::Debug},
        {"/Debug", SwitchAction::Unknown},  {"/debugx", SwitchAction::Unknown},
        {"/debug1", SwitchAction::Unknown}, {"/deb", SwitchAction::Unknown},
        {"/??", SwitchAction::Unknown},     {"/x", SwitchAction::Unknown},
        {"/\"", SwitchAction::Unknown},     {"/\"x", SwitchAction::Unknown},
        {"/", SwitchAction::Ignore},        {"-", SwitchAction::Ignore},
        {"/\"\"", SwitchAction::Ignore},    {"patient.txt", SwitchAction::Ignore},
        {"debug", SwitchAction::Ignore},    {"help", SwitchAction::Ignore},
        {"", SwitchAction::Ignore},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(ClassifyTyped(c.argument).action, c.action) << c.argument;
}

// Whether help comes before a refused switch, as the parser meets them.
TEST(CommandLine, HelpAskedForFirst) {
    // Help counts only when it comes before any refused switch; accepted switches and plain words
    // in between do not end the search.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--help"}, true},          {{"/?"}, true},           {{"/debug", "patient.txt", "/h"}, true},
        {{"/x", "/h"}, false},       {{}, false},              {{"/debug"}, false},
        {{"help"}, false},
    };
    for (const auto& [arguments, help] : cases) EXPECT_EQ(AsksForHelpFirst(arguments), help) << arguments.size();
}

// Quotes are removed only as a matching pair around the text; a lone or unclosed quote stays part
// of the text.
TEST(CommandLine, QuotesAroundTheTextAreRemovedOnlyInPairs) {
    EXPECT_EQ(ClassifyTyped("/\"debug\"").text, "debug");
    EXPECT_EQ(ClassifyTyped("/\"").text, "\"");
    EXPECT_EQ(ClassifyTyped("/\"x").text, "\"x");
    EXPECT_EQ(ClassifyTyped("/\"\"").text, "");
}

TEST(CommandLine, DebugSwitchSetsExpertFlagAndOtherArgumentsAreIgnored) {
    // CommandLineExpertFlag is a global, so it is set back to 0 at the end for the tests that
    // follow.
    CommandLineExpertFlag = 0;
    CMyCommandLineInfo info;
    ParseCommandLine(info, {"patient.txt", "/", "-"});
    EXPECT_EQ(CommandLineExpertFlag, 0);
    ParseCommandLine(info, {"file", "-DEBUG", "other"});
    EXPECT_EQ(CommandLineExpertFlag, 1);
    CommandLineExpertFlag = 0;
}

TEST(CommandLine, UsageTextNamesTheProgramTwice) {
    EXPECT_EQ(CommandLineUsageText(),
              "Call:\nKavrel \n   или в экспертном режиме:\nKavrel [/debug] \n"
              "/debug - запуск программы в экспертном режиме\n");
}

// In the child process every box is written to stderr as "[caption|text]",
// so the parent sees which boxes came, in order, before the process ended.
void ParseWithBoxesOnStderr(const std::vector<std::string>& arguments) {
    // The hook answers IDOK to every box, so nothing in the child waits for a click.
    platform::SetMessageBoxTestHook([](const std::string& text, const std::string& caption, int) {
        std::fprintf(stderr, "[%s|%s]", caption.c_str(), text.c_str());
        return platform::IDOK;
    });
    CMyCommandLineInfo info;
    ParseCommandLine(info, arguments);
    std::fprintf(stderr, "parsed through");
    std::fflush(stderr);
    // _Exit runs no exit handlers, so stderr is flushed by hand first; code 42 tells the parent
    // that ParseCommandLine returned.
    std::_Exit(42);
}

// The caption and the first line of the usage box, matched as a prefix.
const std::string kUsageBox = "[Подсказка ключей командной строки|Call:\nKavrel ";

TEST(CommandLineDeathTest, HelpShowsUsageAndEndsWithZero) {
    for (const char* help : {"/h", "/help", "-HELP", "/?"}) {
        EXPECT_EXIT(ParseWithBoxesOnStderr({help}), testing::ExitedWithCode(0),
                    testing::StartsWith(kUsageBox))
            << help;
    }
}

TEST(CommandLineDeathTest, UnknownSwitchShowsItThenUsage) {
    EXPECT_EXIT(ParseWithBoxesOnStderr({"/??"}), testing::ExitedWithCode(0),
                testing::StartsWith("[Kavrel|Unknown key: ??]" + kUsageBox));
    // Switches are taken left to right; the first refused one ends the program.
    EXPECT_EXIT(ParseWithBoxesOnStderr({"/debug", "/x", "/h"}), testing::ExitedWithCode(0),
                testing::StartsWith("[Kavrel|Unknown key: x]" + kUsageBox));
}

TEST(CommandLineDeathTest, AcceptedArgumentsLetTheProgramGoOn) {
    // Every argument here is accepted or ignored, so stderr holds no box at all.
    EXPECT_EXIT(ParseWithBoxesOnStderr({"/debug", "-DEBUG", "/", "notes.txt", "/\"debug\""}),
                testing::ExitedWithCode(42), testing::Eq("parsed through"));
}

}  // namespace
