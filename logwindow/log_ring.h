// The queue of messages between LogMessage and the work thread: a ring of
// 1000 entries that holds at most 999 messages.
#pragma once
#include <ctime>
#include <memory>
#include <string>

struct LogRingEntry {
    std::time_t time = 0;  // when the message was queued; neither shown nor written
    std::string text;
};

struct LogRing {
    static constexpr int kSlots = 1000;
    std::unique_ptr<LogRingEntry[]> entries;  // null: no ring
    int readIndex = 0;   // the oldest queued message
    int writeIndex = 0;  // the slot the next message fills
    int lost = 0;        // messages that found the ring full since the last note of them
};

// How many more messages the ring takes now.
int LogRingRoom(const LogRing& ring);

// Queues a message; false (the message is dropped) when the ring is full or
// missing.
bool LogRingPush(LogRing& ring, std::time_t time, const char* text);
// Takes the oldest message; false when the ring is empty or missing.
bool LogRingPop(LogRing& ring, LogRingEntry& entry);
