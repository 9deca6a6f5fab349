// Any bytes as a parameter store file: loading it, reading its texts, saving
// it and loading the saved file again must neither overrun nor fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/testing/temp_folder.h"
#include "translator/param_store.h"

namespace {

// A data root of the fuzzer's own, removed when the fuzzer ends.
struct FuzzRoot {
    FuzzRoot() : path(folder.UseAsDataRoot()) {
        platform::SetMessageBoxTestHook(
            [](const std::string&, const std::string&, int) { return platform::IDOK; });
        platform::MakeFolders(path + "pars");
    }
    platform::test::TempFolder folder{"kavrel-par-fuzz"};
    const std::string path;
};

const std::string& Root() {
    static const FuzzRoot root;
    return root.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Root() + "pars/CVolpraDlg.par";
    FILE* f = platform::OpenFile(path, "wb");
    if (!f) __builtin_trap();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        ParamStore store;
        store.Load();
        char buffer[256];
        for (const ParamEntry& e : store.entries) store.GetString(e.key, buffer);
        if (store.Save() != 0) __builtin_trap();
    }
    ParamStore again;
    again.Load();
    again.dirty = 0;
    return 0;
}
