// Character classes and lower-casing of code page 1251 text, as the
// translator's lexer, its name checks and its case-blind comparisons see
// them. The tables are indexed by the unsigned byte value and computed when
// the program is compiled, so they are complete before anything runs and
// never change; nothing here depends on the C library's locale.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace charclass {

// Bits of CharClasses.
enum : int {
    kCyrillicLetter = 0x01,      // а..я, ё, А..Я, Ё
    kCyrillicOrDigit = 0x08,     // the Cyrillic letters and 0..9
    kLatinLetter = 0x10,         // a..z, A..Z and '_'
    kOperatorChar = 0x20,        // ( ) + - * / , < > & | : ? =
    kLetter = kCyrillicLetter | kLatinLetter,
};

struct CharClassTables {
    std::array<int, 256> classes{};
    std::array<int, 256> lower{};
};

// Fills both tables from the system's letter lists; CharClasses and
// LowerCaseMap below are its result.
CharClassTables BuildCharClasses();

extern const std::array<int, 256> CharClasses;
// Every byte maps to itself, except А..Я and Ё (to а..я and ё) and A..Z.
extern const std::array<int, 256> LowerCaseMap;

inline int ClassOf(char c) { return CharClasses[static_cast<unsigned char>(c)]; }
inline bool IsLetter(char c) { return (ClassOf(c) & kLetter) != 0; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char ToLowerChar(char c) {
    return static_cast<char>(LowerCaseMap[static_cast<unsigned char>(c)]);
}

// The text up to its first '\n' or zero byte, lower-cased (Cyrillic and
// Latin). Any length is taken.
std::string ToLowerString(std::string_view text);

// Cuts the text at its first '\n', then removes trailing blanks (' ' only;
// a tab stays). Returns 1 when text remains, 0 when nothing remains or the
// pointer is null.
int TrimLine(char* text);
int TrimLine(std::string& text);

}  // namespace charclass
