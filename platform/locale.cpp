/*
 * Reads typed numbers without letting the thread's locale decide. ReadWholeNumber trims the
 * blanks, rebuilds the text in a fixed form with a point as the separator, and parses that with
 * from_chars in fixed notation. The float overload narrows that double, and ReadWholeInt relies on
 * strtol with errno and a trailing-blank check. RefusedNumberText uses the same blank test to pick
 * the short refusal.
 */
#include "platform/locale.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

void SetNumericLocaleC() { std::setlocale(LC_NUMERIC, "C"); }

namespace {

bool OnlyBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return *p == '\0';
}

}  // namespace

bool ReadWholeNumber(std::string_view text, double& value) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // The rebuilt text keeps a '-', drops a '+' and turns a comma into a point, so " +36,6 "
    // becomes "36.6".
    std::string number;
    size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < end && digit(text[i]); ++i, ++digits) number += text[i];
    if (i < end && (text[i] == '.' || text[i] == ',')) {
        number += '.';
        size_t fraction = 0;
        for (++i; i < end && digit(text[i]); ++i, ++fraction) number += text[i];
        // "5." is 5 (the pump keypad's point may stand last); a lone point
        // is no number.
        if (fraction == 0) number += '0';
        digits += fraction;
    }
    // Leftover text stops the scan early, so i falls short of end: "1.2.3" stops at its second
    // point and "1e3" stops at the 'e'.
    if (digits == 0 || i != end) return false;
    // The C locale's own reading, whatever locale the thread has.
    double read = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), read,
                                               std::chars_format::fixed);
    // Fixed notation never reads an exponent. A number beyond the double's range comes back as
    // result_out_of_range and is refused here.
    if (error != std::errc() || stop != number.data() + number.size() || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool ReadWholeNumber(std::string_view text, float& value) {
    double read = 0;
    if (!ReadWholeNumber(text, read)) return false;
    // The double is refused when narrowing it does not give a finite float.
    if (!std::isfinite(static_cast<float>(read))) return false;
    value = static_cast<float>(read);
    return true;
}

bool ReadWholeInt(std::string_view text, int& value) {
    const std::string copy(text);
    const char* start = copy.c_str();
    // This refuses an empty or blank-only text before strtol is called.
    if (OnlyBlanks(start)) return false;
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(start, &end, 10);
    // errno is cleared beforehand so that ERANGE here belongs to this call. Trailing blanks pass,
    // but "12x" is refused.
    if (end == start || errno == ERANGE || !OnlyBlanks(end)) return false;
    // long may be wider than int: 3000000000 fits a 64-bit long and is still refused here.
    if (read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(read);
    return true;
}

std::string RefusedNumberText(std::string_view refusal, std::string_view typed) {
    const std::string copy(typed);
    if (OnlyBlanks(copy.c_str())) return std::string(refusal);
    return std::string(refusal) + ": \"" + copy + "\" - не число";
}

}  // namespace platform
