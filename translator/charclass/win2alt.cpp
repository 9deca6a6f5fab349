#include "translator/charclass/win2alt.h"

#include <array>

namespace charclass {
namespace {

// In code page 1251 А..Я are 0xC0..0xDF and а..я 0xE0..0xFF. Code page 866
// has А..Я at 0x80..0x9F, а..п at 0xA0..0xAF and р..я at 0xE0..0xEF.
constexpr std::array<unsigned char, 256> MakeTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int k = 0; k < 32; ++k) t[0xC0 + k] = static_cast<unsigned char>(0x80 + k);
    for (int k = 0; k < 16; ++k) t[0xE0 + k] = static_cast<unsigned char>(0xA0 + k);
    for (int k = 0; k < 16; ++k) t[0xF0 + k] = static_cast<unsigned char>(0xE0 + k);
    return t;
}

constexpr std::array<unsigned char, 256> kWinToAlt = MakeTable();

}  // namespace

std::string Win2AltCopy(std::string_view text) {
    size_t end = text.find_first_of(std::string_view("\n\0", 2));
    std::string out(text.substr(0, end));
    for (char& c : out) c = static_cast<char>(kWinToAlt[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace charclass
