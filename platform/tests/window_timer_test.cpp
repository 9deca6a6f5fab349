// Window timers: intervals beyond what a QTimer holds run in pieces and
// fire once per whole interval; restarting restarts; the test scale.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <climits>
#include <vector>

#include "platform/qt/gui_thread.h"
#include "platform/qt/testing/window_timer_speed.h"
#include "platform/qt/window_timer.h"

namespace {

class WindowTimers : public testing::Test {
protected:
    void TearDown() override {
        platform::SetWindowTimerLongestPieceForTests(0);
        platform::SetWindowTimerScaleForTests(0);
    }
};

TEST_F(WindowTimers, AnIntervalLongerThanAPieceFiresOnceItHasAllPassed) {
    platform::SetWindowTimerLongestPieceForTests(100);
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    platform::WindowTimer timer(nullptr, [&] { ticks.push_back(clock.elapsed()); });
    clock.start();
    timer.Start(250);
    EXPECT_EQ(timer.PieceMs(), 100);
    EXPECT_EQ(timer.Interval(), 250);
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ticks.size() >= 2; }, 5000));
    timer.Stop();
    // Not after the first or second piece: after the whole interval, and
    // again after the next one.
    EXPECT_GE(ticks[0], 248);
    EXPECT_GE(ticks[1], 496);
    EXPECT_FALSE(timer.IsActive());
}

TEST_F(WindowTimers, HundredDaysAreHeldWithoutOverflow) {
    platform::WindowTimer timer(nullptr, [] {});
    const int64_t hundredDays = int64_t{8640000} * 1000;
    timer.Start(hundredDays);
    EXPECT_TRUE(timer.IsActive());
    EXPECT_EQ(timer.Interval(), hundredDays);
    EXPECT_EQ(timer.PieceMs(), INT_MAX);
    timer.Start(60000);  // started again: the new interval
    EXPECT_EQ(timer.Interval(), 60000);
    EXPECT_EQ(timer.PieceMs(), 60000);
}

TEST_F(WindowTimers, RestartingPutsTheTickOffAndStopEndsIt) {
    int ticks = 0;
    QElapsedTimer clock;
    platform::WindowTimer timer(nullptr, [&] { ++ticks; });
    clock.start();
    timer.Start(300);
    platform::ProcessEventsUntil([] { return false; }, 150);
    timer.Start(300);  // 150 ms in: the tick moves to 450 ms
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ticks == 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 440);
    timer.Stop();
    platform::ProcessEventsUntil([] { return false; }, 400);
    EXPECT_EQ(ticks, 1);
}

TEST_F(WindowTimers, TheTestScaleShortensIntervals) {
    platform::SetWindowTimerScaleForTests(0.01);
    int ticks = 0;
    QElapsedTimer clock;
    platform::WindowTimer timer(nullptr, [&] { ++ticks; });
    clock.start();
    timer.Start(60000);
    EXPECT_EQ(timer.Interval(), 60000);
    EXPECT_EQ(timer.PieceMs(), 600);
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ticks == 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 590);
}

}  // namespace
