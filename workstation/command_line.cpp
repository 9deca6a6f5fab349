/*
 * Turns the workstation's arguments into actions. SplitProgramCommandLine keeps the program's own
 * arguments in code page 1251 and gives Qt only the program name. ParseCommandLine strips each
 * switch mark and hands the rest to ParseParam. ParseParam classifies it and then sets the expert
 * flag, ignores it, or shows usage and ends the process. AsksForHelpFirst classifies the same way
 * without acting.
 */
#include "workstation/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/text.h"
#include "workstation/globals.h"

// Quotes are stripped only when they enclose the whole text, so a quoted debug switch still
// counts. Any switch starting with 'h' or 'H', such as "hello", counts as help.
ArgumentVerdict ClassifyArgument(std::string_view param, bool is_switch) {
    std::string text(param);
    // A lone '"' is both first and last character; it is kept as it is.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    // A bare "/" or "-" leaves an empty text and is ignored like a non-switch.
    if (text.empty() || !is_switch) return {SwitchAction::Ignore, text};
    // "--help" as well, as programs on this system take it.
    if (text == "?" || text[0] == 'h' || text[0] == 'H' || text == "-help") return {SwitchAction::Help, text};
    if (text == "debug" || text == "DEBUG") return {SwitchAction::Debug, text};
    return {SwitchAction::Unknown, text};
}

void CMyCommandLineInfo::ParseParam(const char* param, bool is_switch, bool /*is_last*/) {
    ArgumentVerdict verdict = ClassifyArgument(param, is_switch);
    switch (verdict.action) {
        case SwitchAction::Ignore:
            return;
        case SwitchAction::Debug:
            CommandLineExpertFlag = 1;
            return;
        case SwitchAction::Help:
            // ShowCommandLineUsage ends the process, so a help switch never goes on to the Unknown
            // box below.
            ShowCommandLineUsage();
        case SwitchAction::Unknown:
            platform::ShowMessageBox("Unknown key: " + verdict.text, AppName, platform::MB_OK);
            ShowCommandLineUsage();
    }
}

void ParseCommandLine(CMyCommandLineInfo& info, const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool is_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
        info.ParseParam(argument.c_str() + (is_switch ? 1 : 0), is_switch, i + 1 == arguments.size());
    }
}

void SplitProgramCommandLine(int argc, char** argv, ProgramCommandLine& split) {
    split.arguments.clear();
    for (int i = 1; i < argc; ++i) split.arguments.push_back(platform::Utf8ToCp1251(argv[i]));
    split.qt_argc = argc > 0 ? 1 : 0;
    // qt_argv holds the caller's argv[0] pointer, not a copy of its text, so argv must stay valid
    // while Qt uses it.
    split.qt_argv[0] = argc > 0 ? argv[0] : nullptr;
    split.qt_argv[1] = nullptr;
}

std::string CommandLineUsageText() {
    return "Call:\n" + AppName + " \n   или в экспертном режиме:\n" + AppName +
           " [/debug] \n/debug - запуск программы в экспертном режиме\n";
}

bool AsksForHelpFirst(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const bool is_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
        // The first Help or Unknown decides, as in ParseCommandLine, where either one ends the
        // process. {"/debug", "/?"} gives true; {"/x", "/?"} gives false, because "/x" would end
        // the program with the Unknown box first.
        switch (ClassifyArgument(std::string_view(argument).substr(is_switch ? 1 : 0), is_switch).action) {
            case SwitchAction::Ignore:
            case SwitchAction::Debug: continue;
            case SwitchAction::Help: return true;
            case SwitchAction::Unknown: return false;
        }
    }
    return false;
}

void PrintCommandLineUsage() {
    std::fputs(platform::Cp1251ToUtf8(CommandLineUsageText()).c_str(), stdout);
    std::fflush(stdout);
}

void ShowCommandLineUsage() {
    // On the terminal too, where no one may see the box.
    PrintCommandLineUsage();
    platform::ShowMessageBox(CommandLineUsageText(), "Подсказка ключей командной строки",
                             platform::MB_OK);
    // Nothing has been read or written yet, and the window layer may already
    // stand: end at once, without running the destructors of global objects.
    std::fflush(nullptr);
    std::_Exit(0);
}
