/*
 * Tests the shown-string ring through its globals: order and capacity, the stamp and the marker
 * byte, repaint requests, what happens while ShowStrMutex stays taken, and writers on several
 * threads sharing the ring with a painter. The fixture pins the stamp clock to a virtual clock in
 * UTC and empties the shared ring before each test. Holder keeps the mutex taken on a thread of
 * its own for a set time.
 */
#include "workstation/shown/show_strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

// The lines of the ring, oldest first, read as the painter reads them.
std::vector<std::string> Lines() {
    // The lines are read under the mutex, as the painter reads them, so no half-written line is
    // seen.
    platform::SingleLock lock(ShowStrMutex);
    EXPECT_TRUE(lock.Lock(kShowStrWaitMs));
    std::vector<std::string> lines;
    for (int i = ShowStrStart; i != ShowStrEnd; i = (i + 1) % kShowStrSlots)
        lines.push_back(ShowStrList[i]);
    return lines;
}

std::string Newest() {
    platform::SingleLock lock(ShowStrMutex);
    EXPECT_TRUE(lock.Lock(kShowStrWaitMs));
    // Reads the slot before end, wrapping round, so end 0 gives slot 999.
    return ShowStrList[(ShowStrEnd + kShowStrSlots - 1) % kShowStrSlots];
}

// 2023-11-14 03:04:05 UTC.
constexpr std::time_t kStampTime = 1699920000 + 3 * 3600 + 4 * 60 + 5;

class ShowStrings : public ::testing::Test {
protected:
    void SetUp() override {
        // TZ is set to UTC and re-read with tzset, so that localtime_r in the stamp gives 03:04:05
        // for kStampTime on any host.
        setenv("TZ", "UTC", 1);
        tzset();
        ShowStrClock().Set(&clock_);
        // The ring is global and shared by every test, so each test starts from an empty ring.
        CleanShowStr();
    }
    void TearDown() override {
        // The clock and the repaint hook are unset because clock_ is destroyed with the fixture
        // and a hook would otherwise stay installed for later tests.
        ShowStrClock().Set(nullptr);
        SetShowStrRepaint(nullptr);
    }
    platform::VirtualClock clock_{kStampTime};
};

TEST_F(ShowStrings, RingKeepsTheNewest999LinesInOrder) {
    for (int added : {0, 1, 998, 999, 1000, 1001, 2500}) {
        SCOPED_TRACE(added);
        CleanShowStr();
        for (int k = 1; k <= added; ++k) AddShowStr(std::to_string(k).c_str());

        std::vector<std::string> lines = Lines();
        int expected_count = added < 999 ? added : 999;
        ASSERT_EQ(static_cast<int>(lines.size()), expected_count);
        int first = added - expected_count + 1;
        for (int i = 0; i < expected_count; ++i)
            ASSERT_EQ(lines[i], "[03:04:05]" + std::to_string(first + i));
        if (added > 0) {
            EXPECT_EQ(Newest(), "[03:04:05]" + std::to_string(added));
        }
    }
}

TEST_F(ShowStrings, StoresTheStampAfterAMarkerByte) {
    struct Case {
        const char* text;
        std::string stored;
    } cases[] = {
        {"Запущен алгоритм 'A'", "[03:04:05]Запущен алгоритм 'A'"},
        {"\x01Вызов врача", "\x01[03:04:05]Вызов врача"},
        {"\x02red", "\x02[03:04:05]red"},
        {"\x03not red", "[03:04:05]\x03not red"},
        {"\x01", "\x01[03:04:05]"},
        {"", "[03:04:05]"},
        {nullptr, "[03:04:05]"},
    };
    for (const Case& c : cases) {
        AddShowStr(c.text);
        EXPECT_EQ(Newest(), c.stored);
    }
    // Advancing 10:55:55, in milliseconds, from 03:04:05 gives 14:00:00.
    clock_.Advance((10 * 3600 + 55 * 60 + 55) * 1000LL);
    AddShowStr("x");
    EXPECT_EQ(Newest(), "[14:00:00]x");
}

// The counter is global because SetShowStrRepaint takes a plain function pointer, and only a
// lambda without captures converts to one.
std::atomic<int> repaints{0};

TEST_F(ShowStrings, EveryChangeAsksForARepaint) {
    repaints = 0;  // an earlier run in this process counted its own
    SetShowStrRepaint([] { ++repaints; });
    AddShowStr("a");
    AddShowStr("b");
    EXPECT_EQ(repaints, 2);
    CleanShowStr();
    EXPECT_EQ(repaints, 3);
    EXPECT_TRUE(Lines().empty());
}

// Holds ShowStrMutex on a thread of its own for `hold`.
class Holder {
public:
    // The constructor returns only once the thread holds the mutex, so the call under test is sure
    // to find it taken; the destructor waits out the rest of the hold.
    explicit Holder(milliseconds hold)
        : thread_([this, hold] {
              platform::SingleLock lock(ShowStrMutex);
              ASSERT_TRUE(lock.Lock(0));
              held_ = true;
              std::this_thread::sleep_for(hold);
          }) {
        while (!held_) std::this_thread::sleep_for(milliseconds(1));
    }
    ~Holder() { thread_.join(); }

private:
    std::atomic<bool> held_{false};
    std::thread thread_;
};

TEST_F(ShowStrings, ALineThatFindsTheListLockedIsReplacedByAReport) {
    AddShowStr("before");
    {
        // With a 2600 ms hold, AddShowStr's 2000 ms wait fails; the report's own wait then gets
        // the lock when the holder lets go at 2600 ms, so the report takes the lost line's place.
        Holder holder(milliseconds(2600));
        AddShowStr("lost");
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[03:04:05]before",
                                                 "[03:04:05](1803752)Can't unlock in AddShowStr()"}));
}

TEST_F(ShowStrings, AReportThatFailsTooEndsWithoutRecursing) {
    AddShowStr("before");
    auto start = steady_clock::now();
    {
        // A 4600 ms hold outlasts both 2000 ms waits, so the report goes to the console and the
        // ring keeps only "before".
        Holder holder(milliseconds(4600));
        AddShowStr("lost");
        // One wait for the line, one for its report, then it gives up.
        EXPECT_LT(steady_clock::now() - start, milliseconds(4500));
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{"[03:04:05]before"});
}

TEST_F(ShowStrings, CleanThatFindsTheListLockedKeepsItAndReports) {
    AddShowStr("kept");
    {
        // The clean's wait fails at 2000 ms; the report added after it gets the lock at 2600 ms,
        // and the ring is not emptied.
        Holder holder(milliseconds(2600));
        CleanShowStr();
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[03:04:05]kept",
                                                 "[03:04:05](1803751)Can't unlock in CleanShowStr()"}));
}

// Writers on several threads while a painter reads the ring: no line is torn
// or lost out of order, and the ring ends full.
TEST_F(ShowStrings, WritersAndAPainterShareTheRing) {
    // With the real clock the stamps vary but always take ten characters, so every line is 16
    // bytes, the stamp plus "w:kkkk", and a torn line would have another length.
    ShowStrClock().Set(nullptr);
    constexpr int kWriters = 4, kLinesEach = 1500;
    std::atomic<bool> writing{true};
    std::thread painter([&] {
        while (writing) {
            std::vector<std::string> lines = Lines();
            ASSERT_LE(lines.size(), 999u);
            for (const std::string& line : lines) ASSERT_EQ(line.size(), 10u + 6u) << line;
        }
    });
    std::vector<std::thread> writers;
    // 4 writers times 1500 lines make 6000 lines, far more than 999, so the ring ends full.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            char text[16];
            for (int k = 0; k < kLinesEach; ++k) {
                std::snprintf(text, sizeof text, "%d:%04d", w, k);
                AddShowStr(text);
            }
        });
    for (std::thread& writer : writers) writer.join();
    writing = false;
    painter.join();

    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 999u);
    int last_seen[kWriters] = {-1, -1, -1, -1};
    for (const std::string& line : lines) {
        // After the ten-character stamp, line[10] is the writer's digit and the number from
        // position 12 on is that writer's line index.
        int w = line[10] - '0', k = std::stoi(line.substr(12));
        EXPECT_GT(k, last_seen[w]) << line;
        last_seen[w] = k;
    }
    int finished = 0;
    for (int w = 0; w < kWriters; ++w) finished += last_seen[w] == kLinesEach - 1;
    // Only the writer whose line was added last is sure to have its final line in the ring, so at
    // least one finished writer is required.
    EXPECT_GE(finished, 1);
}

}  // namespace
