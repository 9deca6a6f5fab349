/*
 * Time and sleeping for the system, in two forms. The real clock uses steady_clock, time() and
 * thread sleeps, and waits on a flag with futex calls. VirtualClock keeps a millisecond count
 * under one mutex and records each sleeper's wake-up time in wakeups_. A test's Advance steps the
 * count to each recorded time in turn, then waits until the woken threads have slept again.
 * WaitForSleepers lets a test make sure threads are asleep before it advances.
 */
#include "platform/clock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace platform {

// A null flag counts as unset.
bool FlagSet(int* flag) { return flag && std::atomic_ref<int>(*flag).load() != 0; }

// The kernel sleeps on the flag's address only while it still holds 0, so a
// write and wake between the reading and the sleep are never missed.
bool WaitWhileFlagZero(int* flag, int64_t timeout_ms) {
    if (FlagSet(flag)) return true;
    // The flag is checked before the time-out, so a set flag with a time-out of 0 still returns
    // true.
    if (timeout_ms <= 0) return false;
    // The time-out is relative: 1250 ms becomes {1 s, 250000000 ns}.
    timespec timeout{static_cast<time_t>(timeout_ms / 1000), static_cast<long>(timeout_ms % 1000) * 1000000};
    ::syscall(SYS_futex, flag, FUTEX_WAIT_PRIVATE, 0, &timeout, nullptr, 0);
    // Whatever ended the wait (a wake, the time-out, a signal, or the flag already nonzero), the
    // answer is a fresh read of the flag.
    return FlagSet(flag);
}

void WakeFlagWaiters(int* flag) {
    if (flag) ::syscall(SYS_futex, flag, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// With a flag, sleeps in steps of at most kFlagPollMs: deadline 120 from now 0 wakes at 50, 100
// and 120 and reads the flag between steps. Without a flag, it sleeps to the deadline in one step.
void Clock::SleepUntilMsOrFlag(int64_t deadline_ms, int* flag) {
    while (!FlagSet(flag)) {
        const int64_t now = NowMs();
        if (now >= deadline_ms) return;
        SleepUntilMs(flag ? std::min(deadline_ms, now + kFlagPollMs) : deadline_ms);
    }
}

namespace {

class RealClock : public Clock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::time_t WallNow() override { return std::time(nullptr); }
    void SleepMs(int64_t ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        else std::this_thread::yield();
    }
    void SleepUntilMsOrFlag(int64_t deadline_ms, int* flag) override {
        if (!flag) return SleepUntilMs(deadline_ms);
        // Futex waits in slices of at most kFlagPollMs, re-measured against the deadline each
        // time, so a flag written without WakeFlagWaiters is still seen.
        for (int64_t left = deadline_ms - NowMs(); left > 0; left = deadline_ms - NowMs())
            if (WaitWhileFlagZero(flag, std::min(left, kFlagPollMs))) return;
    }
};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

VirtualClock::VirtualClock(std::time_t wall_start) : wall_start_(wall_start) {}

int64_t VirtualClock::NowMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_ms_;
}

std::time_t VirtualClock::WallNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only whole seconds count: 2500 ms after the start gives wall_start_ + 2.
    return wall_start_ + static_cast<std::time_t>(now_ms_ / 1000);
}

void VirtualClock::SleepMs(int64_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A sleep of 0 or less registers no sleeper, so Sleepers() and Advance never wait for it.
    if (ms <= 0) return;
    SleepLocked(lock, now_ms_ + ms);
}

void VirtualClock::SleepUntilMs(int64_t deadline_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (deadline_ms <= now_ms_) return;
    SleepLocked(lock, deadline_ms);
}

void VirtualClock::SleepUntilMsOrFlag(int64_t deadline_ms, int* flag) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (deadline_ms <= now_ms_ || FlagSet(flag)) return;
    SleepLocked(lock, deadline_ms, flag);
}

void VirtualClock::SleepLocked(std::unique_lock<std::mutex>& lock, int64_t wake, int* flag) {
    // The multimap holds sleepers that share a wake-up time, and `it` removes this one alone. The
    // notify lets WaitForSleepers and Advance see the new sleeper.
    auto it = wakeups_.emplace(wake, next_id_++);
    changed_.notify_all();
    if (!flag) {
        changed_.wait(lock, [&] { return now_ms_ >= wake; });
    } else {
        // The flag's writer does not know this clock: look at the flag often.
        while (!changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return now_ms_ >= wake || FlagSet(flag); })) {
        }
    }
    // The notify lets Advance's settle wait see that this sleeper has woken.
    wakeups_.erase(it);
    changed_.notify_all();
}

void VirtualClock::Advance(int64_t ms, int settle_sleepers, int settle_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t target = now_ms_ + ms;
    while (true) {
        int64_t next = target;
        // Example: from 0, Advance(100) with sleepers at 30 and 70 stops at 30, then 70, then 100.
        if (!wakeups_.empty() && wakeups_.begin()->first < next) next = wakeups_.begin()->first;
        int before = static_cast<int>(wakeups_.size());
        now_ms_ = next;
        changed_.notify_all();
        int wanted = settle_sleepers >= 0 ? settle_sleepers : before;
        // Let the woken threads run until they sleep again.
        changed_.wait_for(lock, std::chrono::milliseconds(settle_ms), [&] {
            // Settled once no sleeper is due at the current time and at least `wanted` sleep. If
            // settle_ms runs out first, Advance moves on anyway.
            bool woken_left = !wakeups_.empty() && wakeups_.begin()->first <= now_ms_;
            return !woken_left && static_cast<int>(wakeups_.size()) >= wanted;
        });
        if (now_ms_ >= target) break;
    }
}

int VirtualClock::Sleepers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(wakeups_.size());
}

bool VirtualClock::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wakeups_.empty()) return false;
    // wall_start_ is kept, so WallNow() returns to the start time.
    now_ms_ = 0;
    return true;
}

bool VirtualClock::WaitForSleepers(int count, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return static_cast<int>(wakeups_.size()) >= count; });
}

}  // namespace platform
