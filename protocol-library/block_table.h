// The run-time's block table: one record per active periodic block, each
// block on a thread of its own. Internal to the protocol library; tests of
// the run-time look into it.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clock.h"
#include "platform/sync.h"
#include "stdafx.h"

typedef intptr_t HANDLE;
constexpr HANDLE kFreeHandle = -1;

// One record. The fields that other threads look at without the table's lock
// (the flags, the handles, the thread identifier) are atomic.
struct ThBlock {
    std::atomic<HANDLE> hThread{kFreeHandle};  // -1: the record is free
    std::atomic<HANDLE> hStarted{kFreeHandle}; // -1 until the thread runs, again once stopped
    std::atomic<int> active{0};                // 1 from activation until the thread ends by itself
    std::atomic<int> stop{0};                  // the block's own stop flag
    int (*obrabotka)() = nullptr;              // the block function
    std::atomic<long> ThreadId{0};             // identifier of the block's thread
    int CallPreiodSec = 0;                     // pause after each run, seconds
    CString name;                              // the block's name in the protocol text

    // Free again: handles -1, flags, function and identifier 0; the period and
    // the name stay. The handle is written last, so a record is never seen
    // free while its other fields are still being cleared.
    void Clear();
    // Taken (not free) and not yet ended.
    bool Running() const { return hThread.load() != kFreeHandle && active.load() == 1; }
};

constexpr int NThBlockMax = 100;
extern ThBlock ThBlocks[NThBlockMax];
// Records in use so far: searched below it, it only grows.
extern std::atomic<int> NThBlock;
// Guards the table; always taken with a 1000 ms time-out.
extern platform::Mutex ThBlockMutex;
constexpr int kThBlockLockMs = 1000;

// The stop point: ends the calling block's thread when that block is asked to
// stop (its own flag or the host's); returns otherwise. Never ends a thread
// that has no record of its own, such as the entry block's.
void CheckBlockStop();
// The thread procedure of the block in `record`; `first_wait_s` seconds pass
// before its first run.
void BlockThreadProc(ThBlock* record, int first_wait_s);

// Block threads created and not yet ended, the last step of each thread
// included: nothing of the library runs on them once this is 0.
extern std::atomic<int> BlockThreadsAlive;

// The clock through which the run-time sleeps and tells the time.
platform::ClockHook& BrevixClock();
