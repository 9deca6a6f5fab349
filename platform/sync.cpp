/*
 * Mutex keeps recursion in owner_ and depth_, guarded by state_; lockers wait on free_ until the
 * mutex is free or already theirs. SingleLock remembers whether it holds its Mutex, so Unlock and
 * the destructor release it once at most. Semaphore keeps a count under its own mutex, bounded by
 * maximum_.
 */
#include "platform/sync.h"

namespace platform {

void Mutex::lock() {
    std::unique_lock<std::mutex> lock(state_);
    const auto me = std::this_thread::get_id();
    // The owner passes straight through, which makes nested locking work.
    free_.wait(lock, [&] { return depth_ == 0 || owner_ == me; });
    owner_ = me;
    ++depth_;
}

bool Mutex::try_lock() {
    std::lock_guard<std::mutex> lock(state_);
    const auto me = std::this_thread::get_id();
    if (depth_ != 0 && owner_ != me) return false;
    owner_ = me;
    ++depth_;
    return true;
}

void Mutex::unlock() {
    std::lock_guard<std::mutex> lock(state_);
    // An unlock from a thread that does not hold the mutex changes nothing.
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;  // not ours to release
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        // The mutex is now free, and one waiter is enough to take it.
        free_.notify_one();
    }
}

bool SingleLock::Lock(int timeout_ms) {
    if (locked_) return true;
    if (timeout_ms < 0) {
        mutex_.lock();
        locked_ = true;
    } else {
        // A negative time-out waits without limit; any other value uses the timed attempt.
        locked_ = mutex_.try_lock_for(std::chrono::milliseconds(timeout_ms));
    }
    return locked_;
}

void SingleLock::Unlock() {
    if (!locked_) return;
    locked_ = false;
    mutex_.unlock();
}

Semaphore::Semaphore(long initial, long maximum) : count_(initial), maximum_(maximum) {}

bool Semaphore::Lock(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return count_ > 0; };
    if (timeout_ms < 0) {
        available_.wait(lock, ready);
    } else if (!available_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return false;
    }
    --count_;
    return true;
}

bool Semaphore::Unlock(long count, long* previous) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The test is written as maximum_ - count_ so count_ + count cannot overflow. With maximum 5
    // and count 4, Unlock(2) fails.
    if (count <= 0 || count > maximum_ - count_) return false;
    if (previous) *previous = count_;
    count_ += count;
    // Every waiter is woken, since several counts may have been given back.
    available_.notify_all();
    return true;
}

long Semaphore::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

}  // namespace platform
