// Locks with time-outs and a counting semaphore, as the system's threads use
// them. The system's mutexes are recursive, so is Mutex.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

constexpr int kInfinite = -1;

using Mutex = std::recursive_timed_mutex;

// Takes a Mutex with a time-out and releases it when it goes out of scope.
class SingleLock {
public:
    explicit SingleLock(Mutex& mutex) : mutex_(mutex) {}
    ~SingleLock() { Unlock(); }
    SingleLock(const SingleLock&) = delete;
    SingleLock& operator=(const SingleLock&) = delete;

    // True when the lock was taken within `timeout_ms` (kInfinite waits).
    bool Lock(int timeout_ms = kInfinite);
    void Unlock();
    bool IsLocked() const { return locked_; }

private:
    Mutex& mutex_;
    bool locked_ = false;
};

// A counting semaphore with a maximum. Lock takes one count, waiting up to
// the time-out; Unlock gives counts back and fails, changing nothing, when
// that would pass the maximum.
class Semaphore {
public:
    Semaphore(long initial, long maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    bool Lock(int timeout_ms = kInfinite);
    bool Unlock(long count = 1, long* previous = nullptr);
    long Count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    long count_;
    const long maximum_;
};

}  // namespace platform
