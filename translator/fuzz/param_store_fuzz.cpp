// Any bytes as a parameter store file: reading it, reading its texts,
// writing it and reading what was written must neither overrun nor fail.
// The store's own reader and writer, in memory: no file is touched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "translator/param_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::SetMessageBoxTestHook([](const std::string&, const std::string&, int) { return platform::IDOK; });
        return true;
    }();
    (void)ready;
    std::string saved;
    {
        ParamStore store;  // no name: its destructor writes no file
        store.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
        char buffer[256];
        for (const ParamEntry& e : store.entries) store.GetString(e.key, buffer);
        if (store.SaveText(saved) != 0) __builtin_trap();
    }
    ParamStore again;
    again.LoadText(saved);
    std::string saved_again;
    if (again.SaveText(saved_again) != 0) __builtin_trap();
    return 0;
}
