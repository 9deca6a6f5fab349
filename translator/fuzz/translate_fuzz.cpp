// Arbitrary bytes as a protocol text: the translation must end, without a
// crash, with 0 or one of its result codes, having reported every failure.
// The translator's in-memory entry point: the same two passes, no file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "translator/testing/message_hook.h"
#include "translator/translate_protocol.h"

namespace {
int messages = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        translator::SetMessageHookForTests([](const std::string&) { ++messages; });
        return true;
    }();
    (void)ready;
    messages = 0;
    std::string code, header;
    const int result =
        translator::TranslateProtocolText(std::string_view(reinterpret_cast<const char*>(data), size), code, header);
    if (result > 0 || result < translator::kBadAssignment) std::abort();
    if (result != 0 && messages == 0) std::abort();
    if (result == 0 && (header.empty() || !code.starts_with("#include \"stdafx.h\"\n"))) std::abort();
    return 0;
}
