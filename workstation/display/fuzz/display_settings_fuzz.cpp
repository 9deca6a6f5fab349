// Loads arbitrary bytes as a Font*.bin display settings file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/testing/temp_folder.h"
#include "workstation/display/data_type_display.h"

namespace {

// Created once per process; every input overwrites the same file, so all runs share one path.
const std::string& FilePath() {
    static platform::test::TempFolder folder("kavrel-font-fuzz");
    static const std::string path = folder.Join("Font.bin");
    return path;
}

bool Terminated(const LOGFONT& font) {
    return std::memchr(font.lfFaceName, '\0', sizeof font.lfFaceName) != nullptr;
}

}  // namespace

// Each input becomes the whole file, empty and truncated ones included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(FilePath().c_str(), "wb");
    // A file that cannot be opened skips the input rather than failing it.
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    DataTypeDisplay display;
    int result = display.Load(FilePath().c_str());
    // Load may succeed or refuse an unknown version with -2; any other code aborts, as do the
    // checks below.
    if (result != 0 && result != -2) std::abort();
    // Each face name must keep a terminator inside its array, whatever bytes were read.
    if (!Terminated(display.valueFont) || !Terminated(display.labelFont) ||
        !Terminated(display.alarmValueFont) || !Terminated(display.alarmLabelFont))
        std::abort();
    // Whatever was read, the record must encode back to exactly kFileSize bytes.
    if (display.SettingsBytes().size() != DataTypeDisplay::kFileSize) std::abort();
    return 0;
}
