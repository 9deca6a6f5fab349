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
