// What the display-settings dialogs make of the staff's entries: the manual
// period as it is shown, the boundary pairs with their messages, and the
// ends of a curve scale.
#pragma once
#include <string>
#include <string_view>

// The manual period as the font dialog shows it: hours, minutes and seconds,
// each part only when it is not 0 ("1ч 2мин 5сек ", "1мин "; 0 s is empty).
std::string ManualPeriodText(int seconds);

// The entries of the bounds dialog: the low and high text of each pair, in
// the order low 1, high 1, low 2, high 2, low 3, high 3.
struct BoundsEntry {
    int pairs = 1;  // 1, or 3 for the blood pressure
    std::string texts[6];
};

// The result of checking the used pairs in order: the message of the first
// refusal (empty when every pair passes) and, when they all pass, the values
// to store. A bound must be a finite number with nothing after it, and the
// high bound above the low one.
struct BoundsCheck {
    std::string message;
    // The text refused, as an index into BoundsEntry::texts: the missing
    // bound, or the high bound of a pair out of order; -1 when all pass.
    int field = -1;
    float values[6] = {};
    bool Passed() const { return message.empty(); }
};
BoundsCheck CheckBoundsEntry(const BoundsEntry& entry);

// A typed end of a curve scale: an empty field keeps the end as it was, a
// whole number is taken, and anything else ("12,5", "0x48", "12abc", "nan")
// is refused as unreadable, the end left as it was.
enum class ScaleEndEntry { kKept, kTaken, kRefused };
ScaleEndEntry ReadScaleEnd(std::string_view text, int& end);
