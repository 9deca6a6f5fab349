// The workstation's command line: switches begin with "/" or "-"; "debug" or
// "DEBUG" starts the program in expert mode; a help switch ("?", "h...",
// "-help") prints the usage, shows it in a box and ends the program; any
// other switch is refused the same way after an "Unknown key: " box.
// Arguments that are not switches are ignored.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class SwitchAction { Ignore, Help, Debug, Unknown };

struct ArgumentVerdict {
    SwitchAction action;
    std::string text;  // the argument's text with enclosing quotes removed
};

// What one argument asks for. `param` is a switch's text without its leading
// "/" or "-".
ArgumentVerdict ClassifyArgument(std::string_view param, bool is_switch);

class CMyCommandLineInfo {
public:
    // Acts on one argument: records the debug switch in
    // CommandLineExpertFlag, or shows the boxes and ends the process.
    void ParseParam(const char* param, bool is_switch, bool is_last);
};

// Hands every argument after the program name to `info`, left to right,
// splitting off a leading "/" or "-" as the switch mark.
void ParseCommandLine(CMyCommandLineInfo& info, const std::vector<std::string>& arguments);

// The command line split between the program and the window toolkit: every
// argument after the program's name is the program's own (code page 1251);
// Qt gets the program's name only, so that it takes none of its own options
// (-reverse, -style, ...) out of the line before the program has read it.
// Qt keeps referring to qt_argc and qt_argv: the object must outlive it.
struct ProgramCommandLine {
    std::vector<std::string> arguments;
    int qt_argc = 1;
    char* qt_argv[2] = {nullptr, nullptr};
};
void SplitProgramCommandLine(int argc, char** argv, ProgramCommandLine& split);

// The usage text, naming the program twice.
std::string CommandLineUsageText();

// Prints the usage text on standard output (UTF-8, for the terminal), then
// shows the usage box and ends the process with exit code 0.
[[noreturn]] void ShowCommandLineUsage();

// Whether the arguments, read left to right as ParseCommandLine reads them,
// reach a help switch before a switch that is refused.
bool AsksForHelpFirst(const std::vector<std::string>& arguments);
// The usage text on standard output, in UTF-8.
void PrintCommandLineUsage();
