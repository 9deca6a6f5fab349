// Any bytes as a parameter store file: loading it, reading its texts, saving
// it and loading the saved file again must neither overrun nor fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/message_box.h"
#include "translator/param_store.h"

namespace {

const std::string& Root() {
    static const std::string root = [] {
        std::string r = "/tmp/kavrel-par-fuzz-" + std::to_string(getpid()) + "/";
        setenv("KAVREL_DATA_ROOT", r.c_str(), 1);
        platform::SetMessageBoxTestHook(
            [](const std::string&, const std::string&, int) { return platform::IDOK; });
        platform::MakeFolders(r + "pars");
        std::atexit([] { std::filesystem::remove_all(Root()); });
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Root() + "pars/CVolpraDlg.par";
    platform::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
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
