// The protocol host running the linked protocol library (the example
// protocol: a block that checks SpO2 every 10 s and calls the doctor below
// 90 %), with the library's run-time on a virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "workstation/protocol_host.h"
#include "workstation/show_strings.h"
#include "workstation/tests/shown_lines.h"
#include "workstation/vital_values.h"

extern "C" void BrevixSetClock(platform::Clock* clock);

namespace {

constexpr int kSpO2Flag = 4;  // the kind SPO2 of the library

bool Eventually(const std::function<bool()>& done, int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ProtocolHostLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrevixSetClock(&clock);
        CleanShowStr();
        ReadAlgorithmName(LinkedProtocolLibrary());
        SetServiceDialogs({{}, {}, [this](int seconds, const char* text, const char* header) {
                               std::lock_guard<std::mutex> lock(mutex);
                               calls.push_back(std::to_string(seconds) + "|" + text + "|" + header);
                           },
                           {}});
    }
    void TearDown() override {
        StopProtocolRun();
        EXPECT_TRUE(AdvanceUntilWorkerEnds());
        SetServiceDialogs({});
        BrevixSetClock(nullptr);
    }
    // Moves the library's time on until the worker has ended: the entry
    // block looks for running blocks every 100 ms, a block sleeps 10 s.
    bool AdvanceUntilWorkerEnds() {
        for (int step = 0; step < 300; ++step) {
            if (WaitForProtocolWorker(5)) return true;
            clock.Advance(100, 0);
        }
        return WaitForProtocolWorker(0);
    }
    std::vector<std::string> DoctorCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    platform::VirtualClock clock;
    std::mutex mutex;
    std::vector<std::string> calls;
};

TEST_F(ProtocolHostLibraryTest, StopLineOnlyAfterEveryBlockEnded) {
    ASSERT_TRUE(StartProtocolRun(LinkedProtocolLibrary(), {}));
    // The entry block waits for the blocks, the block sleeps its 10 s.
    ASSERT_TRUE(clock.WaitForSleepers(2));
    StopProtocolRun();
    clock.Advance(3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ProtocolWorkerRunning());
    const std::string stop_line = "Алгоритм '" + AlgorithmSlots[0].name + "' остановлен";
    for (const std::string& line : ShownLines()) EXPECT_NE(line, stop_line);

    clock.Advance(7000, 1);
    ASSERT_TRUE(AdvanceUntilWorkerEnds());
    const std::vector<std::string> lines = ShownLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Запущен алгоритм 'Пример протокола: контроль SpO2'");
    EXPECT_EQ(lines[lines.size() - 2], "Все блоки завершили работу");
    EXPECT_EQ(lines.back(), stop_line);
    EXPECT_TRUE(DoctorCalls().empty());
    EXPECT_EQ(AlgorithmSlots[0].running.load(), 0);
}

TEST_F(ProtocolHostLibraryTest, LowSpO2CallsTheDoctorWithRedLine) {
    ASSERT_TRUE(StartProtocolRun(LinkedProtocolLibrary(), {}));
    ASSERT_TRUE(clock.WaitForSleepers(2));
    EXPECT_EQ(LoadShared(ProtocolNeedValueFlags[kSpO2Flag]), 0);
    WriteVital(VitalValues.spo2, 85);
    clock.Advance(10000);
    ASSERT_TRUE(Eventually([&] { return !DoctorCalls().empty(); }));
    EXPECT_EQ(DoctorCalls(), std::vector<std::string>{
                                 "60|SpO2 ниже 90%|Вызов врача из блока 'контроль_спо2'!!!"});
    // The block asked for SpO2 before it looked at it.
    EXPECT_EQ(LoadShared(ProtocolNeedValueFlags[kSpO2Flag]), 1);
    const std::vector<std::string> lines = ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\x01SpO2 ниже 90%"), lines.end());
}

}  // namespace
