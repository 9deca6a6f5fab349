/*
 * Turns words of the current protocol line into whole seconds: ParseInterval takes one number word
 * and one unit word, and ParseDuration takes two, four or six words as number–unit pairs. Each
 * refusal goes through Refuse, and the returned code (kIntervalRefused or a negative kDuration
 * value) tells the caller to stop. RefuseWordsAfterInterval checks the words left after an
 * interval's unit, up to the closing bracket.
 */
#include "translator/durations.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "translator/work_state.h"

namespace translator {
namespace {

const char kDurationMessage[] = "Время должно задаваться в виде '[x ч] [y мин] [z сек]'";

int RefuseDuration(int result) {
    Refuse(kDurationMessage);
    return result;
}

// "%lg" reading of a word: the longest leading floating-point number.
bool ReadLeadingDouble(const std::string& word, double& value) {
    const char* start = word.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    // strtod leaves end at start when no number leads the word, so an empty or non-numeric word
    // reads as false.
    return end != start;
}

}  // namespace

int IntervalUnitSeconds(const std::string& unit) {
    if (unit == "сек") return 1;
    if (unit == "мин") return 60;
    if (unit == "ч" || unit == "час") return 3600;
    return 0;
}

bool RefuseFractionalInterval(const std::string& number, int value) {
    double read = 0;
    // A word that is no number at all returns false here; otherwise "1.5" reads 1.5 against value
    // 1 and is refused, while "90" matches 90 and passes.
    if (!ReadLeadingDouble(number, read) || read == value) return false;
    Refuse("Значение интервала <" + number +
           "> должно быть целым числом: дробная часть была бы отброшена (пишите, например, '90 сек' вместо "
           "'1.5 мин')");
    return true;
}

bool RefuseWordsAfterInterval(int at) {
    std::string rest;
    // Joins the words from `at` up to ")" or the line's end with single blanks, so the message
    // quotes the rest, such as "30 сек".
    for (int i = at; i < Work.WordCount() && Work.Words[i] != ")"; ++i) rest += (i > at ? " " : "") + Work.Words[i];
    if (rest.empty()) return false;
    Refuse("Интервал задается одним числом и единицей измерения: <" + rest +
           "> не было бы учтено (пишите, например, '90 сек' вместо '1 мин 30 сек')");
    return true;
}

int ParseInterval(const std::string& number, const std::string& unit) {
    int value = 0;
    const int unit_seconds = IntervalUnitSeconds(unit);
    // A number whose seconds do not fit an int is refused like a word that
    // is no number.
    if (!ReadLeadingInt(number, value) ||
        (unit_seconds != 0 && std::llabs(static_cast<long long>(value) * unit_seconds) > INT_MAX)) {
        Refuse(
            "Значение интервала должно быть задано в виде: 'Nч', или 'Nмин', или 'Nсек', "
            "где N - число");
        return kIntervalRefused;
    }
    // Checked after the number, so a line with both faults reports the number.
    if (unit_seconds == 0) {
        Refuse("Единицы измерения длины интервала должны быть либо `сек', либо `мин', `ч'");
        return kIntervalRefused;
    }
    if (RefuseFractionalInterval(number, value)) return kIntervalRefused;
    return value * unit_seconds;
}

int ParseDuration(int first, int count) {
    if (count != 2 && count != 4 && count != 6) return RefuseDuration(kDurationNotInPairs);
    long long total = 0;
    for (int i = first; i < first + count; i += 2) {
        double number = 0;
        // Infinite, not-a-number and out-of-range values count as no number.
        if (!ReadLeadingDouble(Word(i), number) || !std::isfinite(number)) {
            return RefuseDuration(kDurationNumberWrong);
        }
        const int unit_seconds = IntervalUnitSeconds(Word(i + 1));
        if (unit_seconds == 0) return RefuseDuration(kDurationUnitWrong);
        // Adding 0.5 before truncation rounds halves up for positive values: 1.5 мин gives 90.5,
        // kept as 90; 0.01 сек gives 0.51, kept as 0.
        const double seconds = unit_seconds * number + 0.5;
        if (std::fabs(seconds) > INT_MAX) return RefuseDuration(kDurationNumberWrong);
        total += static_cast<long long>(seconds);
        // Checked after every pair, so the total fits an int when it is cast below.
        if (std::llabs(total) > INT_MAX) return RefuseDuration(kDurationNumberWrong);
    }
    return static_cast<int>(total);
}

}  // namespace translator
