// The two readers of durations that protocol statements share: an interval
// written as a number word and a unit word, and a duration written as up to
// three pairs "[x ч] [y мин] [z сек]". Both report their own refusal with
// the line context in front.
#pragma once
#include <string>

namespace translator {

// Seconds of one interval unit word ("сек", "мин", "ч", "час"), or 0 when the
// word is none of them.
int IntervalUnitSeconds(const std::string& unit);

// ParseInterval's value after a message.
constexpr int kIntervalRefused = -1001;

// The interval in whole seconds: the number word read as a decimal integer
// times the unit. kIntervalRefused after a message when the number or the
// unit is wrong.
int ParseInterval(const std::string& number, const std::string& unit);

// True, after a message, when an interval's number word, whose leading
// integer is `value`, says more than that integer (1.5, 1e3): the reader
// would drop the rest.
bool RefuseFractionalInterval(const std::string& number, int value);

// True, after a message, when words stand between an interval's unit, whose
// next word is at index `at`, and the ")" after it (or the line's end):
// "спать(1 мин 30 сек)" would not count its seconds.
bool RefuseWordsAfterInterval(int at);

// The duration in whole seconds of the `count` words from index `first` of
// the current line: pairs of a number and a unit, in any order, each adding
// the whole part of (unit × number + 0.5); after the same message, one of
// the negative values below.
int ParseDuration(int first, int count);
enum : int {
    kDurationNotInPairs = -1,   // count is not 2, 4 or 6
    kDurationNumberWrong = -2,  // a number word is no number
    kDurationUnitWrong = -3,    // a unit word is no unit
};

}  // namespace translator
