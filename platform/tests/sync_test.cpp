/*
 * Tests platform::SingleLock over platform::Mutex, and platform::Semaphore. It covers timed waits
 * that give up, recursive locking in one thread, release at scope end, and a count that cannot
 * pass its maximum. The threads meet through atomic flags polled every millisecond, so each timed
 * check runs while the other thread really holds the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sync.h"

namespace {

using namespace std::chrono;

TEST(SingleLock, TimesOutWhileAnotherThreadHoldsTheMutex) {
    platform::Mutex mutex;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        platform::SingleLock lock(mutex);
        // Lock(0) does not wait; ASSERT here ends only the thread's lambda, not the test.
        ASSERT_TRUE(lock.Lock(0));
        held = true;
        while (!release) std::this_thread::sleep_for(milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(milliseconds(1));

    platform::SingleLock lock(mutex);
    auto start = steady_clock::now();
    EXPECT_FALSE(lock.Lock(100));
    EXPECT_GE(steady_clock::now() - start, milliseconds(90));
    // A timed-out Lock leaves the lock not held, and the same object succeeds once the holder lets
    // go.
    EXPECT_FALSE(lock.IsLocked());
    release = true;
    holder.join();
    EXPECT_TRUE(lock.Lock(100));
}

TEST(SingleLock, IsRecursiveAndReleasesAtScopeEnd) {
    platform::Mutex mutex;
    {
        platform::SingleLock outer(mutex);
        ASSERT_TRUE(outer.Lock(0));
        platform::SingleLock inner(mutex);
        // The same thread takes the mutex again through a second SingleLock without blocking; both
        // release at scope end, so the other thread then gets it at once.
        EXPECT_TRUE(inner.Lock(0));
    }
    std::thread other([&] {
        platform::SingleLock lock(mutex);
        EXPECT_TRUE(lock.Lock(0));
    });
    other.join();
}

TEST(Semaphore, ReleaseBeyondTheMaximumFailsAndChangesNothing) {
    platform::Semaphore sem(0, 2);
    long previous = -5;
    EXPECT_TRUE(sem.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(sem.Unlock(1, &previous));
    EXPECT_EQ(previous, 1);
    previous = -5;
    // A third release would raise the count from 2 to 3, past the maximum; it fails, leaves
    // previous untouched and the count at 2.
    EXPECT_FALSE(sem.Unlock(1, &previous));
    EXPECT_EQ(previous, -5);
    EXPECT_EQ(sem.Count(), 2);
    // 1 plus 2 exceeds the maximum of 2, so this fails; a release of 0 fails as well.
    EXPECT_FALSE(platform::Semaphore(1, 2).Unlock(2));
    EXPECT_FALSE(sem.Unlock(0));
}

TEST(Semaphore, LockWaitsForAReleaseOrTimesOut) {
    platform::Semaphore sem(1, 1);
    // The count drops from 1 to 0, so the next Lock must wait its full 50 ms.
    EXPECT_TRUE(sem.Lock(0));
    auto start = steady_clock::now();
    EXPECT_FALSE(sem.Lock(50));
    EXPECT_GE(steady_clock::now() - start, milliseconds(45));
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(20));
        sem.Unlock();
    });
    EXPECT_TRUE(sem.Lock(5000));
    releaser.join();
    // The other thread's release is taken by Lock, so the count is back to 0.
    EXPECT_EQ(sem.Count(), 0);
}

}  // namespace
