/*
 * Holds the translator's one shared work state and its helpers. Word reads the current line's
 * words without going past their end. Every message goes to the receiver set by
 * SetMessageReceiver, or to the translator's log when none is set. ShowLineMessage and Refuse put
 * Work.LineContext in front of the text.
 */
#include "translator/work_state.h"

#include <cctype>
#include <climits>

#include "translator/translator_message.h"

namespace translator {

WorkState Work;

namespace {

// An empty string with static storage, so Word can return a reference for an out-of-range index
// that stays valid after the call.
const std::string kNoWord;
std::function<void(const std::string&)> message_receiver;

constexpr char kIndentText[] =
    "                                                                      "
    "                                                 ";
static_assert(sizeof(kIndentText) == 120, "the indentation is 119 blanks");

}  // namespace

const std::string_view IndentSpaces(kIndentText, sizeof(kIndentText) - 1);

const std::string& Word(int i) {
    if (i < 0 || i >= Work.WordCount()) return kNoWord;
    return Work.Words[i];
}

void ShowMessage(std::string_view text) {
    if (message_receiver) {
        message_receiver(std::string(text));
        return;
    }
    // The string_view need not end in a null, so a std::string copy supplies null-terminated text.
    ShowTranslatorMessage(std::string(text).c_str());
}

void ShowLineMessage(std::string_view text) {
    std::string message = Work.LineContext;
    message += text;
    ShowMessage(message);
}

int Refuse(std::string_view why) {
    ShowLineMessage(why);
    return kRefused;
}

void SetMessageReceiver(std::function<void(const std::string&)> receiver) {
    message_receiver = std::move(receiver);
}

bool ReadLeadingInt(std::string_view word, int& value) {
    size_t i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i]))) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    if (i >= word.size() || word[i] < '0' || word[i] > '9') return false;
    long long number = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        number = number * 10 + (word[i] - '0');
        // Stopping once the value passes INT_MAX + 1 keeps long long from overflowing on a long
        // run of digits while letting "-2147483648" through. "2147483648" without a sign is
        // refused below, and "12abc" stops at 'a' and gives 12.
        if (number > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) number = -number;
    if (number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace translator
