// Arbitrary bytes as Logs/logplace.bin: the window's docking corner read from
// it is always one of the five, and docking by it stays inside the work area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logwindow/window_rules.h"
#include "platform/testing/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::test::TempFolder folder("logplace-fuzz");
    static const std::string path = folder.Join("logplace.bin");
    if (!platform::test::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const int corner = ReadDockCorner(path);
    if (corner < 0 || corner > 4) std::abort();
    const DockRect area{0, 0, 1920, 1080};
    int x = -1, y = -1;
    DockedTopLeft(corner, area, 485, 340, x, y);
    if (x < 0 || y < 0 || x + 485 > 1920 || y + 340 > 1080) std::abort();
    return 0;
}
