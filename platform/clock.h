// Time as the system's modules see it. Each module sleeps and reads time
// through its own ClockHook, so that tests can put it on a VirtualClock.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual int64_t NowMs() = 0;
    // Wall-clock time in seconds since 1970.
    virtual std::time_t WallNow() = 0;
    virtual void SleepMs(int64_t ms) = 0;
    // Sleeps until NowMs() reads `deadline_ms`. A sleep in steps towards one
    // end uses this, so that time passing between its reading of the clock
    // and its going to sleep never carries a step past the end.
    virtual void SleepUntilMs(int64_t deadline_ms) { SleepMs(deadline_ms - NowMs()); }
    // Sleeps until NowMs() reads `deadline_ms` or `*flag` is no longer 0,
    // whichever comes first; a null flag sleeps until the deadline. A writer
    // that calls WakeFlagWaiters after writing the flag ends the sleep at
    // once; a flag that is only written is seen within kFlagPollMs.
    virtual void SleepUntilMsOrFlag(int64_t deadline_ms, int* flag);
};

// How often a sleep on a flag looks at the flag without being woken.
constexpr int64_t kFlagPollMs = 50;

// Reads the flag as one whole int, as another thread may write it meanwhile.
bool FlagSet(int* flag);
// Waits up to `timeout_ms` in real time while `*flag` is 0; ends at once
// when WakeFlagWaiters is called on the flag. Returns whether it is set.
bool WaitWhileFlagZero(int* flag, int64_t timeout_ms);
// Wakes every thread that waits on `flag` (call it after writing the flag).
void WakeFlagWaiters(int* flag);

// The real clocks: steady_clock, time() and nanosleep.
Clock& SystemClock();

// A clock that moves only when told. SleepMs blocks the caller until the
// test has advanced the clock past its wake-up time.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::time_t wall_start = 1700000000);
    int64_t NowMs() override;
    std::time_t WallNow() override;
    void SleepMs(int64_t ms) override;
    void SleepUntilMs(int64_t deadline_ms) override;
    // Ends when the clock reaches the deadline or, in real time, within a
    // few milliseconds of the flag's write.
    void SleepUntilMsOrFlag(int64_t deadline_ms, int* flag) override;

    // Moves time forward by `ms`, stopping at every sleeper's wake-up time on
    // the way. After each stop it waits (in real time, up to `settle_ms`)
    // until at least `settle_sleepers` threads sleep again; -1 means as many
    // as slept before the stop.
    void Advance(int64_t ms, int settle_sleepers = -1, int settle_ms = 2000);
    // Threads asleep on this clock now.
    int Sleepers();
    // Back to time 0 for the next test; refused (false) while a thread sleeps.
    bool Reset();
    // Waits in real time until `count` threads sleep; false on time-out.
    bool WaitForSleepers(int count, int timeout_ms = 5000);

private:
    void SleepLocked(std::unique_lock<std::mutex>& lock, int64_t wake, int* flag = nullptr);

    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_ms_ = 0;
    std::time_t wall_start_;
    std::multimap<int64_t, int> wakeups_;  // wake-up time -> sleeper id
    int next_id_ = 0;
};

// One module's clock: the system clock unless a test installs another.
class ClockHook {
public:
    Clock& Get() { return *(current_.load() ? current_.load() : &SystemClock()); }
    void Set(Clock* clock) { current_.store(clock); }

private:
    std::atomic<Clock*> current_{nullptr};
};

}  // namespace platform
