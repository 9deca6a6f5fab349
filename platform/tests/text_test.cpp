#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "platform/console.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace {

// Sources are compiled to code page 1251, so this literal is 1251 bytes.
const char kCp1251Text[] = "Выз ёЁ";

TEST(Text, Cp1251RoundTripsThroughUtf8) {
    EXPECT_EQ(std::string(kCp1251Text), "\xC2\xFB\xE7 \xB8\xA8");
    std::string utf8 = platform::Cp1251ToUtf8(kCp1251Text);
    EXPECT_EQ(utf8, "\xD0\x92\xD1\x8B\xD0\xB7 \xD1\x91\xD0\x81");
    EXPECT_EQ(platform::Utf8ToCp1251(utf8), kCp1251Text);
}

TEST(Text, EveryDefinedCp1251ByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // undefined in code page 1251
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(platform::Utf8ToCp1251(platform::Cp1251ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Text, UnconvertibleInputIsReplacedNotDropped) {
    EXPECT_EQ(platform::Cp1251ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
    // U+2200 has no code page 1251 form; a cut sequence at the end neither.
    EXPECT_EQ(platform::Utf8ToCp1251("a\xE2\x88\x80z"), "a?z");
    EXPECT_EQ(platform::Utf8ToCp1251("ab\xD0"), "ab?");
    std::string nul("a\0b", 3);
    EXPECT_EQ(platform::Cp1251ToUtf8(nul), nul);
}

TEST(Text, Cp866Decodes) {
    // "Привет" in code page 866.
    EXPECT_EQ(platform::Cp866ToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2"),
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
}

TEST(Text, ConsoleWritesUtf8) {
    testing::internal::CaptureStdout();
    platform::ConsoleWrite("\x8F\xE0\xA8\n", platform::Codepage::Cp866, platform::ConsoleStream::Out);
    platform::ConsoleWrite("Выз\n", platform::Codepage::Cp1251, platform::ConsoleStream::Out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\xD0\x9F\xD1\x80\xD0\xB8\n\xD0\x92\xD1\x8B\xD0\xB7\n");
}

TEST(NumericLocale, PrintsAPointUnderARussianLocale) {
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lg", 0.5);
    EXPECT_STREQ(buf, "0,5") << "the Russian locale should use a comma";
    platform::SetNumericLocaleC();
    std::snprintf(buf, sizeof buf, "%lg", 0.5);
    EXPECT_STREQ(buf, "0.5");
    double v = 0;
    EXPECT_EQ(std::sscanf("2.25", "%lf", &v), 1);
    EXPECT_DOUBLE_EQ(v, 2.25);
    std::setlocale(LC_ALL, "C");
}

}  // namespace
