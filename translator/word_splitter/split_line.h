// The splitter of protocol lines: turns one line of a protocol text (code
// page 1251) into its words, as the translator's statement handlers read them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace word_splitter {

// Replaces the contents of `words` with the words of `line`:
// blanks and tabs separate words; "в/в" and "в/м" are one word each; a
// letter starts a name of letters and digits; a digit or '.' starts a number
// (digits, '.', 'e', 'E', and one '+' or '-' right after an 'e' or 'E'); a
// double quote starts a text that ends at the next double quote that no
// backslash escapes (a backslash escapes the character after it, as in C++),
// both quotes and every backslash kept; "//" makes the rest of the line one
// word; "==", "<=", ">=" and "!=" are one word each; '<', '>', '[' and '{'
// are words except as the line's last character, where they are dropped;
// ']', '}', '=', ':', ',', '*', '/', '+', '-', '(' and ')' are words; every
// other character is dropped. Words are taken as they stand (not
// lower-cased), except that a dose unit written as three words, such as
// "мг" "/" "кгчас", becomes one lower-case word ("мг/кгчас").
//
// Returns 0, or -1 when a double quote has no partner: the words before the
// quote stay in `words`, and `problem` (when given) receives the reason, to
// which the caller puts its line context in front. A line may hold any
// number of words of any length.
int SplitLine(std::string_view line, std::vector<std::string>& words,
              std::string* problem = nullptr);

// The position in `line` of the first character that SplitLine drops
// without making it part of a word (such as '%', ';', '&', a lone '!', or a
// '<' that ends the line), outside quoted texts and the comment; npos when
// it drops none. A text in which the splitter finds no partner for a
// double quote is looked at up to that quote.
size_t FirstDroppedCharacter(std::string_view line);

// Why a statement may not hold `line`: the character that SplitLine would
// drop first (see FirstDroppedCharacter) and what the statement would
// become without it (10 % 3 as 103, a condition without its '!' turned
// round), to which the caller puts its line context in front; empty when it
// drops none.
std::string DroppedCharacterProblem(std::string_view line);

}  // namespace word_splitter
