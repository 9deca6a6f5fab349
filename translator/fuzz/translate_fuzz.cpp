// Arbitrary bytes as a protocol text: the translation must end, without a
// crash, with 0 or one of its result codes, having reported every failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/temp_folder.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace {

std::string work_folder;
int messages = 0;

void Prepare() {
    static platform::test::TempFolder folder("translate_fuzz");
    if (!folder.Ok()) std::abort();
    work_folder = folder.Path();
    // No drug file under this data root; the header copy goes to ./Brevix.
    folder.UseAsDataRoot("root");
    folder.Enter();
    translator::SetMessageHookForTests([](const std::string&) { ++messages; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (work_folder.empty()) Prepare();
    const std::string source = work_folder + "/protocol.txt";
    FILE* file = std::fopen(source.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    messages = 0;
    const int result = translator::TranslateProtocol(source, work_folder + "/lib.cpp");
    if (result > 0 || result < translator::kBadAssignment) std::abort();
    if (result != 0 && messages == 0) std::abort();
    return 0;
}
