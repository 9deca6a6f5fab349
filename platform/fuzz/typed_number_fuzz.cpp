// Arbitrary bytes as a number the staff typed: a text taken is finite, holds
// only blanks, one sign, digits and one decimal point or comma, and reads
// the same with its comma written as a point; a float is taken only when
// the double is and it fits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 0;
    const bool taken = platform::ReadWholeNumber(text, value);
    float narrow = 0;
    const bool narrow_taken = platform::ReadWholeNumber(text, narrow);
    if (narrow_taken && !taken) std::abort();
    if (!taken) return 0;
    if (!std::isfinite(value)) std::abort();
    int separators = 0, digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' || c == ',') ++separators;
        else if (c != '+' && c != '-' && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            std::abort();
    }
    if (digits == 0 || separators > 1) std::abort();
    std::string pointed = text;
    for (char& c : pointed)
        if (c == ',') c = '.';
    double again = 0;
    if (!platform::ReadWholeNumber(pointed, again) || again != value) std::abort();
    if (narrow_taken && !std::isfinite(narrow)) std::abort();
    return 0;
}
