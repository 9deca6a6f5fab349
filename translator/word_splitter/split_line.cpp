#include "translator/word_splitter/split_line.h"

#include <cstdio>

#include "translator/charclass/char_classes.h"

namespace word_splitter {
namespace {

using charclass::IsDigit;
using charclass::IsLetter;
using charclass::ToLowerString;

// Cyrillic letters taken from string literals, which both compilers keep as
// code page 1251 bytes.
const char kVe = "в"[0];
const char kEm = "м"[0];

struct UnitMerge {
    std::string_view amount;
    std::string_view time;
    std::string_view merged;
};

const UnitMerge kUnitMerges[] = {
    {"мл", "кгчас", "мл/кгчас"}, {"мг", "кгчас", "мг/кгчас"}, {"г", "кгчас", "г/кгчас"},
    {"мл", "час", "мл/час"},     {"мг", "час", "мг/час"},     {"г", "час", "г/час"},
};

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The word of a number starting at `start`.
size_t NumberEnd(std::string_view line, size_t start) {
    size_t j = start;
    while (j < line.size()) {
        char c = line[j];
        if (IsDigit(c) || c == '.') {
            ++j;
        } else if (c == 'e' || c == 'E') {
            ++j;
            if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
        } else {
            break;
        }
    }
    return j;
}

// Position of the double quote that closes the text opened at `start`, or
// npos. As in C++, a backslash escapes the character after it, so "C:\\"
// ends at its last quote and \" does not end the text.
size_t ClosingQuote(std::string_view line, size_t start) {
    for (size_t j = start + 1; j < line.size(); ++j) {
        if (line[j] == '\\') {
            ++j;
        } else if (line[j] == '"') {
            return j;
        }
    }
    return std::string_view::npos;
}

// The merged unit word of amount "/" time, or empty.
std::string_view MergedUnit(const std::string& amount, const std::string& slash, const std::string& time) {
    if (slash != "/") return {};
    const std::string lower_amount = ToLowerString(amount);
    const std::string lower_time = ToLowerString(time);
    for (const UnitMerge& m : kUnitMerges) {
        if (lower_amount == m.amount && lower_time == m.time) return m.merged;
    }
    return {};
}

// Merges every dose unit written as three words into one word, left to
// right, moving each word at most once: the words from `read` on are those
// not yet looked at, the words before `write` the result so far.
void MergeUnits(std::vector<std::string>& words) {
    size_t write = 0;
    size_t read = 0;
    while (read < words.size()) {
        const std::string_view merged =
            read + 2 < words.size() ? MergedUnit(words[read], words[read + 1], words[read + 2]) : std::string_view();
        if (!merged.empty()) {
            words[write] = merged;
            read += 3;
        } else {
            if (write != read) words[write] = std::move(words[read]);
            ++read;
        }
        ++write;
    }
    words.resize(write);
}

// The splitter's scan: the words of `line` into `words` (when given), and
// the position of the first character it drops without a word into
// `first_dropped` (when given; npos when none).
int ScanLine(std::string_view line, std::vector<std::string>* words, std::string* problem, size_t* first_dropped) {
    if (words) words->clear();
    if (first_dropped) *first_dropped = std::string_view::npos;
    const size_t len = line.size();
    size_t i = 0;
    while (i < len) {
        const char c = line[i];
        const char next = i + 1 < len ? line[i + 1] : '\0';
        const bool last = i + 1 == len;
        size_t end = i + 1;  // one past the word; equal to i + 1 for a dropped character
        bool word = true;
        if (c == ' ' || c == '\t') {
            word = false;
        } else if (c == kVe && i + 2 < len && next == '/' && (line[i + 2] == kVe || line[i + 2] == kEm)) {
            end = i + 3;
        } else if (IsLetter(c)) {
            while (end < len && (IsLetter(line[end]) || IsDigit(line[end]))) ++end;
        } else if (IsDigit(c) || c == '.') {
            end = NumberEnd(line, i);
        } else if (c == '"') {
            size_t close = ClosingQuote(line, i);
            if (close == std::string_view::npos) {
                if (problem) {
                    *problem = "В строке <";
                    *problem += line;
                    *problem += ">\nНе нашлась парная двойная кавычка:\n";
                    *problem += line.substr(i);
                }
                return -1;
            }
            end = close + 1;
        } else if (c == '/' && next == '/') {
            end = len;
        } else if (IsOneOf(c, "=<>!") && next == '=') {
            end = i + 2;
        } else if (IsOneOf(c, "<>[{")) {
            word = !last;
        } else if (!IsOneOf(c, "]}=:,*/+-()")) {
            word = false;
        }
        const bool separator = c == ' ' || c == '\t';
        if (word && words) words->emplace_back(line.substr(i, end - i));
        if (!word && !separator && first_dropped && *first_dropped == std::string_view::npos) *first_dropped = i;
        i = end;
    }
    if (words && words->size() > 2) MergeUnits(*words);
    return 0;
}

}  // namespace

int SplitLine(std::string_view line, std::vector<std::string>& words, std::string* problem) {
    return ScanLine(line, &words, problem, nullptr);
}

size_t FirstDroppedCharacter(std::string_view line) {
    size_t dropped = std::string_view::npos;
    ScanLine(line, nullptr, nullptr, &dropped);
    return dropped;
}

std::string DroppedCharacterProblem(std::string_view line) {
    const size_t at = FirstDroppedCharacter(line);
    if (at == std::string_view::npos) return {};
    if (line[at] == '!') {
        return "Знак '!' в операторе не допускается (кроме '!='): транслятор пропустил бы его, "
               "и условие стало бы обратным. Запишите условие без него, например 'а <= б' "
               "вместо '!(а > б)'";
    }
    const unsigned char byte = static_cast<unsigned char>(line[at]);
    std::string shown(1, line[at]);
    if (byte < 0x20 || byte == 0x7f) {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", byte);
        shown = code;
    }
    return "Знак '" + shown +
           "' в операторе не допускается: транслятор пропустил бы его, и оператор стал бы другим "
           "(например, '10 % 3' стало бы '103'). Запишите оператор без него";
}

}  // namespace word_splitter
