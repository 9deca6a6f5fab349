/*
 * Builds the character class and lower-case tables once at compile time from the Cyrillic and
 * Latin letter lists, and trims lines of text in place. MakeTables fills both tables into kTables,
 * and BuildCharClasses and the exported arrays are copies of it, so they always agree.
 * ToLowerString and both TrimLine overloads read only up to the first line end; the two trims
 * share LineLengths to find it and the last non-blank character.
 */
#include "translator/charclass/char_classes.h"

namespace charclass {
namespace {

// The two lists pair each capital with the small letter at the same index, which MakeTables uses
// to fill the lower map.
constexpr std::string_view kLowerCyrillic = "абвгдеёжзийклмнопрстуфхцчшщьъыэюя";
constexpr std::string_view kUpperCyrillic = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЪЫЭЮЯ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kOperators = "()+-*/,<>&|:?=";

constexpr unsigned Byte(char c) { return static_cast<unsigned char>(c); }

constexpr CharClassTables MakeTables() {
    CharClassTables t;
    // Every byte starts mapped to itself, so only the capitals set below are changed.
    for (int i = 0; i < 256; ++i) t.lower[i] = i;
    for (std::string_view list : {kLowerCyrillic, kUpperCyrillic}) {
        // Cyrillic letters get both bits; digits below get only kCyrillicOrDigit.
        for (char c : list) t.classes[Byte(c)] |= kCyrillicLetter | kCyrillicOrDigit;
    }
    for (char c : kDigits) t.classes[Byte(c)] |= kCyrillicOrDigit;
    for (char c = 'a'; c <= 'z'; ++c) t.classes[Byte(c)] |= kLatinLetter;
    for (char c = 'A'; c <= 'Z'; ++c) t.classes[Byte(c)] |= kLatinLetter;
    t.classes[Byte('_')] |= kLatinLetter;
    for (char c : kOperators) t.classes[Byte(c)] |= kOperatorChar;
    for (size_t k = 0; k < kUpperCyrillic.size(); ++k)
        t.lower[Byte(kUpperCyrillic[k])] = static_cast<int>(Byte(kLowerCyrillic[k]));
    for (char c = 'A'; c <= 'Z'; ++c) t.lower[Byte(c)] = c - 'A' + 'a';
    return t;
}

constexpr CharClassTables kTables = MakeTables();
// Each letter is one byte only in code page 1251; in UTF-8 each would take two, the sizes would be
// 66, and the pairing by index would break.
static_assert(kLowerCyrillic.size() == 33 && kUpperCyrillic.size() == 33,
              "the letter lists must be compiled as code page 1251");

// Length of the line before its first '\n' (or its end), and of what stays
// of it once trailing blanks are gone.
void LineLengths(const char* text, size_t& line, size_t& kept) {
    line = 0;
    while (text[line] != '\0' && text[line] != '\n') ++line;
    kept = line;
    while (kept > 0 && text[kept - 1] == ' ') --kept;
}

}  // namespace

CharClassTables BuildCharClasses() { return kTables; }

const std::array<int, 256> CharClasses = kTables.classes;
const std::array<int, 256> LowerCaseMap = kTables.lower;

std::string ToLowerString(std::string_view text) {
    // The two-character view holds '\n' and a zero byte, so the search stops at either; npos keeps
    // the whole text.
    size_t end = text.find_first_of(std::string_view("\n\0", 2));
    std::string out(text.substr(0, end));
    for (char& c : out) c = ToLowerChar(c);
    return out;
}

int TrimLine(char* text) {
    if (!text) return 0;
    size_t line, kept;
    LineLengths(text, line, kept);
    // Every stripped blank is zeroed, not just the first, so "ab  \nx" becomes "ab\0\0\0x" and the
    // text after the line end stays.
    if (text[line] == '\n') text[line] = '\0';
    for (size_t i = kept; i < line; ++i) text[i] = '\0';
    return kept > 0 ? 1 : 0;
}

int TrimLine(std::string& text) {
    size_t line, kept;
    LineLengths(text.c_str(), line, kept);
    text.resize(kept);
    return kept > 0 ? 1 : 0;
}

}  // namespace charclass
