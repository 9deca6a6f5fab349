/*
 * Turns the staff's typed entries into values: a count of seconds into the period text, the bound
 * pairs into floats together with the first refusal, and a scale end into an int. Number parsing
 * goes through the platform readers.
 */
#include "workstation/display/settings_entry.h"

#include <cstdio>

#include "platform/locale.h"

// Each part comes from the remainder of the larger unit: 7260 s gives 2 hours, 7260 % 3600 / 60 =
// 1 minute and 0 seconds, so "2ч 1мин ".
std::string ManualPeriodText(int seconds) {
    std::string text;
    char part[32];
    if (const int hours = seconds / 3600) {
        std::snprintf(part, sizeof part, "%dч ", hours);
        text += part;
    }
    if (const int minutes = seconds % 3600 / 60) {
        std::snprintf(part, sizeof part, "%dмин ", minutes);
        text += part;
    }
    if (const int rest = seconds % 60) {
        std::snprintf(part, sizeof part, "%dсек ", rest);
        text += part;
    }
    return text;
}

namespace {

struct PairMessages {
    const char* lowMissing;
    const char* highMissing;
    const char* order;
};

// Indexed by pair, so the messages for the second and third pairs name their own position.
constexpr PairMessages kPairMessages[3] = {
    {"Не задано минимальное значение", "Не задано максимальное значение",
     "Минимальное значение больше максимального"},
    {"Не задано 2-ое минимальное значение", "Не задано 2-ое максимальное значение",
     "Второе минимальное значение больше максимального"},
    {"Не задано 3-ое минимальное значение", "Не задано 3-ое максимальное значение",
     "Третье минимальное значение больше максимального"},
};

}  // namespace

BoundsCheck CheckBoundsEntry(const BoundsEntry& entry) {
    BoundsCheck check;
    float values[6] = {};
    // Any count other than 3 is treated as one pair, so the loop never reads past the six texts.
    const int pairs = entry.pairs == 3 ? 3 : 1;
    for (int pair = 0; pair < pairs; ++pair) {
        float& low = values[2 * pair];
        float& high = values[2 * pair + 1];
        if (!platform::ReadWholeNumber(entry.texts[2 * pair], low)) {
            check.message = kPairMessages[pair].lowMissing;
            check.field = 2 * pair;
            return check;
        }
        if (!platform::ReadWholeNumber(entry.texts[2 * pair + 1], high)) {
            check.message = kPairMessages[pair].highMissing;
            check.field = 2 * pair + 1;
            return check;
        }
        // Equal bounds are refused too: 50 and 50 fail here, and the high text is the one marked.
        if (high <= low) {
            check.message = kPairMessages[pair].order;
            check.field = 2 * pair + 1;
            return check;
        }
    }
    // The parsed values are copied only after every pair passed; a refused check keeps all six
    // values at 0.
    for (int i = 0; i < 6; ++i) check.values[i] = values[i];
    return check;
}

ScaleEndEntry ReadScaleEnd(std::string_view text, int& end) {
    // Spaces and tabs alone count as empty, so the end is kept; end is assigned only on kTaken.
    if (text.find_first_not_of(" \t") == std::string_view::npos) return ScaleEndEntry::kKept;
    int value = 0;
    if (!platform::ReadWholeInt(text, value)) return ScaleEndEntry::kRefused;
    end = value;
    return ScaleEndEntry::kTaken;
}
