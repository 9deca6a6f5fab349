// Loads arbitrary bytes as ./params.bin.
#include <cstdint>
#include <cstdio>

#include "workstation/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fmemopen wraps the input bytes in a FILE, so ReadParamsBin reads them as it would read the
    // real file.
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    ParamsBinContent content;
    // The read's outcome and the filled content go unchecked; only a crash or sanitizer report
    // counts here.
    ReadParamsBin(file, content);
    std::fclose(file);
    return 0;
}
