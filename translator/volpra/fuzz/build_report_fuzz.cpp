// Build reports (lib.out, written by r.sh and the compiler) as the translator
// reads them: every line reaches the caller in pieces of at most 1023
// characters, without a line feed and without trailing blanks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "translator/volpra/volpra_build.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* report = fmemopen(bytes.data(), bytes.size() ? bytes.size() : 1, "rb");
    if (!report) return 0;
    size_t total = 0;
    volpra::ReadBuildReport(report, [&](const std::string& line) {
        if (line.size() > 1023 || line.find('\n') != std::string::npos) std::abort();
        if (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) std::abort();
        total += line.size();
    });
    std::fclose(report);
    if (total > bytes.size()) std::abort();
    return 0;
}
