// The interval a trend panel is to show, chosen in the trend window dialog.
// It lives for the process; nothing saves it and no panel reads it.
#pragma once
#include <ctime>
#include <optional>
#include <string>

extern int SegmentHoursCount;  // "last N hours", start 5
extern int SegmentDaysCount;   // "last N days", start 5
extern int SegmentUntilNow;    // start 1
// At program start: two days ago, and now.
extern std::time_t SegmentDefaultStart;
extern std::time_t SegmentDefaultEnd;

// A count typed into the dialog, read as "%d" reads it; none when it does
// not parse.
std::optional<int> ParseSegmentCount(const std::string& text);

