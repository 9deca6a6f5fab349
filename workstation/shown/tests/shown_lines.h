// The shown strings without their time stamps, oldest first; a marker byte
// stays in front.
#pragma once
#include <string>
#include <vector>

#include "workstation/shown/show_strings.h"

inline std::vector<std::string> ShownLines() {
    platform::SingleLock lock(ShowStrMutex);
    lock.Lock(kShowStrWaitMs);
    std::vector<std::string> lines;
    for (int i = ShowStrStart; i != ShowStrEnd; i = (i + 1) % kShowStrSlots) {
        const std::string& line = ShowStrList[i];
        const bool marked = !line.empty() && (line[0] == kRedOpaqueMarker || line[0] == kRedTransparentMarker);
        lines.push_back((marked ? line.substr(0, 1) : "") + line.substr(line.find(']') + 1));
    }
    return lines;
}
