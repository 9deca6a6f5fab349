// Translates one protocol text for the build of the protocol library, as the
// translator application does, and prints the translator's diagnostics.
// Usage: translate_protocol <protocol text> <code file>
// Exit code 0 when both files were written, else 1 with the diagnostics and
// the translation's result code on the error stream (UTF-8).
#include <cstdio>
#include <string>

#include "platform/text.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <protocol text> <code file>\n", argv[0]);
        return 2;
    }
    std::string diagnostics;
    // The diagnostics go to the build's output instead of the message log.
    translator::SetMessageHookForTests([&](const std::string& text) { diagnostics += text + "\n"; });
    // The command line's names are UTF-8; the translator's paths are code page
    // 1251, turned back into file-system names when a file is opened.
    const int result = translator::TranslateProtocol(platform::Utf8ToCp1251(argv[1]), platform::Utf8ToCp1251(argv[2]));
    translator::SetMessageHookForTests({});
    if (result == translator::kTranslated) return 0;
    std::fprintf(stderr, "%s%s: translation failed with code %d\n", platform::Cp1251ToUtf8(diagnostics).c_str(),
                 argv[1], result);
    return 1;
}
