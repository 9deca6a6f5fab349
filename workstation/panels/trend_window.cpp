/*
 * Process-wide trend interval settings and a count parser.
 */
#include "workstation/panels/trend_window.h"

#include <cstdio>

int SegmentHoursCount = 5;
int SegmentDaysCount = 5;
int SegmentUntilNow = 1;
std::time_t SegmentDefaultEnd = std::time(nullptr);
std::time_t SegmentDefaultStart = SegmentDefaultEnd - 2 * 24 * 3600;

std::optional<int> ParseSegmentCount(const std::string& text) {
    int count = 0;
    // "12h" reads as 12; only text without a leading integer gives none.
    if (std::sscanf(text.c_str(), "%d", &count) != 1) return std::nullopt;
    return count;
}

