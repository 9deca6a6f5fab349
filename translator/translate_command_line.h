// The command line of the build tool translate_protocol:
//   translate_protocol <protocol text> <code file>
// Both names are UTF-8, as the command line gives them.
#pragma once
#include <string>
#include <vector>

namespace translator {

// Exit codes of the tool.
enum : int {
    kCommandTranslated = 0,  // both files were written
    kCommandFailed = 1,      // the translation failed: the diagnostics say why
    kCommandUsage = 2,       // not two arguments
};

// Runs the tool on the arguments after its name (`program`): the exit code,
// and in `errors` what it puts on the error stream (UTF-8).
int RunTranslateCommandLine(const std::string& program, const std::vector<std::string>& args,
                            std::string& errors);

}  // namespace translator
