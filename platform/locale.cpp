#include "platform/locale.h"

#include <cerrno>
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
    const std::string copy(text);
    double read = 0;
    int used = 0;
    if (std::sscanf(copy.c_str(), "%lg%n", &read, &used) != 1) return false;
    if (!OnlyBlanks(copy.c_str() + used) || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool ReadWholeNumber(std::string_view text, float& value) {
    double read = 0;
    if (!ReadWholeNumber(text, read)) return false;
    if (!std::isfinite(static_cast<float>(read))) return false;
    value = static_cast<float>(read);
    return true;
}

bool ReadWholeInt(std::string_view text, int& value) {
    const std::string copy(text);
    const char* start = copy.c_str();
    if (OnlyBlanks(start)) return false;
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || !OnlyBlanks(end)) return false;
    if (read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(read);
    return true;
}

}  // namespace platform
