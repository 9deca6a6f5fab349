// The workstation's command line: switches begin with "/" or "-"; "debug" or
// "DEBUG" starts the program in expert mode; a help switch shows the usage
// box and ends the program; any other switch is refused the same way after
// an "Unknown key: " box. Arguments that are not switches are ignored.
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

// The usage text, naming the program twice.
std::string CommandLineUsageText();

// Shows the usage box and ends the process with exit code 0.
[[noreturn]] void ShowCommandLineUsage();
