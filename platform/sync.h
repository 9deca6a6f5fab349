// Locks with time-outs and a counting semaphore, as the system's threads use
// them. The system's mutexes are recursive, so is Mutex.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

constexpr int kInfinite = -1;

// A recursive mutex with timed locking (std::recursive_timed_mutex's
// interface). Built on std::mutex and a condition variable, whose waits the
// thread sanitizer follows; libstdc++'s timed mutexes use calls it does not.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
        return try_lock_until(std::chrono::steady_clock::now() + timeout);
    }
    template <class C, class D>
    bool try_lock_until(const std::chrono::time_point<C, D>& deadline) {
        std::unique_lock<std::mutex> lock(state_);
        const auto me = std::this_thread::get_id();
        if (!free_.wait_until(lock, deadline, [&] { return depth_ == 0 || owner_ == me; }))
            return false;
        owner_ = me;
        ++depth_;
        return true;
    }

private:
    std::mutex state_;
    std::condition_variable free_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};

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
