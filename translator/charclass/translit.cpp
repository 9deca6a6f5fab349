/*
 * Turns a name into Latin text one character at a time, using a fixed lookup table.
 * TranslitIdentifier wraps Transliterate so the result comes back by value.
 */
#include "translator/charclass/translit.h"

namespace charclass {

const TranslitRow TranslitTable[kTranslitRows] = {
    {"щ", "shh", 3}, {"э", "eh", 2}, {"ю", "ju", 2}, {"я", "ja", 2}, {"ч", "ch", 2},
    {"ш", "sh", 2},  {"х", "kh", 2}, {"е", "je", 2}, {"ё", "jo", 2}, {"й", "jj", 2},
    {"ь", "jl", 2},  {"ъ", "jz", 2}, {"ж", "zh", 2},
    // The Latin letters, in keyboard order.
    {"q", "hq", 2}, {"w", "hw", 2}, {"e", "he", 2}, {"r", "hr", 2}, {"t", "ht", 2},
    {"y", "hy", 2}, {"u", "hu", 2}, {"i", "hi", 2}, {"o", "ho", 2}, {"p", "hp", 2},
    {"a", "ha", 2}, {"s", "hs", 2}, {"d", "hd", 2}, {"f", "hf", 2}, {"g", "hg", 2},
    {"h", "hh", 2}, {"j", "hj", 2}, {"k", "hk", 2}, {"l", "hl", 2}, {"z", "hz", 2},
    {"x", "hx", 2}, {"c", "hc", 2}, {"v", "hv", 2}, {"b", "hb", 2}, {"n", "hn", 2},
    {"m", "hm", 2},
    {"а", "a", 1}, {"б", "b", 1}, {"в", "v", 1}, {"г", "g", 1}, {"д", "d", 1},
    // Never reached: "е" above comes first.
    {"е", "e", 1},
    {"з", "z", 1}, {"и", "i", 1}, {"к", "k", 1}, {"л", "l", 1}, {"м", "m", 1},
    {"н", "n", 1}, {"о", "o", 1}, {"п", "p", 1}, {"р", "r", 1}, {"с", "s", 1},
    {"т", "t", 1}, {"у", "u", 1}, {"ф", "f", 1}, {"ц", "c", 1}, {"ы", "y", 1},
    {"", "", 1},
};

int Transliterate(std::string_view name, std::string& out) {
    // out is cleared first, so an empty name gives an empty string.
    out.clear();
    for (char c : name) {
        const TranslitRow* found = nullptr;
        for (const TranslitRow& row : TranslitTable) {
            // The row with an empty letter ends the search, and a character with no match before
            // it is kept unchanged.
            if (row.letter[0] == '\0') break;
            // Only the first char of a row's letter is compared. The first matching row wins, so a
            // later row with the same first char is shadowed.
            if (row.letter[0] == c) {
                found = &row;
                break;
            }
        }
        // For example "a1" gives "ha1": the Latin a has the row "ha", and the digit has no row.
        if (found) out += found->latin;
        else out += c;
    }
    return 0;
}

std::string TranslitIdentifier(std::string_view name) {
    std::string out;
    Transliterate(name, out);
    return out;
}

}  // namespace charclass
