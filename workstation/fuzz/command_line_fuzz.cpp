// Arbitrary bytes as the workstation's command line: the pieces between NUL
// bytes are the arguments after the program's name, as the terminal passes
// them (UTF-8). Every argument is classified as ParseParam classifies it, and
// ParseParam itself acts on those that do not end the program by design (a
// help switch and an unknown switch show their boxes and end it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "workstation/command_line.h"
#include "workstation/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1, "kavrel");
    pieces.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) pieces.emplace_back();
        else pieces.back() += static_cast<char>(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& piece : pieces) argv.push_back(piece.data());
    ProgramCommandLine split;
    SplitProgramCommandLine(static_cast<int>(argv.size()), argv.data(), split);
    if (split.qt_argc != 1 || split.arguments.size() + 1 != pieces.size()) std::abort();

    CMyCommandLineInfo info;
    CommandLineExpertFlag = 0;
    for (size_t i = 0; i < split.arguments.size(); ++i) {
        const std::string& argument = split.arguments[i];
        const bool is_switch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
        const char* param = argument.c_str() + (is_switch ? 1 : 0);
        const ArgumentVerdict verdict = ClassifyArgument(param, is_switch);
        switch (verdict.action) {
            case SwitchAction::Ignore:
            case SwitchAction::Debug:
                if (verdict.action == SwitchAction::Debug && verdict.text != "debug" && verdict.text != "DEBUG")
                    std::abort();
                info.ParseParam(param, is_switch, i + 1 == split.arguments.size());
                if (verdict.action == SwitchAction::Debug && CommandLineExpertFlag != 1) std::abort();
                break;
            case SwitchAction::Help:
                if (!is_switch || verdict.text.empty()) std::abort();
                break;
            case SwitchAction::Unknown:
                if (!is_switch || verdict.text.empty()) std::abort();
                break;
        }
    }
    return 0;
}
