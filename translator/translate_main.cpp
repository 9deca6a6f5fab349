// Translates one protocol text for the build of the protocol library, as the
// translator application does, and prints the translator's diagnostics.
// Usage: translate_protocol <protocol text> <code file>
// Exit code 0 when both files were written, else 1 with the diagnostics and
// the translation's result code on the error stream (UTF-8); 2 for a wrong
// number of arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "translator/translate_command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string errors;
    const int code = translator::RunTranslateCommandLine(argc > 0 ? argv[0] : "translate_protocol", args, errors);
    std::fputs(errors.c_str(), stderr);
    return code;
}
