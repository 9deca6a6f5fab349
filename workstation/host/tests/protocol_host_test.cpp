// The protocol host against a fake protocol library that records what it is
// handed and whose entry block runs until the test lets it end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "workstation/host/protocol_host.h"
#include "workstation/shown/show_strings.h"
#include "workstation/shown/tests/shown_lines.h"
#include "workstation/vitals/vital_values.h"

namespace {

// Holds one record per call of the fake's set-add-data: the service number and pointer, plus a
// snapshot of the host's state at that moment. The snapshot lets a test check that the host had
// already marked the run as running, cleared the stop flag and reset the vitals before any service
// was handed over.
struct HandedOver {
    int number;
    void* pointer;
    // The host's state as the service was handed over.
    int running, stopFlag, needFlagsSet;
    float heartRate;
};

// FakeSetAddData appends to handed_over under this lock, and the first test reads the vector under
// it too.
std::mutex fake_mutex;
std::vector<HandedOver> handed_over;
// FakeVkhod spins on this flag. TearDown sets it so that the worker thread of any run a test
// started can end before the next test begins.
std::atomic<bool> entry_may_end{false};
std::atomic<int> entry_calls{0};

const char* FakeAlgName() { return "Тест"; }

// Sums the need flags before taking the lock, then records the number and pointer with running,
// stop flag, flag sum and heart rate as they are at this handover. It always returns 0.
int FakeSetAddData(int number, void* pointer, int) {
    int flags_set = 0;
    for (int flag : ProtocolNeedValueFlags) flags_set += flag;
    std::lock_guard<std::mutex> lock(fake_mutex);
    handed_over.push_back({number, pointer, LoadShared(ProtocolRunning), LoadShared(ProtocolStopFlag),
                           flags_set, ReadVital(VitalValues.heartRate)});
    return 0;
}

// Counts each call, then polls once a millisecond until the test allows an end. The run's worker
// therefore stays busy, and a test can watch a run that is still going.
int FakeVkhod() {
    entry_calls.fetch_add(1);
    while (!entry_may_end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// The fake's name, set-add-data and entry functions, in the order ProtocolLibrary takes them.
const ProtocolLibrary kFake{&FakeAlgName, &FakeSetAddData, &FakeVkhod};

class ProtocolHostTest : public ::testing::Test {
protected:
    // The message-box hook records every box and answers with answer. That answer is IDOK unless a
    // test changes it, so confirmations go ahead by default.
    void SetUp() override {
        // The host's run state as at the program's start, whatever an
        // earlier test of the process left.
        CleanShowStr();
        {
            std::lock_guard<std::mutex> lock(fake_mutex);
            handed_over.clear();
        }
        StoreShared(ProtocolRunning, 0);
        StoreShared(ProtocolStopFlag, 0);
        for (int& flag : ProtocolNeedValueFlags) StoreShared(flag, 0);
        entry_calls.store(0);
        ReadAlgorithmName(kFake);
        entry_may_end.store(false);
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int type) {
            boxes.push_back({text, type});
            return answer;
        });
    }
    // Lets the fake entry block end, then waits for the worker so that no run outlives the test.
    void TearDown() override {
        entry_may_end.store(true);
        EXPECT_TRUE(WaitForProtocolWorker(5000));
        platform::SetMessageBoxTestHook({});
    }

    struct Box {
        std::string text;
        int type;
    };
    std::vector<Box> boxes;
    int answer = platform::IDOK;
};

// The vitals start with real values, every need flag is 1 and the stop flag is 1. After a
// confirmed start, the 18 services arrive in number order (13 to 15 and 17 are absent). At each
// handover, running is already 1, stop is 0 and the heart rate is -1.
TEST_F(ProtocolHostTest, StartHandsOverServicesInOrderAfterResettingState) {
    VitalValues = VitalValueSet{72, 97, 36.6f, 80, 120, 93, 16};
    for (int& flag : ProtocolNeedValueFlags) flag = 1;
    StoreShared(ProtocolStopFlag, 1);
    bool cuff_cleared = false;

    ASSERT_EQ(ConfirmAndStartProtocol(kFake, [&] { cuff_cleared = true; }), ProtocolStart::Started);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Запустить алгоритм 'Тест'?");
    EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL);
    EXPECT_TRUE(cuff_cleared);

    const std::vector<std::pair<int, void*>> expected = {
        {1, reinterpret_cast<void*>(&AddShowStr)},
        {2, reinterpret_cast<void*>(&InputDoubleValueCallback)},
        {3, reinterpret_cast<void*>(&SelectValueCallback)},
        {4, reinterpret_cast<void*>(&ShowDoctorCall)},
        {5, &ProtocolStopFlag},
        {6, &VitalValues.heartRate},
        {7, &VitalValues.respiration},
        {8, &VitalValues.systolic},
        {9, &VitalValues.diastolic},
        {10, &VitalValues.spo2},
        {11, &VitalValues.temperature},
        {12, ProtocolNeedValueFlags},
        {16, &VitalValues.mean},
        {18, reinterpret_cast<void*>(&TimeCountStart)},
        {19, reinterpret_cast<void*>(&TimeCountSec)},
        {20, reinterpret_cast<void*>(&TimeCountMin)},
        {21, reinterpret_cast<void*>(&TimeCountH)},
        {22, reinterpret_cast<void*>(&TimeCountTotalSec)},
    };
    std::lock_guard<std::mutex> lock(fake_mutex);
    ASSERT_EQ(handed_over.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(handed_over[i].number, expected[i].first);
        EXPECT_EQ(handed_over[i].pointer, expected[i].second);
        EXPECT_EQ(handed_over[i].running, 1);
        EXPECT_EQ(handed_over[i].stopFlag, 0);
        EXPECT_EQ(handed_over[i].heartRate, -1.0f);
    }
    // The flags are cleared just before they are handed over.
    EXPECT_EQ(handed_over[10].needFlagsSet, 7);
    // Index 10 is service 11 (temperature), where all seven flags still sum to 7. Index 11 is
    // service 12, the flags themselves, which by then sum to 0.
    EXPECT_EQ(handed_over[11].needFlagsSet, 0);
    // After the start, every vital reads -1, including those set to real values above.
    for (float value : {VitalValues.heartRate, VitalValues.spo2, VitalValues.temperature,
                        VitalValues.diastolic, VitalValues.systolic, VitalValues.mean,
                        VitalValues.respiration})
        EXPECT_EQ(value, -1.0f);
}

// An IDCANCEL answer leaves everything as it was. The cuff callback is not called, no service is
// handed over, the vitals and the need flag keep their values, no line is shown and no worker
// starts.
TEST_F(ProtocolHostTest, CancelChangesNothing) {
    VitalValues = VitalValueSet{72, 97, 36.6f, 80, 120, 93, 16};
    ProtocolNeedValueFlags[4] = 1;
    answer = platform::IDCANCEL;
    bool cuff_cleared = false;

    EXPECT_EQ(ConfirmAndStartProtocol(kFake, [&] { cuff_cleared = true; }), ProtocolStart::Cancelled);
    EXPECT_FALSE(cuff_cleared);
    EXPECT_TRUE(handed_over.empty());
    EXPECT_EQ(ProtocolRunning, 0);
    EXPECT_EQ(AlgorithmSlots[0].running.load(), 0);
    EXPECT_EQ(VitalValues.heartRate, 72.0f);
    EXPECT_EQ(ProtocolNeedValueFlags[4], 1);
    EXPECT_TRUE(ShownLines().empty());
    EXPECT_FALSE(ProtocolWorkerRunning());
}

// StartProtocolRun starts without a confirmation box. The loop waits up to five seconds of real
// time for the entry block's call. Slot 0 then holds running 1 with a thread handle and id, and
// the only line shown is the start line.
TEST_F(ProtocolHostTest, WorkerRunsEntryBlockThenShowsStopLine) {
    ASSERT_TRUE(StartProtocolRun(kFake, {}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (entry_calls.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(entry_calls.load(), 1);
    EXPECT_EQ(AlgorithmSlots[0].running.load(), 1);
    EXPECT_NE(AlgorithmSlots[0].thread.load(), nullptr);
    EXPECT_NE(AlgorithmSlots[0].threadId.load(), 0);
    EXPECT_EQ(ShownLines(), std::vector<std::string>{"Запущен алгоритм 'Тест'"});

    // The stop sets the stop flag and clears running at once, but it does not join the worker.
    StopProtocolRun();
    EXPECT_EQ(ProtocolStopFlag, 1);
    EXPECT_EQ(ProtocolRunning, 0);
    // Stopping waits for nothing: the entry block still runs.
    EXPECT_TRUE(ProtocolWorkerRunning());

    // Once the entry block returns, the worker clears slot 0 and adds the stop line.
    entry_may_end.store(true);
    ASSERT_TRUE(WaitForProtocolWorker(5000));
    EXPECT_EQ(AlgorithmSlots[0].running.load(), 0);
    EXPECT_EQ(AlgorithmSlots[0].thread.load(), nullptr);
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"Запущен алгоритм 'Тест'", "Алгоритм 'Тест' остановлен"}));
}

// A start made while a stopped run's worker still runs is refused. The third box, an MB_OK one
// naming the algorithm, carries the refusal.
TEST_F(ProtocolHostTest, SecondStartRefusedUntilWorkerEnds) {
    ASSERT_EQ(ConfirmAndStartProtocol(kFake, {}), ProtocolStart::Started);
    StopProtocolRun();
    const size_t handed = handed_over.size();

    EXPECT_EQ(ConfirmAndStartProtocol(kFake, {}), ProtocolStart::Refused);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].type, platform::MB_OK);
    EXPECT_NE(boxes[2].text.find("'Тест'"), std::string::npos);
    // The refused start left the stopped run's state alone.
    EXPECT_EQ(handed_over.size(), handed);
    EXPECT_EQ(ProtocolStopFlag, 1);
    EXPECT_EQ(ProtocolRunning, 0);

    entry_may_end.store(true);
    ASSERT_TRUE(WaitForProtocolWorker(5000));
    // The flag is cleared again so that the restarted run's entry block waits until TearDown.
    entry_may_end.store(false);
    EXPECT_EQ(ConfirmAndStartProtocol(kFake, {}), ProtocolStart::Started);
    EXPECT_EQ(ProtocolStopFlag, 0);
    EXPECT_EQ(entry_calls.load() >= 1, true);
}

// Throws a standard exception, whose name is expected in the red line.
int ThrowingVkhod() {
    entry_calls.fetch_add(1);
    throw std::bad_alloc();
}
// Throws an int, a type outside the standard exceptions, which the host reports as one of unknown
// type.
int ThrowingAnythingVkhod() { throw 7; }

// An exception out of the entry block ends that run as the stop command
// does, with one red line; the workstation goes on and can start again.
TEST_F(ProtocolHostTest, ExceptionInTheEntryBlockEndsTheRunWithARedLine) {
    // Each case pairs an entry function with the cause text its red line must end with.
    const struct {
        int (*vkhod)();
        const char* cause;
    } cases[] = {{&ThrowingVkhod, "std::bad_alloc"}, {&ThrowingAnythingVkhod, "исключение неизвестного типа"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        // Clears the shown lines for each case so that the comparison sees this run's lines alone.
        CleanShowStr();
        const ProtocolLibrary throwing{&FakeAlgName, &FakeSetAddData, c.vkhod};
        ASSERT_TRUE(StartProtocolRun(throwing, {}));
        // The worker ends by itself once the exception leaves the entry block. The stop flag is
        // then 1 and running is 0, as after a stop, and the second line carries the \x01 marker.
        ASSERT_TRUE(WaitForProtocolWorker(5000));
        EXPECT_EQ(ProtocolStopFlag, 1);
        EXPECT_EQ(ProtocolRunning, 0);
        EXPECT_EQ(AlgorithmSlots[0].running.load(), 0);
        EXPECT_EQ(ShownLines(), (std::vector<std::string>{"Запущен алгоритм 'Тест'",
                                                          std::string("\x01") + "Алгоритм 'Тест' остановлен из-за ошибки: " + c.cause}));
    }
    // After both failed runs, a normal start still succeeds. The flag is set first so that this
    // run's entry block returns at once.
    entry_may_end.store(true);
    EXPECT_EQ(ConfirmAndStartProtocol(kFake, {}), ProtocolStart::Started);
}

// The cases show that the \x01 marker goes to a header beginning with "Выз". A shorter header, an
// empty header or a null one gets \x02, and a null text shows as an empty line. Each call
// invalidates, shows the dialog, then invalidates again.
TEST(ProtocolHostServices, DoctorCallMarksLineFromHeader) {
    struct Case {
        const char* header;
        const char* text;
        std::string line;
    };
    const Case cases[] = {
        {"Вызов врача!!!", "SpO2 ниже 90%", "\x01SpO2 ниже 90%"},
        {"Выз", "x", "\x01x"},
        {"Ожидание врача", "Ждите", "\x02Ждите"},
        {"Вы", "x", "\x02x"},
        {"", "x", "\x02x"},
        {nullptr, "x", "\x02x"},
        {"Вызов врача!!!", nullptr, "\x01"},
    };
    std::vector<std::string> events;
    // Installs no number-entry or choice dialog, only a recorder for the doctor dialog and one for
    // invalidation.
    SetServiceDialogs({{}, {}, [&](int seconds, const char* text, const char* header) {
                           events.push_back("dialog " + std::to_string(seconds) + " " + text + "|" + header);
                       },
                       [&] { events.push_back("invalidate"); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CleanShowStr();
        events.clear();
        EXPECT_EQ(ShowDoctorCall(60, c.text, c.header), 0);
        ASSERT_EQ(ShownLines(), std::vector<std::string>{c.line});
        const std::string dialog = std::string("dialog 60 ") + (c.text ? c.text : "") + "|" +
                                   (c.header ? c.header : "");
        EXPECT_EQ(events, (std::vector<std::string>{"invalidate", dialog, "invalidate"}));
    }
    SetServiceDialogs({});
}

// Number entry passes text, min and max through: for "Вес", 30 + 200 gives 230. The choice packs
// eleven label/value pairs into arrays and passes a null label on as null. It returns the dialog's
// value, here v[1] = 2.
TEST(ProtocolHostServices, NumberEntryAndChoiceReachTheirDialogs) {
    std::vector<std::string> labels;
    std::vector<double> values;
    SetServiceDialogs({[](const char* text, double min, double max) {
                           return std::string(text) == "Вес" ? min + max : -1.0;
                       },
                       [&](const char* text, const char* const l[11], const double v[11]) {
                           for (int i = 0; i < 11; ++i) {
                               labels.push_back(l[i] ? l[i] : "(null)");
                               values.push_back(v[i]);
                           }
                           return std::string(text) == "Пол" ? v[1] : -1.0;
                       },
                       {}, {}});
    EXPECT_EQ(InputDoubleValueCallback("Вес", 30, 200), 230);
    EXPECT_EQ(SelectValueCallback("Пол", "м", 1, "ж", 2, "", 3, nullptr, 4, "", 5, "", 6, "", 7, "", 8,
                                  "", 9, "", 10, "к", 11),
              2);
    EXPECT_EQ(labels, (std::vector<std::string>{"м", "ж", "", "(null)", "", "", "", "", "", "", "к"}));
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    SetServiceDialogs({});
}

// TimeCountStart returns 0 and restarts the count. After 3723.999 s the counters give 1 h 2 min 3
// s, and the total is 3723 with the fraction dropped. A second start sets the total back to 0.
TEST(ProtocolHostServices, TimeCountersFromStart) {
    platform::VirtualClock clock;
    ProtocolHostClock().Set(&clock);
    EXPECT_EQ(TimeCountStart(), 0);
    clock.Advance(3723 * 1000 + 999);
    EXPECT_EQ(TimeCountSec(), 3);
    EXPECT_EQ(TimeCountMin(), 2);
    EXPECT_EQ(TimeCountH(), 1);
    EXPECT_EQ(TimeCountTotalSec(), 3723);
    EXPECT_EQ(TimeCountStart(), 0);
    EXPECT_EQ(TimeCountTotalSec(), 0);
    ProtocolHostClock().Set(nullptr);
}

// After the reset, the first tick already lies inside the on phase, so the first run of ones is
// five long. After that the period is twelve ticks: six zeros, six ones.
TEST(ProtocolHostServices, BlinkPhaseOnSixTicksOffSix) {
    ResetBlinkTicksForTests();  // an earlier run in this process has ticked
    std::string phases;
    for (int tick = 1; tick <= 26; ++tick) phases += static_cast<char>('0' + BlinkTick());
    EXPECT_EQ(phases, "11111000000111111000000111");
}

}  // namespace
