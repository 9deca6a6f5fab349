// Loads arbitrary bytes as pars/GlobalParams.txt.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "workstation/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    int pump_kind = 0;
    double k = 3600;
    int result = ParseGlobalParams(file, pump_kind, k);
    std::fclose(file);
    // Whatever the bytes, only values the workstation can use are taken.
    if (pump_kind < 0 || pump_kind > 2 || !(k > 0) || !std::isfinite(k)) std::abort();
    if (result != 0 && result != -1 && result != -2 && result != -4) std::abort();
    return 0;
}
