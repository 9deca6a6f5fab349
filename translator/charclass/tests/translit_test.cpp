/*
 * Checks the transliteration of identifiers through TranslitTable: whole names, each row's letter,
 * replacement and length, the end row, and the bytes without a row. Latin letters get an h in
 * front, so even a Latin name changes. Transliterate replaces its output string and returns 0, and
 * must agree with TranslitIdentifier.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "translator/charclass/translit.h"

namespace {

using charclass::TranslitIdentifier;
using charclass::TranslitTable;

TEST(Transliterate, NamesOfProtocols) {
    // Capital Cyrillic letters have no row and pass through, as the В of Вход does; digits, '_'
    // and '-' stay too.
    struct Case {
        const char* name;
        const char* latin;
    } cases[] = {
        {"вход", "vkhod"},       {"блок_1", "blok_1"},   {"abc", "hahbhc"},
        {"щука", "shhuka"},      {"ёж", "jozh"},         {"е", "je"},
        {"съешь", "sjzjeshjl"},  {"", ""},               {"Вход", "Вkhod"},
        {"доза2", "doza2"},      {"x_1", "hx_1"},        {"эй-ю", "ehjj-ju"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslitIdentifier(c.name), c.latin) << c.name;
        // Starting from "old" checks that Transliterate replaces the output rather than appending
        // to it.
        std::string out = "old";
        EXPECT_EQ(charclass::Transliterate(c.name, out), 0);
        EXPECT_EQ(out, c.latin) << c.name;
    }
}

TEST(Transliterate, EveryRowOfTheTable) {
    const std::string cyrillic_first = "щэюячшхеёйьъж";
    const std::string keyboard = "qwertyuiopasdfghjklzxcvbnm";
    const std::string cyrillic_last = "абвгдезиклмнопрстуфцы";
    const char* cyrillic_first_latin[] = {"shh", "eh", "ju", "ja", "ch", "sh", "kh",
                                          "je",  "jo", "jj", "jl", "jz", "zh"};
    const char* cyrillic_last_latin[] = {"a", "b", "v", "g", "d", "e", "z", "i", "k", "l", "m",
                                         "n", "o", "p", "r", "s", "t", "u", "f", "c", "y"};
    ASSERT_EQ(cyrillic_first.size(), 13u);
    ASSERT_EQ(cyrillic_last.size(), 21u);

    // Rows are counted from 1 here, so the table index is one less.
    auto expect_row = [](int row, char letter, const std::string& latin, int length) {
        const auto& r = TranslitTable[row - 1];
        EXPECT_EQ(std::string(r.letter), std::string(1, letter)) << "row " << row;
        EXPECT_EQ(r.latin, latin) << "row " << row;
        EXPECT_EQ(r.length, length) << "row " << row;
    };
    // Rows 1..13 hold the longer Cyrillic replacements, the first three characters long and the
    // rest two; rows 14..39 each Latin letter after h; rows 40..60 single letters.
    for (int k = 0; k < 13; ++k)
        expect_row(1 + k, cyrillic_first[k], cyrillic_first_latin[k], k == 0 ? 3 : 2);
    for (int k = 0; k < 26; ++k)
        expect_row(14 + k, keyboard[k], std::string("h") + keyboard[k], 2);
    for (int k = 0; k < 21; ++k) expect_row(40 + k, cyrillic_last[k], cyrillic_last_latin[k], 1);
    // The 61st row has an empty letter and length 1 and ends the table.
    EXPECT_STREQ(TranslitTable[60].letter, "");
    EXPECT_EQ(TranslitTable[60].length, 1);

    // What each letter becomes: the first row wins, so е gives je.
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(TranslitIdentifier(std::string(1, cyrillic_first[k])), cyrillic_first_latin[k]);
    for (char c : keyboard) EXPECT_EQ(TranslitIdentifier(std::string(1, c)), std::string("h") + c);
    for (int k = 0; k < 21; ++k) {
        // е is in both the first and last groups; the first match wins, so it gives je, not e.
        std::string expected = cyrillic_last[k] == "е"[0] ? "je" : cyrillic_last_latin[k];
        EXPECT_EQ(TranslitIdentifier(std::string(1, cyrillic_last[k])), expected);
    }
}

TEST(Transliterate, CharactersWithoutRowStay) {
    std::set<unsigned char> with_row;
    // Only the first byte of each letter is taken, which is enough since every letter checked
    // above is one byte.
    for (int i = 0; i < 60; ++i) with_row.insert(static_cast<unsigned char>(TranslitTable[i].letter[0]));
    EXPECT_EQ(with_row.size(), 59u);  // е has two rows
    for (int b = 1; b < 256; ++b) {
        if (with_row.count(static_cast<unsigned char>(b))) continue;
        std::string s(1, static_cast<char>(b));
        // A byte with no row comes out unchanged.
        EXPECT_EQ(TranslitIdentifier(s), s) << "byte " << b;
    }
}

}  // namespace
