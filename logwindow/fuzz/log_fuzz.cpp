// Arbitrary bytes as the contents of a log file for the window's list, and as
// a message handed to the log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logwindow/load_log.h"
#include "logwindow/log_threads.h"
#include "logwindow/window_rules.h"
#include "platform/files.h"
#include "platform/testing/temp_folder.h"

namespace {

std::string LogPath() {
    static std::string path = [] {
        static platform::test::TempFolder folder("logwindow-fuzz");
        const std::string root = folder.UseAsDataRoot();
        platform::MakeFolders(root + "Logs");
        StartLogThreads();
        return root + "Logs/LogFile2.log";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = LogPath();
    std::string bytes(reinterpret_cast<const char*>(data), size);

    for (bool showWarnings : {false, true}) {
        std::vector<std::string> list = BuildLogList(bytes, showWarnings);
        if (list.size() > 250) std::abort();
        for (const std::string& line : list) {
            std::string detail = SubstituteIdTexts(line);
            WrapDetailText(detail, [](std::string_view, size_t index) { return index >= 40; });
        }
    }

    // The message ends at its first NUL, as a C string does.
    std::remove(path.c_str());
    LogMessage(bytes.c_str());
    std::vector<std::string> list;
    LoadLogFile(path, false, true, 0, list);
    return 0;
}
