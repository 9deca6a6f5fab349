/*
 * Checks the compile-time character tables byte by byte against rules written out independently,
 * then the lower-casing and line-trimming helpers on sample inputs. The expected classes are
 * computed here from ranges and lists rather than read from the tables, so a wrong entry fails
 * with its byte named.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "translator/charclass/char_classes.h"

namespace {

using namespace charclass;

// The same lists as the tables use, so this file must also be compiled as code page 1251 for each
// letter to be one char.
const std::string kLowerCyrillic = "абвгдеёжзийклмнопрстуфхцчшщьъыэюя";
const std::string kUpperCyrillic = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЪЫЭЮЯ";

unsigned Byte(char c) { return static_cast<unsigned char>(c); }

TEST(CharClasses, EveryByteHasExactlyItsBits) {
    auto classes_of = [](int b) {
        int expected = 0;
        char c = static_cast<char>(b);
        bool cyrillic = (b >= 0xC0) || b == 0xA8 || b == 0xB8;  // А..я, Ё, ё
        if (cyrillic) expected |= kCyrillicLetter | kCyrillicOrDigit;
        if (c >= '0' && c <= '9') expected |= kCyrillicOrDigit;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') expected |= kLatinLetter;
        // The zero-byte check is needed because strchr finds the terminator, which would give byte
        // 0 the operator bit.
        if (c != '\0' && std::strchr("()+-*/,<>&|:?=", c)) expected |= kOperatorChar;
        return expected;
    };
    for (int b = 0; b < 256; ++b) EXPECT_EQ(CharClasses[b], classes_of(b)) << "byte " << b;
    EXPECT_EQ(BuildCharClasses().classes, CharClasses);
    EXPECT_EQ(BuildCharClasses().lower, LowerCaseMap);
}

TEST(CharClasses, LettersOfTheSplitterAndNameChecks) {
    // Digits, punctuation, blanks and the other high bytes listed below are not letters.
    for (char c : kLowerCyrillic + kUpperCyrillic + "azAZ_") EXPECT_TRUE(IsLetter(c)) << Byte(c);
    for (char c : std::string("09.!\"' \t\x7f\x98\xb9\xa9")) EXPECT_FALSE(IsLetter(c)) << Byte(c);
}

TEST(LowerCase, MapsOnlyUpperCaseLettersIncludingYo) {
    for (size_t k = 0; k < kUpperCyrillic.size(); ++k)
        EXPECT_EQ(ToLowerChar(kUpperCyrillic[k]), kLowerCyrillic[k]) << k;
    // Ё lies apart from the other capitals, so it is checked on its own.
    EXPECT_EQ(ToLowerChar("Ё"[0]), "ё"[0]);
    for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(ToLowerChar(c), c - 'A' + 'a');
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += LowerCaseMap[b] != b;
    // 33 Cyrillic capitals plus 26 Latin ones are the only bytes the map changes; '_' and small
    // letters stay.
    EXPECT_EQ(changed, 33 + 26);
}

TEST(LowerCase, StringEndsBeforeFirstLineEndAndTakesAnyLength) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ВВЕСТИ_Быстро", "ввести_быстро"},
        {"ЁЖ Ёлка", "ёж ёлка"},
        {"MixED 12 \"Текст\"", "mixed 12 \"текст\""},
        {"Строка\nВТОРАЯ", "строка"},
        {std::string("АБ\0В", 4), "аб"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ToLowerString(c.in), c.out) << c.in;
    // No length cap: 5000 capitals give 5000 small letters.
    std::string long_word(5000, "Я"[0]);
    EXPECT_EQ(ToLowerString(long_word), std::string(5000, "я"[0]));
}

TEST(TrimLine, CutsAtLineEndAndStripsTrailingBlanks) {
    struct Case {
        const char* in;
        const char* out;
        int result;
    } cases[] = {
        {"abc  \n", "abc", 1},
        {"   ", "", 0},
        {"abc\t", "abc\t", 1},
        {"  abc", "  abc", 1},
        {"a b \nc d", "a b", 1},
        {"\nabc", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Each case goes through both overloads, which must give the same text and result.
        char buffer[32];
        std::strcpy(buffer, c.in);
        EXPECT_EQ(TrimLine(buffer), c.result) << c.in;
        EXPECT_STREQ(buffer, c.out) << c.in;
        std::string text = c.in;
        EXPECT_EQ(TrimLine(text), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
    // The cast selects the char* overload; a null pointer gives 0.
    EXPECT_EQ(TrimLine(static_cast<char*>(nullptr)), 0);
}

TEST(TrimLine, ZeroesTheStrippedBlanksAndTheLineEnd) {
    char buffer[] = "ab  \nx";
    EXPECT_EQ(TrimLine(buffer), 1);
    // Comparing all sizeof bytes shows the two blanks and the '\n' zeroed and the x after the line
    // end kept.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("ab\0\0\0x\0", 7));
}

}  // namespace
