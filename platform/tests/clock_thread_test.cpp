#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace {

TEST(Thread, WaitForEndTimesOutThenSeesTheEnd) {
    std::atomic<bool> go{false};
    platform::Thread t;
    ASSERT_TRUE(t.Start([&] {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    EXPECT_TRUE(t.Running());
    EXPECT_FALSE(t.Start([] {})) << "one body at a time";
    EXPECT_FALSE(t.WaitForEnd(30));
    go = true;
    EXPECT_TRUE(t.WaitForEnd(5000));
    EXPECT_FALSE(t.Running());
    // It can run again once ended.
    std::atomic<int> runs{0};
    ASSERT_TRUE(t.Start([&] { ++runs; }));
    EXPECT_TRUE(t.WaitForEnd(platform::kInfinite));
    EXPECT_EQ(runs, 1);
}

TEST(Thread, NeverStartedCountsAsEnded) {
    platform::Thread t;
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(t.WaitForEnd(0));
}

TEST(VirtualClock, SleepersWakeOnlyWhenTimeIsAdvanced) {
    platform::VirtualClock clock(1000);
    std::vector<int64_t> woke;
    std::mutex m;
    std::thread sleeper([&] {
        for (int i = 0; i < 3; ++i) {
            clock.SleepMs(1000);
            std::lock_guard<std::mutex> lock(m);
            woke.push_back(clock.NowMs());
        }
    });
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_EQ(clock.NowMs(), 0);
    clock.Advance(999);
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_TRUE(woke.empty());
    }
    clock.Advance(2000, 1);  // to 2999: wakes at 1000 and 2000 on the way
    ASSERT_TRUE(clock.WaitForSleepers(1));
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(woke, (std::vector<int64_t>{1000, 2000}));
    }
    clock.Advance(1, 0);
    sleeper.join();
    EXPECT_EQ(woke, (std::vector<int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(clock.WallNow(), 1003);
}

// A sleep on a flag on the system clock: a write with a wake ends a wait
// of half a minute, a write alone ends an hour's sleep through the poll,
// and an unset flag sleeps up to the deadline. Each sleeper gets ten seconds
// of real time, far beyond what either way takes on a loaded machine.
TEST(FlagSleep, OnTheSystemClockEndsOnTheWakeOnTheWriteAloneOrAtTheDeadline) {
    platform::Clock& clock = platform::SystemClock();
    for (const bool wake : {true, false}) {
        SCOPED_TRACE(wake ? "written and woken" : "written only");
        int flag = 0;
        std::atomic<bool> set_seen{false};
        platform::Thread sleeper;
        ASSERT_TRUE(sleeper.Start([&] {
            if (wake) set_seen = platform::WaitWhileFlagZero(&flag, 30000);
            else clock.SleepUntilMsOrFlag(clock.NowMs() + 3600 * 1000, &flag), set_seen = platform::FlagSet(&flag);
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely asleep by now
        std::atomic_ref<int>(flag).store(1);
        if (wake) platform::WakeFlagWaiters(&flag);
        EXPECT_TRUE(sleeper.WaitForEnd(10000));
        sleeper.WaitForEnd(platform::kInfinite);
        EXPECT_TRUE(set_seen);
    }
    int unset = 0;
    for (int* flag : {&unset, static_cast<int*>(nullptr)}) {
        const int64_t deadline = clock.NowMs() + 30;
        clock.SleepUntilMsOrFlag(deadline, flag);
        EXPECT_GE(clock.NowMs(), deadline);
    }
    EXPECT_FALSE(platform::WaitWhileFlagZero(&unset, 0));
}

TEST(FlagSleep, OnTheVirtualClockEndsAtTheDeadlineOrOnTheFlagWithNoTimePassing) {
    platform::VirtualClock clock;
    int flag = 0;
    std::atomic<int64_t> woke_at{-1};
    auto sleep = [&] { clock.SleepUntilMsOrFlag(5000, &flag), woke_at = clock.NowMs(); };
    std::thread by_time(sleep);
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(4999);
    EXPECT_EQ(woke_at, -1);
    clock.Advance(1, 0);
    by_time.join();
    EXPECT_EQ(woke_at, 5000);

    ASSERT_TRUE(clock.Reset());
    woke_at = -1;
    std::thread by_flag(sleep);
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(1200);
    std::atomic_ref<int>(flag).store(1);  // written only: the clock knows nothing of it
    by_flag.join();
    EXPECT_EQ(woke_at, 1200);
    EXPECT_EQ(clock.Sleepers(), 0);
    clock.SleepUntilMsOrFlag(9000, &flag);
    EXPECT_EQ(clock.NowMs(), 1200) << "a flag already set does not sleep";
}

TEST(ClockHook, DefaultsToTheSystemClockAndTakesAVirtualOne) {
    platform::ClockHook hook;
    EXPECT_EQ(&hook.Get(), &platform::SystemClock());
    platform::VirtualClock clock;
    hook.Set(&clock);
    EXPECT_EQ(&hook.Get(), &clock);
    hook.Set(nullptr);
    EXPECT_EQ(&hook.Get(), &platform::SystemClock());
}

}  // namespace
