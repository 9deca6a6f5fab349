#include "logwindow/log_ring.h"

bool LogRingPush(LogRing& ring, std::time_t time, const char* text) {
    if (!ring.slots) return false;
    int next = (ring.writeIndex + 1) % LogRing::kSlots;
    if (next == ring.readIndex) return false;
    ring.slots[ring.writeIndex].time = time;
    ring.slots[ring.writeIndex].text = text;
    ring.writeIndex = next;
    return true;
}

bool LogRingPop(LogRing& ring, LogRingEntry& entry) {
    if (!ring.slots || ring.readIndex == ring.writeIndex) return false;
    entry = std::move(ring.slots[ring.readIndex]);
    ring.slots[ring.readIndex] = LogRingEntry();
    ring.readIndex = (ring.readIndex + 1) % LogRing::kSlots;
    return true;
}
