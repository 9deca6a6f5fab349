// The protocol host running the linked protocol library (the shipped
// ventilation protocol: the entry block asks for the patient and waits for
// SpO2, then three blocks prescribe FiO2/PEEP by SpO2, the volume by the
// plateau pressure and the rate by pH), with the library's run-time on a
// virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "workstation/host/protocol_host.h"
#include "workstation/shown/show_strings.h"
#include "workstation/shown/tests/shown_lines.h"
#include "workstation/vitals/vital_values.h"

extern "C" void BrevixSetClock(platform::Clock* clock);
extern "C" int BrevixBlockThreadsAlive();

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
        // A male patient of 170 cm, PaO2 80 with FiO2 0.5, plateau pressure 27,
        // breathing adequate; pH as the test says.
        SetServiceDialogs({[this](const char* text, double min, double) {
                               const std::string question = text;
                               if (question == "Введите рост пациента") return 170.0;
                               if (question == "Введите PaO2, мм рт.ст.") return 80.0;
                               if (question == "Введите FiO2") return 0.5;
                               if (question == "Введите ППЛАТО") return 27.0;
                               if (question == "Введите ПИАШ") return ph.load();
                               return min;
                           },
                           [](const char* text, const char* const[11], const double values[11]) {
                               return std::string(text) == "Дыхание неадекватно?" ? values[1] : values[0];
                           },
                           [this](int seconds, const char* text, const char* header) {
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
    // Moves the library's time on until the worker and every block thread
    // have ended: the entry block looks for running blocks every 100 ms, a
    // block waits its period in steps of a second. A run stopped while the
    // entry block still activates blocks ends the entry block first. Bounded
    // in real time, not by a count of steps: once the worker has ended the
    // steps take no real time, and on a busy machine a woken block thread
    // may not have reached its stop point after any number of them.
    bool AdvanceUntilWorkerEnds() {
        const auto ended = [] { return WaitForProtocolWorker(5) && BrevixBlockThreadsAlive() == 0; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock.Advance(100, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<std::string> DoctorCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    platform::VirtualClock clock;
    std::atomic<double> ph{7.4};
    std::mutex mutex;
    std::vector<std::string> calls;
};

// A stop given while the pH block sleeps its hour ("спать(1 ч)") ends the
// run within two seconds of the library's time: every block ends, then the
// entry block, and the run's end line comes last, so that a new start is
// possible again.
TEST_F(ProtocolHostLibraryTest, StopInsideThePhBlocksHourOfSleepEndsTheRunWithinSeconds) {
    ph = 7.1;  // the pH block calls the doctor, then sleeps an hour
    ASSERT_TRUE(StartProtocolRun(LinkedProtocolLibrary(), {}));
    ASSERT_TRUE(Eventually([] { return LoadShared(ProtocolNeedValueFlags[kSpO2Flag]) == 1; }));
    ASSERT_TRUE(clock.WaitForSleepers(1));  // the entry block waits for SpO2
    WriteVital(VitalValues.spo2, 95);
    clock.Advance(200, 0);
    const std::string ph_call = "60|Повысить PP до 35|Вызов врача из блока 'контроль_пиаш'!!!";
    ASSERT_TRUE(Eventually([&] {
        const std::vector<std::string> made = DoctorCalls();
        return std::find(made.begin(), made.end(), ph_call) != made.end();
    }));
    // The entry block waits for the blocks, which wait for their periods;
    // the pH block sleeps.
    ASSERT_TRUE(clock.WaitForSleepers(4));
    clock.Advance(60 * 1000);  // a minute into the hour

    StopProtocolRun();
    const std::string stop_line = "Алгоритм '" + AlgorithmSlots[0].name + "' остановлен";
    for (const std::string& line : ShownLines()) EXPECT_NE(line, stop_line) << "the blocks still have to end";
    // Time moves on in tenths of a second, each once every thread of the run
    // has either ended or gone back to sleep.
    const auto settled = [this] {
        return clock.Sleepers() == (ProtocolWorkerRunning() ? 1 : 0) + BrevixBlockThreadsAlive();
    };
    const int64_t stopped_at = clock.NowMs();
    while (ProtocolWorkerRunning() && clock.NowMs() - stopped_at < 2000) {
        ASSERT_TRUE(Eventually(settled));
        clock.Advance(100, 0);
    }
    ASSERT_TRUE(Eventually(settled));
    EXPECT_FALSE(ProtocolWorkerRunning()) << "the run still goes on 2 s after the stop";
    EXPECT_EQ(BrevixBlockThreadsAlive(), 0);
    const std::vector<std::string> lines = ShownLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Запущен алгоритм 'Алгоритм РДСВ'");
    EXPECT_EQ(lines[lines.size() - 2], "Все блоки завершили работу");
    EXPECT_EQ(lines.back(), stop_line);
    EXPECT_EQ(AlgorithmSlots[0].running.load(), 0);
}

TEST_F(ProtocolHostLibraryTest, LowSpO2CallsTheDoctorWithRedLine) {
    ASSERT_TRUE(StartProtocolRun(LinkedProtocolLibrary(), {}));
    ASSERT_TRUE(Eventually([] { return LoadShared(ProtocolNeedValueFlags[kSpO2Flag]) == 1; }));
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_TRUE(DoctorCalls().empty()) << "the entry block waits for SpO2";
    WriteVital(VitalValues.spo2, 85);
    clock.Advance(200, 0);
    const std::string prescription = "60|Установите FiO2=0.3, PEEP=5|Вызов врача из блока 'контроль_спо2'!!!";
    ASSERT_TRUE(Eventually([&] {
        const std::vector<std::string> made = DoctorCalls();
        return std::find(made.begin(), made.end(), prescription) != made.end();
    }));
    EXPECT_EQ(DoctorCalls().front(),
              "600|Подключите НИВЛ, РЕЕР=5cmH2O, PIP=30cmH2O, RR=16/мин, 1:1, Vt=(8*ИД_МАССА) мл|Вызов врача!!!");
    const std::vector<std::string> lines = ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\x01Установите FiO2=0.3, PEEP=5"), lines.end());
}

}  // namespace
