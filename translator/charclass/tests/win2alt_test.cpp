/*
 * Checks Win2AltCopy against glibc's iconv from code page 1251 to code page 866 for the 64 letters
 * 0xC0..0xFF, and checks that every other byte, Ё and ё included, is copied unchanged and that the
 * copy ends at the first line end or zero byte.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "translator/charclass/win2alt.h"

namespace {

using charclass::Win2AltCopy;

// What glibc makes of one code page 1251 byte in code page 866.
std::string IconvTo866(unsigned char byte) {
    iconv_t cd = iconv_open("CP866", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* src = in;
    char* dst = out;
    size_t src_left = 1, dst_left = sizeof out;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << int(byte);
    return std::string(out, dst - out);
}

TEST(Win2AltCopy, TheSixtyFourLettersAgreeWithIconv) {
    for (int b = 0xC0; b <= 0xFF; ++b) {
        std::string expected = IconvTo866(static_cast<unsigned char>(b));
        // Each letter must become exactly one 866 byte, so the comparison is byte for byte.
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(Win2AltCopy(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
    }
}

TEST(Win2AltCopy, EveryOtherByteStaysAsItWas) {
    for (int b = 1; b < 0xC0; ++b) {
        // '\n' is skipped because the copy ends there.
        if (b == '\n') continue;
        std::string s(1, static_cast<char>(b));
        EXPECT_EQ(Win2AltCopy(s), s) << "byte " << b;
    }
    EXPECT_EQ(Win2AltCopy("Ёё"), "Ёё");
}

TEST(Win2AltCopy, StopsAtLineEndAndTakesLongTexts) {
    EXPECT_EQ(Win2AltCopy("Порт COM1\nостаток"), Win2AltCopy("Порт COM1"));
    EXPECT_EQ(Win2AltCopy(std::string("Яя\0x", 4)), "\x9F\xEF");
    EXPECT_EQ(Win2AltCopy(""), "");
    std::string long_text(6000, "р"[0]);
    // 6000 bytes show there is no length limit.
    EXPECT_EQ(Win2AltCopy(long_text), std::string(6000, '\xE0'));
}

}  // namespace
