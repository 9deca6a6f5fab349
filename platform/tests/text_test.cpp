#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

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

// iconv's own conversion of a whole text, for comparison with the tables.
std::string IconvToUtf8(const char* codepage, const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", codepage);
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* dst = out.data();
    size_t out_left = out.size();
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
            ++in, --in_left;  // an undefined byte
            std::memcpy(dst, "\xEF\xBF\xBD", 3);
            dst += 3, out_left -= 3;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

TEST(Text, TablesConvertEveryByteAsIconv) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(platform::Cp1251ToUtf8(all), IconvToUtf8("CP1251", all));
    EXPECT_EQ(platform::Cp866ToUtf8(all), IconvToUtf8("CP866", all));
}

TEST(Text, ConsoleWritesUtf8) {
    testing::internal::CaptureStdout();
    platform::ConsoleWrite("\x8F\xE0\xA8\n", platform::Codepage::Cp866, platform::ConsoleStream::Out);
    platform::ConsoleWrite("Выз\n", platform::Codepage::Cp1251, platform::ConsoleStream::Out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\xD0\x9F\xD1\x80\xD0\xB8\n\xD0\x92\xD1\x8B\xD0\xB7\n");
}

// The writer thread keeps the order of what it is handed, writes it soon,
// and has written all of it when it ends.
TEST(ConsoleQueue, WritesEverythingInOrderSoonAndBeforeItEnds) {
    testing::internal::CaptureStdout();
    std::string expected;
    {
        platform::ConsoleQueue queue(platform::Codepage::Cp866, platform::ConsoleStream::Out, 20);
        queue.Write("\x8F\xE0\xA8\n");  // "При"
        expected += "\xD0\x9F\xD1\x80\xD0\xB8\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << "within a few periods";
        testing::internal::CaptureStdout();
        expected.clear();
        for (int i = 0; i < 2000; ++i) {
            const std::string line = std::to_string(i) + "\n";
            queue.Write(line);
            expected += line;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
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

// Numbers as the staff type them: a decimal comma counts as the point, and
// only a text that is wholly a decimal number is read; hexadecimal, an
// exponent, "nan" and "inf" are refused, which "%lg" would all have taken.
TEST(NumericLocale, TypedNumbersAreReadWholeAndFinite) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"36.6", true, 36.6},   {" 72 ", true, 72},      {"-1", true, -1},
        {"+5", true, 5},        {"36,6", true, 36.6},    {"0,5", true, 0.5},
        {"70,5", true, 70.5},   {",5", true, 0.5},       {"-.25", true, -0.25},
        {"\t100\r\n", true, 100},
        {"", false, 0},         {"   ", false, 0},       {"abc", false, 0},
        {"36.6abc", false, 0},  {"12abc", false, 0},     {"72 8", false, 0},
        {"nan", false, 0},      {"inf", false, 0},       {"-inf", false, 0},
        {"infinity", false, 0}, {"0x48", false, 0},      {"0X1p3", false, 0},
        {"1e2", false, 0},      {"1e999", false, 0},     {"1.2.3", false, 0},
        {"1,2,3", false, 0},    {"5,", true, 5},         {"5.", true, 5},
        {".", false, 0},        {",", false, 0},         {"-", false, 0},
        {"+-5", false, 0},      {"- 5", false, 0},       {"36 ,6", false, 0},
    };
    for (const Case& c : cases) {
        double value = -7;
        EXPECT_EQ(platform::ReadWholeNumber(c.text, value), c.taken) << c.text;
        EXPECT_DOUBLE_EQ(value, c.taken ? c.value : -7) << c.text;
    }
    // Beyond a double: refused, not made infinite.
    double d = 3;
    EXPECT_FALSE(platform::ReadWholeNumber("1" + std::string(400, '0'), d));
    EXPECT_EQ(d, 3);
    // A number a float cannot hold is refused as a float, not made infinite.
    float f = 3;
    EXPECT_TRUE(platform::ReadWholeNumber("1" + std::string(38, '0'), f));
    EXPECT_FALSE(platform::ReadWholeNumber("1" + std::string(39, '0'), f));
    EXPECT_FLOAT_EQ(f, 1e38f);
    // The thread's locale has no say.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    EXPECT_TRUE(platform::ReadWholeNumber("2.5", d));
    EXPECT_EQ(d, 2.5);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(NumericLocale, TypedWholeNumbersStayWithinAnInt) {
    struct Case {
        const char* text;
        bool taken;
        int value;
    };
    const Case cases[] = {
        {"-100", true, -100},       {" 250 ", true, 250},      {"2147483647", true, 2147483647},
        {"2147483648", false, 0},   {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
        {"", false, 0},             {"x", false, 0},           {"12abc", false, 0},
        {"5.5", false, 0},          {"nan", false, 0},
    };
    for (const Case& c : cases) {
        int value = -7;
        EXPECT_EQ(platform::ReadWholeInt(c.text, value), c.taken) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : -7) << c.text;
    }
}

}  // namespace
