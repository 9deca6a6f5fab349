// Transliteration of Russian protocol names into the Latin names of the
// generated code and of the protocol library's exports (вход becomes vkhod).
#pragma once
#include <string>
#include <string_view>

namespace charclass {

struct TranslitRow {
    const char* letter;  // one character; empty in the row that ends the table
    const char* latin;
    int length;          // characters of latin
};

constexpr int kTranslitRows = 61;
// Searched from the first row: the first row whose letter matches a
// character gives its Latin text. Only lower-case letters have rows; a Latin
// letter x becomes "hx".
extern const TranslitRow TranslitTable[kTranslitRows];

// Sets `out` to the transliteration of `name`; a character without a row is
// kept as it is. Names reach it already lower-cased. Returns 0.
int Transliterate(std::string_view name, std::string& out);
std::string TranslitIdentifier(std::string_view name);

}  // namespace charclass
