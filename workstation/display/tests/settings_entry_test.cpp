/*
 * Checks the pure text helpers behind the display settings without any window. ManualPeriodText
 * spells seconds as hours, minutes and seconds. CheckBoundsEntry checks one or three min/max text
 * pairs and returns either a message or the parsed floats. ReadScaleEnd reads a whole-number scale
 * end into an int it updates only on success.
 */
#include "workstation/display/settings_entry.h"

#include <gtest/gtest.h>

namespace {

// For 3725, 3600 gives 1ч, 120 gives 2мин and 5 is left as 5сек. Zero parts are dropped, so 3601
// gives "1ч 1сек ", each part ends with a space, and 0 gives an empty string.
TEST(ManualPeriodText, ShowsOnlyTheNonZeroParts) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},          {59, "59сек "},         {60, "1мин "},
        {3600, "1ч "},    {3725, "1ч 2мин 5сек "}, {86399, "23ч 59мин 59сек "},
        {3601, "1ч 1сек "},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ManualPeriodText(seconds), text) << seconds;
}

BoundsEntry OnePair(const char* low, const char* high) {
    BoundsEntry entry;
    entry.texts[0] = low;
    entry.texts[1] = high;
    return entry;
}

// Texts fill the slots in order, one after another.
BoundsEntry ThreePairs(std::initializer_list<const char*> texts) {
    BoundsEntry entry;
    entry.pairs = 3;
    int i = 0;
    for (const char* text : texts) entry.texts[i++] = text;
    return entry;
}

// Low is checked before high, so "abc" with "" reports the minimum. Surrounding blanks are allowed
// and a comma works as the decimal point, so "37,5 " reads 37.5. Hex, a second comma, trailing
// text and values beyond float range such as 1e39 are all refused.
TEST(BoundsEntryCheck, OnePairMessagesInOrder) {
    struct Case {
        const char* low;
        const char* high;
        const char* message;
    };
    const Case cases[] = {
        {"", "110", "Не задано минимальное значение"},
        {"abc", "", "Не задано минимальное значение"},
        {"40", "", "Не задано максимальное значение"},
        {"40", "x", "Не задано максимальное значение"},
        {"110", "40", "Минимальное значение больше максимального"},
        {"40", "40", "Минимальное значение больше максимального"},
        // Not finite, or text after the number: refused like a missing number.
        {"nan", "110", "Не задано минимальное значение"},
        {"-inf", "110", "Не задано минимальное значение"},
        {"40", "inf", "Не задано максимальное значение"},
        {"40", "nan", "Не задано максимальное значение"},
        {"36.6abc", "37", "Не задано минимальное значение"},
        {"35", "37x", "Не задано максимальное значение"},
        {"1e39", "1e40", "Не задано минимальное значение"},
        {"0x23", "37", "Не задано минимальное значение"},
        {"35", "37,5,1", "Не задано максимальное значение"},
    };
    for (const Case& c : cases) {
        const BoundsCheck check = CheckBoundsEntry(OnePair(c.low, c.high));
        EXPECT_EQ(check.message, c.message) << c.low << " / " << c.high;
        EXPECT_FALSE(check.Passed());
    }
    const BoundsCheck check = CheckBoundsEntry(OnePair(" 35.5", "37,5 "));
    EXPECT_TRUE(check.Passed());
    EXPECT_FLOAT_EQ(check.values[0], 35.5f);
    EXPECT_FLOAT_EQ(check.values[1], 37.5f);
}

// Messages name the failing pair by its ordinal. The first pair keeps the one-pair wording and is
// checked before the others. Only min against max inside a pair is compared: the passing entry has
// the second min equal to the first max.
TEST(BoundsEntryCheck, ThreePairsReportThePairThatFails) {
    struct Case {
        std::initializer_list<const char*> texts;
        const char* message;
    };
    const Case cases[] = {
        {{"50", "70", "", "160", "60", "150"}, "Не задано 2-ое минимальное значение"},
        {{"50", "70", "140", "", "60", "150"}, "Не задано 2-ое максимальное значение"},
        {{"50", "70", "160", "140", "60", "150"}, "Второе минимальное значение больше максимального"},
        {{"50", "70", "140", "160", "nan", "150"}, "Не задано 3-ое минимальное значение"},
        {{"50", "70", "140", "160", "60", "150abc"}, "Не задано 3-ое максимальное значение"},
        {{"50", "70", "140", "160", "150", "150"}, "Третье минимальное значение больше максимального"},
        // The first pair is checked first.
        {{"80", "70", "", "", "", ""}, "Минимальное значение больше максимального"},
    };
    for (const Case& c : cases) {
        const BoundsCheck check = CheckBoundsEntry(ThreePairs(c.texts));
        // The third text labels the case, since it differs between most rows.
        EXPECT_EQ(check.message, c.message) << *(c.texts.begin() + 2);
    }
    const BoundsCheck check = CheckBoundsEntry(ThreePairs({"50", "90", "90", "160", "60", "150"}));
    ASSERT_TRUE(check.Passed());
    const float expected[6] = {50, 90, 90, 160, 60, 150};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(check.values[i], expected[i]) << i;
}

TEST(BoundsEntryCheck, OnePairIgnoresTheOtherTexts) {
    BoundsEntry entry = OnePair("40", "110");
    entry.texts[2] = "junk";
    EXPECT_TRUE(CheckBoundsEntry(entry).Passed());
}

// Surrounding blanks are trimmed. Blank text keeps the old end and is reported as kKept.
// Fractions, commas, hex, nan and numbers beyond int such as 99999999999 are kRefused and leave 7
// in place.
TEST(ScaleEnd, AWholeNumberIsTakenAnEmptyFieldKeepsTheEndAnythingElseIsRefused) {
    using E = ScaleEndEntry;
    const struct {
        const char* text;
        E entry;
        int end;
    } cases[] = {
        {"250", E::kTaken, 250},  {" -20 ", E::kTaken, -20},  {"", E::kKept, 7},
        {"  ", E::kKept, 7},      {"abc", E::kRefused, 7},    {"12abc", E::kRefused, 7},
        {"5.5", E::kRefused, 7},  {"12,5", E::kRefused, 7},   {"0x48", E::kRefused, 7},
        {"nan", E::kRefused, 7},  {"99999999999", E::kRefused, 7},
    };
    for (const auto& c : cases) {
        int end = 7;
        EXPECT_EQ(ReadScaleEnd(c.text, end), c.entry) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

}  // namespace
