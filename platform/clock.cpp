#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {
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
    return wall_start_ + static_cast<std::time_t>(now_ms_ / 1000);
}

void VirtualClock::SleepMs(int64_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ms <= 0) return;
    SleepLocked(lock, now_ms_ + ms);
}

void VirtualClock::SleepUntilMs(int64_t deadline_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (deadline_ms <= now_ms_) return;
    SleepLocked(lock, deadline_ms);
}

void VirtualClock::SleepLocked(std::unique_lock<std::mutex>& lock, int64_t wake) {
    auto it = wakeups_.emplace(wake, next_id_++);
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ms_ >= wake; });
    wakeups_.erase(it);
    changed_.notify_all();
}

void VirtualClock::Advance(int64_t ms, int settle_sleepers, int settle_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t target = now_ms_ + ms;
    while (true) {
        int64_t next = target;
        if (!wakeups_.empty() && wakeups_.begin()->first < next) next = wakeups_.begin()->first;
        int before = static_cast<int>(wakeups_.size());
        now_ms_ = next;
        changed_.notify_all();
        int wanted = settle_sleepers >= 0 ? settle_sleepers : before;
        // Let the woken threads run until they sleep again.
        changed_.wait_for(lock, std::chrono::milliseconds(settle_ms), [&] {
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
    now_ms_ = 0;
    return true;
}

bool VirtualClock::WaitForSleepers(int count, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return static_cast<int>(wakeups_.size()) >= count; });
}

}  // namespace platform
