#include "translator/translate_command_line.h"

#include "platform/text.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace translator {

int RunTranslateCommandLine(const std::string& program, const std::vector<std::string>& args,
                            std::string& errors) {
    errors.clear();
    if (args.size() != 2) {
        errors = "usage: " + program + " <protocol text> <code file>\n";
        return kCommandUsage;
    }
    std::string diagnostics;
    // The diagnostics go to the build's output instead of the message log.
    SetMessageReceiver([&](const std::string& text) { diagnostics += text + "\n"; });
    // The command line's names are UTF-8; the translator's paths are code page
    // 1251, turned back into file-system names when a file is opened.
    const int result = TranslateProtocol(platform::Utf8ToCp1251(args[0]), platform::Utf8ToCp1251(args[1]));
    SetMessageReceiver({});
    if (result == kTranslated) return kCommandTranslated;
    errors = platform::Cp1251ToUtf8(diagnostics) + args[0] + ": translation failed with code " +
             std::to_string(result) + "\n";
    return kCommandFailed;
}

}  // namespace translator
