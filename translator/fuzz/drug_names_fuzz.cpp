// Any bytes as the drug file ENUMS/drug.txt: reading it must neither
// overrun nor change drug number 0, and every name read stays on one line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "translator/expressions.h"

namespace {

// A data root of the fuzzer's own, removed when the fuzzer ends.
struct FuzzRoot {
    FuzzRoot() {
        char pattern[] = "/tmp/drug_names_fuzz_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
        setenv("KAVREL_DATA_ROOT", (folder + "/").c_str(), 1);
        if (!platform::MakeFolders(folder + "/ENUMS")) std::abort();
        platform::SetMessageBoxTestHook([](const std::string&, const std::string&, int) { return platform::IDOK; });
    }
    ~FuzzRoot() { std::filesystem::remove_all(folder); }
    std::string folder;
};

std::string DrugFile() {
    static const FuzzRoot root;
    return root.folder + "/ENUMS/drug.txt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto built_in = translator::DrugNames;
    const std::string path = DrugFile();
    FILE* file = platform::OpenFile(path, "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    translator::DrugNames = built_in;
    translator::LoadDrugNames();
    if (translator::DrugNames[0] != built_in[0]) std::abort();
    for (const std::string& name : translator::DrugNames) {
        if (name.find('\n') != std::string::npos) std::abort();
    }
    translator::CountDrugNames();
    return 0;
}
