// Any bytes as the drug file ENUMS/drug.txt: reading it must neither
// overrun nor change drug number 0, and every name read stays on one line.
// The file's reader on the bytes in memory: no file is touched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "translator/expressions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto built_in = [] {
        platform::SetMessageBoxTestHook([](const std::string&, const std::string&, int) { return platform::IDOK; });
        return translator::DrugNames;
    }();
    translator::DrugNames = built_in;
    translator::LoadDrugNamesFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (translator::DrugNames[0] != built_in[0]) std::abort();
    for (const std::string& name : translator::DrugNames) {
        if (name.find('\n') != std::string::npos) std::abort();
    }
    translator::CountDrugNames();
    return 0;
}
