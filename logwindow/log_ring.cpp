/*
 * Keeps a ring of LogRing::kSlots entries in which one slot always stays free: equal indexes mean
 * empty, and writeIndex one behind readIndex means full.
 */
#include "logwindow/log_ring.h"

bool LogRingPush(LogRing& ring, std::time_t time, const char* text) {
    if (!ring.entries) return false;
    int next = (ring.writeIndex + 1) % LogRing::kSlots;
    if (next == ring.readIndex) return false;
    ring.entries[ring.writeIndex].time = time;
    ring.entries[ring.writeIndex].text = text;
    ring.writeIndex = next;
    return true;
}

bool LogRingPop(LogRing& ring, LogRingEntry& entry) {
    if (!ring.entries || ring.readIndex == ring.writeIndex) return false;
    entry = std::move(ring.entries[ring.readIndex]);
    // Resetting the slot frees its text at once rather than at the next push.
    ring.entries[ring.readIndex] = LogRingEntry();
    ring.readIndex = (ring.readIndex + 1) % LogRing::kSlots;
    return true;
}

int LogRingRoom(const LogRing& ring) {
    if (!ring.entries) return 0;
    // Example: read 0 and write 0 give 999; read 5 and write 4 give 0.
    return (ring.readIndex - ring.writeIndex - 1 + LogRing::kSlots) % LogRing::kSlots;
}
