// The run-time linked directly: host services, block table and block
// threads, stop points and the services for blocks. Time runs on a virtual
// clock; the test's own thread plays the entry block (no record of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <atomic>
#include <chrono>
#include <clocale>
#include <climits>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/testing/test_system.h"
#include "protocol-library/block_table.h"
#include "TranslateQ.h"
#include "platform/testing/message_box_hook.h"

// The run-time's own export, called directly: the number picks the service slot and the pointer is
// stored there; the third argument is always 0 here.
extern "C" int SetAddData(int number, void* pointer, int unused);

namespace {

using Texts = std::vector<std::string>;

// What the fake host saw. Never destroyed: block threads may outlive a test.
struct FakeHost {
    // Guards the vectors and on_doctor_call only; stop, vitals and need are read by the run-time
    // through the handed-over pointers, so the test touches them through atomic_ref instead.
    std::mutex mutex;
    Texts lines, boxes;
    // calls, numbers and services are parallel: Record appends to all three under one lock, so
    // index i of each describes the same call.
    std::vector<Texts> calls;            // texts of each asking or infusion call
    std::vector<std::vector<double>> numbers;
    std::vector<int> services;
    std::function<int()> on_doctor_call;  // runs inside the doctor call
    int stop = 0;
    // Indexed by service number itself (6 to 11 and 16), so slots below 6 and the others up to 22
    // stay unused.
    float vitals[23] = {};
    // Handed over as service 12; the run-time writes 1 into the entry of the kind whose value it
    // needs, e.g. 4 for SpO2 and 5 for diuresis.
    int need[7] = {};
};
FakeHost& host = *new FakeHost;
// Never destroyed for the same reason as the host: block threads sleep on this clock and may still
// use it when the process ends.
platform::VirtualClock& clock_ = *new platform::VirtualClock;

// One lock for the three appends keeps the vectors aligned even when several block threads call
// services at once.
void Record(int service, Texts texts, std::vector<double> numbers) {
    std::lock_guard<std::mutex> lock(host.mutex);
    host.services.push_back(service);
    host.calls.push_back(std::move(texts));
    host.numbers.push_back(std::move(numbers));
}
// A null text is recorded as "(null)" so the tests can see it was passed, e.g.
// SleepBeforeOK(nullptr, 5) shows up as "(null)".
std::string T(const char* s) { return s ? s : "(null)"; }

void ShowStr(const char* s) {
    std::lock_guard<std::mutex> lock(host.mutex);
    host.lines.push_back(T(s));
}
// A fixed answer that the vvod test expects back unchanged.
double Input(const char* s, double lo, double hi) {
    Record(2, {T(s)}, {lo, hi});
    return 42.5;
}
// Answers with v2, so a vybor with a single pair returns the value the run-time fills in for the
// missing second pair, which the test checks is vNULL.
double Select(const char* t, const char* s1, double v1, const char* s2, double v2, const char* s3,
              double v3, const char* s4, double v4, const char* s5, double v5, const char* s6,
              double v6, const char* s7, double v7, const char* s8, double v8, const char* s9,
              double v9, const char* s10, double v10, const char* s11, double v11) {
    Record(3, {T(t), T(s1), T(s2), T(s3), T(s4), T(s5), T(s6), T(s7), T(s8), T(s9), T(s10), T(s11)},
           {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11});
    return v2;
}
// The hook is copied under the lock and run without it, so a hook may use the host's locking
// helpers without deadlocking on the non-recursive mutex; with no hook the call answers 7.
int DoctorCall(int seconds, const char* text, const char* header) {
    Record(4, {T(text), T(header)}, {double(seconds)});
    std::function<int()> hook;
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        hook = host.on_doctor_call;
    }
    return hook ? hook() : 7;
}
// The infusion fakes answer 5, 9, 9 and 3, distinct values that let the argument test see which
// results the run-time passes on and which it replaces.
int Quick(const char* text, int pump, int drug, const char* name, double value, int route, int unit) {
    Record(13, {T(text), T(name)}, {double(pump), double(drug), value, double(route), double(unit)});
    return 5;
}
int Infusion(const char* text, int wait, int pump, int drug, const char* name, double value,
             int unit, int t, double v2, int u2, int t2, double v3, int u3, int t3, double v4,
             int u4, int t4, double v5, int u5, int t5) {
    Record(14, {T(text), T(name)},
           {double(wait), double(pump), double(drug), value, double(unit), double(t), v2, double(u2),
            double(t2), v3, double(u3), double(t3), v4, double(u4), double(t4), v5, double(u5),
            double(t5)});
    return 9;
}
int Velocity(int pump, int drug, const char* name, double value, int unit) {
    Record(15, {T(name)}, {double(pump), double(drug), value, double(unit)});
    return 9;
}
int InfusionStop(int pump) {
    Record(17, {}, {double(pump)});
    return 3;
}

// Turns any function pointer into the void* that SetAddData takes, so each hand-over below stays
// one line.
template <typename F>
void* P(F* f) {
    return reinterpret_cast<void*>(f);
}

// Hands over numbers 1 to 17 in the run-time's slots; numbers 18 to 22 keep whatever an earlier
// test stored.
void HandOverAll() {
    SetAddData(1, P(&ShowStr), 0);
    SetAddData(2, P(&Input), 0);
    SetAddData(3, P(&Select), 0);
    SetAddData(4, P(&DoctorCall), 0);
    // The flag is handed over by address, so later writes by SetStop are seen by the run-time
    // without a new hand-over.
    SetAddData(5, &host.stop, 0);
    for (int n : {6, 7, 8, 9, 10, 11, 16}) SetAddData(n, &host.vitals[n], 0);
    SetAddData(12, host.need, 0);
    SetAddData(13, P(&Quick), 0);
    SetAddData(14, P(&Infusion), 0);
    SetAddData(15, P(&Velocity), 0);
    SetAddData(17, P(&InfusionStop), 0);
}

// The run-time's threads read and write these same plain fields, so the test side reaches them
// only through atomic_ref.
void SetStop(int value) { std::atomic_ref<int>(host.stop).store(value); }
void SetVital(int n, float value) { std::atomic_ref<float>(host.vitals[n]).store(value); }
int Need(int type) { return std::atomic_ref<int>(host.need[type]).load(); }

Texts Lines() {
    std::lock_guard<std::mutex> lock(host.mutex);
    return host.lines;
}
Texts Boxes() {
    std::lock_guard<std::mutex> lock(host.mutex);
    return host.boxes;
}
std::vector<int> Services() {
    std::lock_guard<std::mutex> lock(host.mutex);
    return host.services;
}

// Polls every 1 ms on the real steady clock, not the virtual one; returns false once the timeout
// has passed without `done` becoming true.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
// A record counts as free when its thread handle is kFreeHandle.
bool Free(int record) { return ThBlocks[record].hThread.load() == kFreeHandle; }
// The block of `record` has been stopped and its stop line is among the
// first `lines` lines (the record is freed just before that line is shown).
bool Stopped(int record, size_t lines) {
    return WaitUntil([&] { return Free(record) && Lines().size() >= lines; });
}
// The block of `record`, woken by the clock, checks the stop flag and then
// sleeps again: the second that lets it see the flag passes only once it
// sleeps, as a second passed before would not wake it. A block that saw the
// flag already has ended; nothing is left to pass then.
bool PassTheSecondOfTheWaitingBlock(int record) {
    if (!WaitUntil([&] { return Free(record) || clock_.Sleepers() >= 1; })) return false;
    clock_.Advance(1000, 0);
    return true;
}
bool NoneRunning() {
    // Only records below NThBlock are looked at; NThBlock counts records taken so far and does not
    // drop when a record is freed, as the reuse test shows with NThBlock staying 2.
    for (int i = 0; i < NThBlock.load(); ++i)
        if (ThBlocks[i].Running()) return false;
    return true;
}

// Activates a block whose first run waits one second, and lets that second
// pass once the activation has shown its line, so that the block's own lines
// follow the activation line.
int StartBlock(int (*block)(), int period, const char* name) {
    // Counting sleepers before the activation makes the wait below stop at the new block's first
    // wait, not at a block already asleep; if activation fails, no time is passed.
    const int sleeping = clock_.Sleepers();
    const int result = ActivateBlock(block, period, name, 1);
    if (result == 0 && clock_.WaitForSleepers(sleeping + 1)) clock_.Advance(1000, 0);
    return result;
}

// Counters the block functions below share with the tests.
std::atomic<int> runs{0}, after_stop_point{0}, other_runs{0};
// Guards run_times, which block threads fill while the test reads it.
std::mutex times_mutex;
std::vector<int64_t> run_times;

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts as the first one of the process: the host's
        // records, its flag and values, the counters and the clock at 0.
        {
            std::lock_guard<std::mutex> lock(host.mutex);
            host.lines.clear();
            host.boxes.clear();
            host.calls.clear();
            host.numbers.clear();
            host.services.clear();
            host.on_doctor_call = {};
        }
        SetStop(0);
        for (float& v : host.vitals) std::atomic_ref<float>(v).store(0);
        for (int& n : host.need) std::atomic_ref<int>(n).store(0);
        runs = after_stop_point = other_runs = 0;
        {
            std::lock_guard<std::mutex> lock(times_mutex);
            run_times.clear();
        }
        // Reset fails while anything still sleeps on the clock, so a leftover block of an earlier
        // test stops this one here.
        ASSERT_TRUE(clock_.Reset()) << "a block of an earlier test still sleeps";
        ASSERT_EQ(BlockThreadsAlive.load(), 0);
        {
            // No block runs: the table starts empty, as at the library's load.
            std::lock_guard<platform::Mutex> lock(ThBlockMutex);
            // Cleared under the table's own lock; period and name are reset as well as what Clear
            // resets.
            for (ThBlock& record : ThBlocks) {
                record.Clear();
                record.CallPreiodSec = 0;
                record.name = CString();
            }
            // With NThBlock at 0 the first activation takes record 0, which the tests then address
            // as ThBlocks[0].
            NThBlock = 0;
        }
        // All sleeps and time readings of the run-time go to the virtual clock; the moving-clock
        // test swaps it and sets clock_ back.
        BrevixClock().Set(&clock_);
        // A box is modal: the table must not stay locked while it is shown.
        platform::SetMessageBoxTestHook([](const std::string& text, const std::string&, int) {
            bool table_locked = false;
            // try_lock is tried from another thread because the thread showing the box may itself
            // hold the table lock; from a second thread the attempt fails whoever holds it, and
            // the box text gets " [table locked]" appended.
            std::thread([&] {
                if (ThBlockMutex.try_lock()) ThBlockMutex.unlock();
                else table_locked = true;
            }).join();
            std::lock_guard<std::mutex> lock(host.mutex);
            host.boxes.push_back(table_locked ? text + " [table locked]" : text);
            return platform::IDOK;
        });
        // Done last, after the table is empty, so no stale record can meet the new services.
        HandOverAll();
    }
    void TearDown() override {
        SetStop(1);
        // Each round passes one virtual second so sleeping blocks wake and see the flag, then
        // polls 10 ms; at most 200 rounds, 200 s of clock.
        for (int i = 0; i < 200 && !WaitUntil(NoneRunning, 10); ++i) clock_.Advance(1000, 0);
        EXPECT_TRUE(NoneRunning()) << "a block did not end";
        // A freed record does not mean its thread has returned, so the thread count is awaited
        // separately.
        EXPECT_TRUE(WaitUntil([] { return BlockThreadsAlive == 0; })) << "a block thread did not end";
        platform::SetMessageBoxTestHook({});
    }
};

// ---------------------------------------------------------------------------

TEST_F(Runtime, SetAddDataStoresByNumberIgnoresOthersAndTakesNullAndReplacement) {
    int flag_a = 0, flag_b = 1;
    // Each number outside 1 to 22 returns 0 and stores nothing, so the stop slot still holds
    // &host.stop.
    for (int number : {0, 23, -1, 1000}) EXPECT_EQ(SetAddData(number, &flag_a, 0), 0);
    EXPECT_EQ(SetStopGlobal, &host.stop) << "numbers outside 1 to 22 change nothing";
    EXPECT_EQ(AddShowStr, &ShowStr);
    EXPECT_EQ(SetAddData(5, &flag_a, 0), 0);
    EXPECT_EQ(SetAddData(5, &flag_b, 0), 0);
    EXPECT_EQ(SetStopGlobal, &flag_b) << "the second pointer stays";
    EXPECT_EQ(SetAddData(5, nullptr, 0), 0);
    EXPECT_EQ(SetStopGlobal, nullptr);
    // Each number reaches its own service.
    float values[23];
    for (int n : {6, 7, 8, 9, 10, 11, 16}) SetAddData(n, &values[n], 0);
    EXPECT_EQ(vCHSS_, &values[6]);
    EXPECT_EQ(vCHDD_, &values[7]);
    EXPECT_EQ(vSAD_, &values[8]);
    EXPECT_EQ(vDAD_, &values[9]);
    EXPECT_EQ(vSpO2_, &values[10]);
    EXPECT_EQ(vTemp_, &values[11]);
    EXPECT_EQ(vAD_, &values[16]);
    // A captureless lambda converts to a plain function pointer; handing the same one to 18 to 22
    // lets two of the slots be checked against it.
    int (*counter)() = [] { return 1; };
    for (int n = 18; n <= 22; ++n) SetAddData(n, P(counter), 0);
    EXPECT_EQ(TimeCountStart, counter);
    EXPECT_EQ(TimeCountTotalSec, counter);
    EXPECT_EQ(vNULL, -3242319);
}

// The block records its start, then sleeps 10 s; with period 3600 s the runs start at 0 s, at 10 +
// 3600 = 3610 s and at 3610 + 10 + 3600 = 7220 s, which the advance to 7230 s covers.
TEST_F(Runtime, PeriodIsCountedFromTheEndOfOneRunToTheStartOfTheNext) {
    int (*block)() = [] {
        {
            std::lock_guard<std::mutex> lock(times_mutex);
            run_times.push_back(clock_.NowMs());
        }
        FSleep(10);  // a body that takes 10 s
        return 0;
    };
    ASSERT_EQ(ActivateBlock(block, 3600, "час", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    clock_.Advance(7230 * 1000, 1);
    std::lock_guard<std::mutex> lock(times_mutex);
    EXPECT_EQ(run_times, (std::vector<int64_t>{0, 3610 * 1000, 7220 * 1000}));
}

TEST_F(Runtime, PeriodZeroRunsTheBlockAgainAtOnceUntilStopped) {
    // Period 0: the block is run again at once without sleeping, so the clock stays at 0 while
    // runs reaches 50.
    ASSERT_EQ(ActivateBlock([] { return ++runs, 0; }, 0, "быстрый", 0), 0);
    ASSERT_TRUE(WaitUntil([] { return runs >= 50; }));
    SetStop(1);
    ASSERT_TRUE(WaitUntil([] { return Free(0); }));
    EXPECT_EQ(clock_.NowMs(), 0) << "no waiting between runs";
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'быстрый'"}));
}

TEST_F(Runtime, HostStopDuringThePeriodEndsTheBlockAtOnceQuietly) {
    ASSERT_EQ(ActivateBlock([] { return ++runs, 0; }, 3600, "контроль", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    // 5.5 s puts the flag in the middle of a second; the clock still reads 5500 when the block
    // ends, so no further step had to pass.
    clock_.Advance(5500);
    SetStop(1);
    ASSERT_TRUE(WaitUntil([] { return Free(0); })) << "the wait ends on the flag, not on a step of it";
    EXPECT_EQ(clock_.NowMs(), 5500);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'контроль'"}));
    EXPECT_EQ(ThBlocks[0].active, 0) << "cleared after the loop";
    EXPECT_EQ(ThBlocks[0].hStarted, kFreeHandle);
}

TEST_F(Runtime, HostStopDuringADoctorCallEndsTheBlockAfterTheCall) {
    // The hook sets the host's flag during the call; the block's own stop flag ends up 1 and a
    // stop line is shown, unlike a stop during the period.
    host.on_doctor_call = [] { return SetStop(1), 1; };
    ASSERT_EQ(StartBlock([] {
                  CallDoctor("SpO2 низкая", 60);
                  ++after_stop_point;
                  return 0;
              }, 0, "контроль_спо2"), 0);
    ASSERT_TRUE(Stopped(0, 2));
    EXPECT_EQ(after_stop_point, 0) << "the block's code does not go on";
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'контроль_спо2'", "Остановлен блок 'контроль_спо2'"}));
    EXPECT_EQ(ThBlocks[0].stop, 1);
    EXPECT_EQ(Services(), (std::vector<int>{4}));
}

TEST_F(Runtime, StopBlockEndsAPeriodicBlockAndIsRefusedInTheEntryBlock) {
    // The test's thread is no block, so StopBlock finds no record: it returns 0, shows a box and
    // no line.
    EXPECT_EQ(StopBlock(), 0);
    EXPECT_EQ(Boxes(), (Texts{"(20031351)Can't find thread to stop "}));
    EXPECT_TRUE(Lines().empty());

    ASSERT_EQ(StartBlock([] {
                  ++runs;
                  StopBlock();
                  ++after_stop_point;
                  return 0;
              }, 0, "выход"), 0);
    ASSERT_TRUE(Stopped(0, 2));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after_stop_point, 0);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'выход'", "Остановлен блок 'выход'"}));
    // Still one box: the StopBlock inside the block shows none.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Runtime, TotalStopFromTheEntryBlockSetsTheFlagAndShowsItsLine) {
    // From the entry block the flag is written through the handed-over pointer and one line is
    // shown.
    EXPECT_EQ(TotalStop(), 0);
    EXPECT_EQ(host.stop, 1);
    EXPECT_EQ(Lines(), (Texts{"Завершение работы всех блоков"}));
}

TEST_F(Runtime, TotalStopFromAPeriodicBlockStopsItFirstAndThenTheOthers) {
    // The waiting block takes record 0 and the stopping block record 1, hence Stopped(1, 3): two
    // activation lines and the stop line.
    ASSERT_EQ(ActivateBlock([] { return ++other_runs, 0; }, 3600, "ждущий", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    ASSERT_EQ(StartBlock([] {
                  TotalStop();
                  ++after_stop_point;
                  return 0;
              }, 0, "стоп"), 0);
    ASSERT_TRUE(Stopped(1, 3));
    EXPECT_EQ(host.stop, 1);
    EXPECT_EQ(after_stop_point, 0);
    // The waiting block is still inside its hour-long period and needs one more second of clock to
    // see the flag.
    ASSERT_TRUE(PassTheSecondOfTheWaitingBlock(0));
    ASSERT_TRUE(WaitUntil([] { return Free(0); }));
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'ждущий'", "Активирован блок 'стоп'",
                              "Остановлен блок 'стоп'"}));
}

TEST_F(Runtime, WaitThreadsEndWithoutBlocksShowsItsLineAfterOneStep) {
    // With no block taken, WaitThreadsEnd still sleeps one 100 ms step before it shows its line
    // and returns, so the clock reads 100.
    std::thread entry([] { WaitThreadsEnd(); });
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    EXPECT_TRUE(Lines().empty());
    clock_.Advance(100, 0);
    entry.join();
    EXPECT_EQ(clock_.NowMs(), 100);
    EXPECT_EQ(Lines(), (Texts{"Все блоки завершили работу"}));
}

TEST_F(Runtime, WaitThreadsEndWaitsForATakenRecordWhoseThreadHasNotStarted) {
    // A record as the activation leaves it before the thread starts.
    ThBlocks[0].Clear();
    // A record that is active with a handle other than kFreeHandle is waited for even though no
    // thread runs it.
    ThBlocks[0].active = 1;
    ThBlocks[0].hThread = 77;
    NThBlock = 1;
    std::atomic<bool> returned{false};
    std::thread entry([&] { WaitThreadsEnd(), returned = true; });
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    clock_.Advance(5000, 1);
    EXPECT_FALSE(returned);
    ThBlocks[0].Clear();
    while (!returned) clock_.Advance(100, 0);
    entry.join();
    EXPECT_EQ(Lines(), (Texts{"Все блоки завершили работу"}));
}

TEST_F(Runtime, WaitThreadsEndRightAfterAnActivationWaitsForTheBlock) {
    // The last argument 30 makes the first run wait 30 s; the block and WaitThreadsEnd are the two
    // sleepers awaited below.
    ASSERT_EQ(ActivateBlock([] { return ++runs, StopBlock(), 0; }, 0, "поздний", 30), 0);
    std::atomic<bool> returned{false};
    std::thread entry([&] { WaitThreadsEnd(), returned = true; });
    ASSERT_TRUE(clock_.WaitForSleepers(2));
    clock_.Advance(29 * 1000, 2);
    EXPECT_FALSE(returned);
    EXPECT_EQ(runs, 0) << "the first run waits 30 s";
    while (!returned) clock_.Advance(100, 0);
    entry.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'поздний'", "Остановлен блок 'поздний'",
                              "Все блоки завершили работу"}));
}

TEST_F(Runtime, FirstWaitEndsOnTheStopFlagBeforeAnyRun) {
    ASSERT_EQ(ActivateBlock([] { return ++runs, 0; }, 0, "отложенный", 3600), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    SetStop(1);
    // The first wait checks the flag once a second, so one second of clock ends it with the block
    // never run.
    clock_.Advance(1000, 0);
    ASSERT_TRUE(WaitUntil([] { return Free(0); }));
    EXPECT_EQ(runs, 0);
}

TEST_F(Runtime, HundredRecordsInUseRefuseEveryLaterActivation) {
    // NThBlockMax activations of period 3600 each run once and then sleep, hence the wait for
    // NThBlockMax sleepers.
    for (int i = 0; i < NThBlockMax; ++i) ASSERT_EQ(ActivateBlock([] { return ++runs, 0; }, 3600, "б", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(NThBlockMax, 20000));
    EXPECT_EQ(ActivateBlock([] { return ++other_runs, 0; }, 0, "лишний", 0), -1);
    EXPECT_EQ(Boxes(), (Texts{"(20031308) NThBlock>=NThBlockMax"}));
    SetStop(1);
    clock_.Advance(1000, 0);
    ASSERT_TRUE(WaitUntil([] { return NoneRunning(); }));
    SetStop(0);
    // The refusal is decided by NThBlock having reached NThBlockMax; freeing every record does not
    // lower NThBlock, so activation is still refused.
    EXPECT_EQ(ActivateBlock([] { return ++other_runs, 0; }, 0, "лишний", 0), -1) << "refused for good";
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(NThBlock, NThBlockMax);
    EXPECT_EQ(runs, NThBlockMax);
    EXPECT_EQ(other_runs, 0);
}

TEST_F(Runtime, FreedRecordsAreTakenAgainAndTheSameBlockRunsTwiceSideBySide) {
    int (*block)() = [] { return ++runs, 0; };
    // One function activated twice gets two records and two threads, both run once before
    // sleeping.
    ASSERT_EQ(ActivateBlock(block, 3600, "а", 0), 0);
    ASSERT_EQ(ActivateBlock(block, 3600, "а", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(2));
    EXPECT_EQ(runs, 2);
    EXPECT_NE(ThBlocks[0].ThreadId, ThBlocks[1].ThreadId);
    SetStop(1);
    clock_.Advance(1000, 0);
    ASSERT_TRUE(WaitUntil([] { return NoneRunning(); }));
    SetStop(0);
    // Record 0 is free again and is taken, so NThBlock stays 2 and record 0 carries the new name.
    ASSERT_EQ(ActivateBlock(block, 3600, "б", 0), 0);
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    EXPECT_EQ(NThBlock, 2) << "the first free record is taken again";
    EXPECT_EQ(ThBlocks[0].name, "б");
}

TEST_F(Runtime, BlockAskedToStopThatActivatesAnotherEndsThereAndTheOtherNeverStarts) {
    ASSERT_EQ(StartBlock([] {
                  // Setting the block's own flag makes its next run-time call a stop point:
                  // ActivateBlock takes record 1 but its block never runs, and the first block's
                  // code does not go on.
                  ThBlocks[0].stop = 1;  // this block's own stop flag
                  ActivateBlock([] { return ++other_runs, 0; }, 0, "второй", 0);
                  ++after_stop_point;
                  return 0;
              }, 0, "первый"), 0);
    ASSERT_TRUE(Stopped(0, 2));
    EXPECT_TRUE(WaitUntil([] { return Free(1); })) << "the new block's record is freed";
    EXPECT_EQ(NThBlock, 2);
    EXPECT_EQ(after_stop_point, 0);
    EXPECT_EQ(other_runs, 0);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'первый'", "Остановлен блок 'первый'"}));
    // A block's own stop does not touch the host's flag.
    EXPECT_EQ(host.stop, 0);
}

TEST_F(Runtime, OutputInABlockAskedToStopShowsTheStopLineInstead) {
    ASSERT_EQ(StartBlock([] {
                  ThBlocks[0].stop = 1;
                  Output("текст");
                  ++after_stop_point;
                  return 0;
              }, 0, "вывод"), 0);
    ASSERT_TRUE(Stopped(0, 2));
    EXPECT_EQ(after_stop_point, 0);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'вывод'", "Остановлен блок 'вывод'"}));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under sanitizers the address-space limit would not make thread creation fail, so the test skips.
constexpr bool kSanitized = true;  // shadow memory makes an address-space limit meaningless
#else
constexpr bool kSanitized = false;
#endif

TEST_F(Runtime, BlockThreadThatCannotBeCreatedFreesItsRecordAndFails) {
    if (kSanitized) GTEST_SKIP() << "needs a plain build";
    // Threads of earlier tests left their stacks in the C library's cache,
    // where a new thread would find one: these hold them while the limit is on.
    std::atomic<bool> let_go{false};
    std::vector<std::thread> holders;
    for (int i = 0; i < 16; ++i)
        holders.emplace_back([&] {
            while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    int result = 0;
    {
        // Too little address space left for a new thread's stack.
        platform::test::AddressSpaceLimit limit(1 << 20);
        ASSERT_TRUE(limit.Ok());
        result = ActivateBlock([] { return ++runs, 0; }, 0, "без_потока", 0);
    }
    let_go = true;
    for (std::thread& holder : holders) holder.join();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Free(0));
    EXPECT_EQ(BlockThreadsAlive, 0);
    EXPECT_TRUE(Lines().empty()) << "no activation line for a block that never started";
    // The record freed by the failed creation is taken again, so NThBlock stays 1.
    ASSERT_EQ(ActivateBlock([] { return ++runs, 0; }, 3600, "с_потоком", 0), 0);
    EXPECT_EQ(NThBlock, 1) << "the freed record is taken again";
}

TEST_F(Runtime, TableLockTimeoutsAreReportedAndTheOperationSkipped) {
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        ThBlockMutex.lock();
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ThBlockMutex.unlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    // Each of the three calls fails to take the table lock held by the holder thread, shows a box
    // and does nothing: no record is taken and no block runs.
    EXPECT_EQ(ActivateBlock([] { return ++runs, 0; }, 0, "а", 0), -1);
    EXPECT_EQ(StopBlock(), 0);
    CheckBlockStop();
    release = true;
    holder.join();
    EXPECT_EQ(Boxes(), (Texts{"(183334)Can't lock  [table locked]", "(183335)Can't lock  [table locked]",
                              "(183336)Can't lock  [table locked]"})) << "held by the other thread";
    EXPECT_EQ(NThBlock, 0);
    EXPECT_EQ(runs, 0);
}

// ---------------------------------------------------------------------------

TEST_F(Runtime, VyborPassesAllElevenPairsWithEmptyLabelsAndVNullForTheMissing) {
    // vybor always passes 11 pairs: labels it was not given go as "" and values as -3242319, the
    // value of vNULL checked above.
    EXPECT_EQ(vybor("Выбор", "а", 1), vNULL) << "the fake answers v2";
    EXPECT_EQ(vybor("Три", "а", 1, "б", 2, "в", 3), 2);
    std::lock_guard<std::mutex> lock(host.mutex);
    ASSERT_EQ(host.calls.size(), 2u);
    Texts labels(12, "");
    labels[0] = "Выбор";
    labels[1] = "а";
    EXPECT_EQ(host.calls[0], labels);
    std::vector<double> values(11, -3242319.0);
    values[0] = 1;
    EXPECT_EQ(host.numbers[0], values);
    labels = Texts(12, "");
    labels[0] = "Три", labels[1] = "а", labels[2] = "б", labels[3] = "в";
    EXPECT_EQ(host.calls[1], labels);
    values = std::vector<double>(11, -3242319.0);
    values[0] = 1, values[1] = 2, values[2] = 3;
    EXPECT_EQ(host.numbers[1], values);
}

TEST_F(Runtime, VvodAndMuljltivyborHandOverTheirArguments) {
    EXPECT_EQ(vvod("Вес", 10, 200), 42.5);
    double a = 1, b = 2;
    EXPECT_EQ(muljltivybor("М", "а", &a, "б", &b), 0) << "no multiple-choice service";
    // Static because a lambda converted to a function pointer cannot capture.
    static double* seen[11];
    FMultiSelect = [](const char*, const char*, double* v1, const char*, double* v2, const char*,
                      double* v3, const char*, double* v4, const char*, double* v5, const char*,
                      double* v6, const char*, double* v7, const char*, double* v8, const char*,
                      double* v9, const char*, double* v10, const char*, double* v11) -> double {
        double* all[11] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11};
        std::copy(all, all + 11, seen);
        *v2 = 5;
        return 3;
    };
    EXPECT_EQ(muljltivybor("М", "а", &a, "б", &b), 3);
    // Reset so no later test finds a multiple-choice service.
    FMultiSelect = nullptr;
    EXPECT_EQ(seen[0], &a);
    EXPECT_EQ(seen[1], &b);
    EXPECT_EQ(seen[2], nullptr);
    EXPECT_EQ(b, 5);
    std::lock_guard<std::mutex> lock(host.mutex);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], (Texts{"Вес"}));
    EXPECT_EQ(host.numbers[0], (std::vector<double>{10, 200}));
}

TEST_F(Runtime, SetIntervalSpO2FlagsTheValueAndWaitsForItOrForTheStopFlag) {
    // A negative value means no value yet; the loop below shows that 0 already ends the wait.
    SetVital(10, -1);
    for (bool by_stop : {false, true}) {
        std::atomic<int> result{99};
        std::thread block([&] { result = SetInterval(SPO2, 30); });
        ASSERT_TRUE(clock_.WaitForSleepers(1));
        EXPECT_EQ(Need(4), 1);
        // 10 s of the 30 s interval pass and SetInterval still waits, since it waits for the
        // value, not for the interval.
        clock_.Advance(10000, 1);
        EXPECT_EQ(result, 99) << "still waiting";
        if (by_stop) {
            const int64_t stop_at = clock_.NowMs();
            SetStop(1);
            EXPECT_TRUE(WaitUntil([&] { return result != 99; }, 2000)) << "the stop ends the wait at once";
            EXPECT_EQ(clock_.NowMs(), stop_at);
        } else {
            SetVital(10, 0);
        }
        // 200 ms of clock lets the wait see the written value; in the stop case the wait has
        // already ended without it.
        clock_.Advance(200, 0);
        block.join();
        EXPECT_EQ(result, 0);
        SetVital(10, -1);
    }
}

TEST_F(Runtime, SetIntervalForAdWaitsForTheSystolicValueOnly) {
    SetVital(8, -1);
    SetVital(9, -1);
    std::atomic<bool> returned{false};
    std::thread block([&] { SetInterval(AD, 10), returned = true; });
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    // The diastolic value alone does not end the wait; only the systolic one, number 8, does.
    SetVital(9, 80);
    clock_.Advance(1000, 1);
    EXPECT_FALSE(returned);
    SetVital(8, 120);
    clock_.Advance(200, 0);
    block.join();
    EXPECT_EQ(Need(3), 1);
}

TEST_F(Runtime, SetIntervalForDiuresisFlagsItAndReturnsAtOnce) {
    // Diuresis is flagged in need[5] and not waited for, so the call returns -1 at once; kind 0
    // returns -1 and flags nothing.
    EXPECT_EQ(SetInterval(DIUREZ, 10), -1);
    EXPECT_EQ(Need(5), 1);
    EXPECT_EQ(SetInterval(static_cast<INT_TYPE>(0), 10), -1);
    EXPECT_EQ(Need(0), 0) << "only kinds 1 to 6 are flagged";
}

TEST_F(Runtime, DoctorCallAndWaitCarryTheBlocksNameInTheirHeaders) {
    EXPECT_EQ(CallDoctor("текст", 60), 7);
    // Called from the test's thread, SleepBeforeOK refuses at once and records no call, hence
    // three calls below, not four.
    EXPECT_EQ(SleepBeforeOK("текст", 5), -1) << "the entry block does not wait for the doctor";
    ASSERT_EQ(ActivateBlock([] {
                  CallDoctor("низкая SpO2", 60);
                  SleepBeforeOK(nullptr, 5);
                  StopBlock();
                  return 0;
              }, 0, "контроль_спо2", 0), 0);
    ASSERT_TRUE(WaitUntil([] { return Free(0); }));
    std::lock_guard<std::mutex> lock(host.mutex);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], (Texts{"текст", "Вызов врача!!!"}));
    EXPECT_EQ(host.calls[1], (Texts{"низкая SpO2", "Вызов врача из блока 'контроль_спо2'!!!"}));
    EXPECT_EQ(host.calls[2], (Texts{"(null)", "Ожидание врача из блока 'контроль_спо2'!!!"}));
    EXPECT_EQ(host.numbers[0], (std::vector<double>{60}));
    EXPECT_EQ(host.numbers[2], (std::vector<double>{5}));
}

TEST_F(Runtime, WithoutTheDoctorServiceCallsReturnMinusOneWithoutAStopPoint) {
    SetAddData(4, nullptr, 0);
    ASSERT_EQ(StartBlock([] {
                  ThBlocks[0].stop = 1;
                  // With the doctor service absent, both calls return -1 and are no stop points
                  // even though the block's own flag is set; the Output after them is.
                  if (CallDoctor("т", 1) == -1 && SleepBeforeOK("т", 1) == -1) ++after_stop_point;
                  Output("дальше");
                  return 0;
              }, 0, "без_врача"), 0);
    ASSERT_TRUE(Stopped(0, 2));
    EXPECT_EQ(after_stop_point, 1);
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'без_врача'", "Остановлен блок 'без_врача'"}));
}

TEST_F(Runtime, WithoutTheShowServiceOutputStillStopsABlockAskedToStop) {
    SetAddData(1, nullptr, 0);
    ASSERT_EQ(ActivateBlock([] {
                  ThBlocks[0].stop = 1;
                  Output("текст");
                  ++after_stop_point;
                  return 0;
              }, 0, "немой", 0), 0);
    // With the show service absent even the activation line is missing, so the thread count, not a
    // line count, marks the end.
    ASSERT_TRUE(WaitUntil([] { return Free(0) && BlockThreadsAlive == 0; }));
    EXPECT_EQ(after_stop_point, 0);
    EXPECT_TRUE(Lines().empty());
}

// CHK_TOTAL_STOP returns 0 from the enclosing function while the host's flag is set, so 1 means
// the macro let it through.
int UsesTotalStopMacro() {
    CHK_TOTAL_STOP
    return 1;
}

TEST_F(Runtime, AbsentServicesAreHandledByTheirReaders) {
    // Every slot, including the stop flag, vitals and need flags, is emptied.
    for (int n = 1; n <= 22; ++n) SetAddData(n, nullptr, 0);
    EXPECT_EQ(Output("никому"), 0);
    EXPECT_EQ(vvod("т", 1, 2), 0);
    EXPECT_EQ(vybor("т", "а", 1), 0);
    EXPECT_EQ(CallDoctor("т"), -1);
    EXPECT_EQ(SetInjectionQuick("т", 1, 2, "нитро", 0.5, cVV, UnitMG), -1);
    EXPECT_EQ(SetInjection("т", 0, 1, 2, "нитро", 2, UnitMl), -1);
    EXPECT_EQ(SetInjectionVelocity(1, 2, "нитро", 2, UnitMG), -1);
    EXPECT_EQ(SetInjectionStop(1), -1);
    for (INT_TYPE type : {CHSS, CHDD, AD, SPO2, TEMP}) EXPECT_EQ(SetInterval(type, 1), -1) << type;
    EXPECT_EQ(TotalStop(), 0) << "no stop flag to write";
    EXPECT_EQ(UsesTotalStopMacro(), 1);
    EXPECT_TRUE(Services().empty());
    // Nothing is shown: the infusion calls' red lines would go through the show service, which is
    // absent too.
    EXPECT_TRUE(Lines().empty());

    // Without the flags SetInterval still waits; without the stop flag it
    // waits for the value alone.
    SetAddData(10, &host.vitals[10], 0);
    SetVital(10, -1);
    std::atomic<bool> returned{false};
    std::thread block([&] { SetInterval(SPO2, 1), returned = true; });
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    // The flag was not handed over, so the wait goes on until the SpO2 value arrives.
    SetStop(1);  // not handed over: nobody sees it
    clock_.Advance(1000, 1);
    EXPECT_FALSE(returned);
    SetVital(10, 95);
    clock_.Advance(200, 0);
    block.join();
    // The need flags were not handed over, so need[4] stays 0.
    EXPECT_EQ(Need(4), 0);
}

// A host that supplies no infusion service still has every order told: the
// call returns -1 and the staff see a red line with the order's own text,
// else its drug, dose and pump, saying that the program did not carry it
// out.
TEST_F(Runtime, InfusionOrdersWithoutTheirServiceAreToldAsRedLines) {
    for (int n : {13, 14, 15, 17}) SetAddData(n, nullptr, 0);
    const std::string red = "\x01Программа не выполнила назначение, инфузоматами она не управляет: ";
    const struct {
        std::function<int()> call;
        const char* order;
    } cases[] = {
        {[] { return SetInjectionQuick("Введите морфин 5 мг в/в", 1, 1, "морфин", 5, cVV, UnitMG); },
         "Введите морфин 5 мг в/в"},
        {[] { return SetInjectionQuick("", 3, 0, "фуросемид", 0.5, cVM, UnitMl); }, "фуросемид 0.5 мл в/м, инфузомат №3"},
        {[] { return SetInjection("Начните нитроглицерин", 1, 2, 5, "нитро", 2, UnitMG); }, "Начните нитроглицерин"},
        {[] { return SetInjection("", 0, 2, 5, "нитро", 2, UnitMG, 3600, 1, UnitMl, 1800); },
         "нитро, скорость 2 (мг) в течение 3600 сек, затем 1 (мл) в течение 1800 сек, инфузомат №2"},
        {[] { return SetInjectionVelocity(1, 5, "нитро", 2.5, UnitMl); }, "изменить скорость: нитро, 2.5 (мл), инфузомат №1"},
        {[] { return SetInjectionStop(2); }, "закончить введение, инфузомат №2"},
    };
    // Lines are cleared for each case so each call's single red line is compared on its own: the
    // order's own text when given, otherwise a text built from drug, dose, unit, route or steps,
    // and pump.
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(host.mutex);
            host.lines.clear();
        }
        EXPECT_EQ(c.call(), -1) << c.order;
        EXPECT_EQ(Lines(), Texts{red + c.order});
    }
    EXPECT_TRUE(Services().empty());
}

// An index of generated code is its whole part when it lies inside the
// array; outside it, ArrayIndex throws, naming the array and the line.
TEST_F(Runtime, ArrayIndexTakesTheWholePartInsideTheArrayAndThrowsOutside) {
    const struct {
        double index;
        int place;  // -1: thrown
    } cases[] = {{0, 0}, {2.9, 2}, {-0.5, 0}, {3, -1}, {-1, -1}, {1e300, -1}, {std::nan(""), -1}};
    for (const auto& c : cases) {
        if (c.place >= 0) {
            EXPECT_EQ(ArrayIndex(c.index, 3, "ряд", "Строка #2: <а>"), c.place) << c.index;
        } else {
            EXPECT_THROW(ArrayIndex(c.index, 3, "ряд", "Строка #2: <а>"), std::out_of_range) << c.index;
        }
    }
    try {
        ArrayIndex(3, 3, "ряд", "Строка #2: <ряд [ 3 ] = 1>");
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "индекс 3 вне массива <ряд> из 3 элементов (Строка #2: <ряд [ 3 ] = 1>)");
    }
}

TEST_F(Runtime, StopMacroReturnsOnlyWhileTheHostAsksToStop) {
    EXPECT_EQ(UsesTotalStopMacro(), 1);
    SetStop(1);
    EXPECT_EQ(UsesTotalStopMacro(), 0);
}

TEST_F(Runtime, InfusionCallsPassTheirArgumentsAndOnlyDoseAndStopPassTheResult) {
    // SetInjectionQuick and SetInjectionStop pass on the service's 5 and 3; SetInjection and
    // SetInjectionVelocity return 0 although the fake answers 9.
    EXPECT_EQ(SetInjectionQuick("Введите", 1, 5, "нитро", 500, cVV, UnitMG), 5);
    EXPECT_EQ(SetInjection("т", 1, 2, 3, "добутамин", 5, UnitMG, 3600, 1, UnitMl, 1800), 0);
    EXPECT_EQ(SetInjectionVelocity(1, 5, "нитро", 2, UnitMl), 0);
    EXPECT_EQ(SetInjectionStop(4), 3);
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.services, (std::vector<int>{13, 14, 15, 17}));
    EXPECT_EQ(host.calls[0], (Texts{"Введите", "нитро"}));
    EXPECT_EQ(host.numbers[0], (std::vector<double>{1, 5, 500, cVV, UnitMG}));
    // The unused steps of SetInjection go as value 0, unit UnitMG and time 0 each.
    EXPECT_EQ(host.numbers[1], (std::vector<double>{1, 2, 3, 5, UnitMG, 3600, 1, UnitMl, 1800, 0,
                                                    UnitMG, 0, 0, UnitMG, 0, 0, UnitMG, 0}));
    EXPECT_EQ(host.numbers[2], (std::vector<double>{1, 5, 2, UnitMl}));
    EXPECT_EQ(host.numbers[3], (std::vector<double>{4}));
}

// FSleep sleeps its whole time unless the host asks every block to stop: a
// block asleep for hours ends as the flag is set, in the middle of a second
// as well, with no time passing on the clock; a flag set before the call
// ends it at once. The largest interval sleeps (its milliseconds do not
// overflow).
TEST_F(Runtime, FSleepSleepsItsTimeButEndsAtTheHostsStop) {
    struct Case {
        int seconds;
        int64_t stop_at_ms;   // -1: no stop
        int64_t returns_at_ms;
    };
    // A stop_at of 0 sets the flag before the call, so it returns at 0 ms; 7300 puts the stop
    // inside a second and it still returns at 7300.
    const Case cases[] = {
        {5, -1, 5000},
        {3600, 0, 0},
        {3600, 7000, 7000},
        {3600, 7300, 7300},
        {INT_MAX, 10000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(clock_.Reset());
        SetStop(c.stop_at_ms == 0 ? 1 : 0);
        std::atomic<int64_t> returned_at{-1};
        std::thread sleeper([&] { FSleep(c.seconds), returned_at = clock_.NowMs(); });
        if (c.returns_at_ms > 0) {
            ASSERT_TRUE(clock_.WaitForSleepers(1));
            if (c.stop_at_ms > 0) {
                clock_.Advance(c.stop_at_ms, 1);
                EXPECT_EQ(returned_at, -1) << "the sleep goes on until the stop";
                SetStop(1);
            } else {
                // One millisecond short of the end the sleeper still sleeps; the last millisecond
                // wakes it.
                clock_.Advance(c.returns_at_ms - 1, 1);
                EXPECT_EQ(returned_at, -1);
                clock_.Advance(1, 0);
            }
        }
        EXPECT_TRUE(WaitUntil([&] { return returned_at != -1; }, 2000));
        // Lets a sleeper that missed its stop go, so join does not hang; the product is taken in
        // 64 bits since INT_MAX seconds in milliseconds overflow int.
        if (returned_at == -1) clock_.Advance(int64_t(c.seconds) * 1000, 0);  // lets a sleeper go
        sleeper.join();
        EXPECT_EQ(returned_at, c.returns_at_ms);
    }
    ASSERT_TRUE(clock_.Reset());
    SetStop(0);
    // Zero and negative times return 0 without sleeping.
    EXPECT_EQ(FSleep(0), 0);
    EXPECT_EQ(FSleep(-5), 0);
    EXPECT_EQ(clock_.NowMs(), 0) << "nothing to sleep";
    EXPECT_EQ(SetDiurez(10), 0);
}

// A virtual clock that moves on by 300 ms just after a reading of
// `move_at_ms`: the reader then goes to sleep on a time already past, as a
// thread does that the scheduler holds between the two while a test jumps
// the clock.
class ClockMovingUnderItsReader : public platform::VirtualClock {
public:
    std::atomic<int64_t> move_at_ms{-1};
    int64_t NowMs() override {
        const int64_t now = VirtualClock::NowMs();
        int64_t expected = now;
        // compare_exchange makes the 300 ms jump happen once, on the first reading equal to
        // move_at_ms, and disarms it to -1.
        if (move_at_ms.compare_exchange_strong(expected, -1)) Advance(300, 0, 0);
        return now;
    }
    // Reads the time without arming the jump, for the checks and the recording block.
    int64_t TrueNowMs() { return VirtualClock::NowMs(); }
};
ClockMovingUnderItsReader& moving_clock = *new ClockMovingUnderItsReader;

// A sleep in one-second steps ends at its end, not a step's length later,
// however far the clock moved between a step's reading of it and its going
// to sleep: FSleep(2) returns at 2 s, and a block of period 2 runs again at
// 2 s.
TEST_F(Runtime, SleepsInStepsEndOnTimeWhenTheClockMovesUnderTheSleeper) {
    int (*recording_block)() = [] {
        std::lock_guard<std::mutex> lock(times_mutex);
        run_times.push_back(moving_clock.TrueNowMs());
        return 0;
    };
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "block period" : "FSleep");
        ASSERT_TRUE(moving_clock.Reset());
        {
            std::lock_guard<std::mutex> lock(times_mutex);
            run_times.clear();
        }
        SetStop(0);
        BrevixClock().Set(&moving_clock);
        std::thread sleeper;
        if (block) {
            ASSERT_EQ(ActivateBlock(recording_block, 2, "шаг", 0), 0);
        } else {
            // The sleeper records its end through the same function the block version runs, so one
            // check covers both.
            sleeper = std::thread([&] { FSleep(2), recording_block(); });
        }
        ASSERT_TRUE(moving_clock.WaitForSleepers(1));
        moving_clock.move_at_ms = 1000;
        // The wake at 1000 ms reads 1000 and moves the clock to 1300; the remaining 700 ms reach
        // 2000 ms, where the sleep must end rather than at 2300 or 3000.
        moving_clock.Advance(1000, 1);  // the first step ends; its reading moves the clock on
        EXPECT_EQ(moving_clock.TrueNowMs(), 1300);
        moving_clock.Advance(700, 0);
        // The block runs at 0 s and again at 2 s, so its second run is the one checked; FSleep
        // gives one record.
        const size_t expected = block ? 2 : 1;
        auto ran = [&] {
            std::lock_guard<std::mutex> lock(times_mutex);
            return run_times.size() >= expected;
        };
        EXPECT_TRUE(WaitUntil(ran, 2000)) << "the sleep runs past its end";
        SetStop(1);
        for (int i = 0; i < 10 && !WaitUntil([&] { return ran() && NoneRunning(); }, 10); ++i)
            moving_clock.Advance(1000, 0);
        if (sleeper.joinable()) sleeper.join();
        // Put back before TearDown, which passes time on clock_.
        BrevixClock().Set(&clock_);
        std::lock_guard<std::mutex> lock(times_mutex);
        ASSERT_GE(run_times.size(), expected);
        EXPECT_EQ(run_times[expected - 1], 2000);
    }
}

TEST_F(Runtime, ToStringFormatsInTheCLocaleWhateverTheProgramsLocale) {
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "ru_RU.utf8"))
        GTEST_SKIP() << "no Russian locale on this machine";
    char comma[16];
    std::snprintf(comma, sizeof comma, "%g", 0.5);
    // Shows the locale is in effect: printf writes a decimal comma.
    EXPECT_STREQ(comma, "0,5") << "the locale writes a decimal comma";
    EXPECT_STREQ(ToString(0.5), "0.5");
    EXPECT_STREQ(ToString(60), "60");
    // Six significant digits, the form of %g.
    EXPECT_STREQ(ToString(1.0 / 3), "0.333333");
    // Set back to C so later tests format as before.
    std::setlocale(LC_ALL, "C");
}

// An exception out of a block's code ends the run as a stop does: one red
// line for the staff, the stop flag set so the other blocks end at their
// next stop point, the record free again; the process goes on.
TEST_F(Runtime, AnExceptionInABlockEndsTheRunWithOneRedLine) {
    struct Case {
        int (*block)();
        const char* line;
    };
    const Case cases[] = {
        {[]() -> int { throw std::bad_alloc(); }, "\x01" "Алгоритм остановлен из-за ошибки в блоке 'сбой': std::bad_alloc"},
        {[]() -> int { throw 42; }, "\x01" "Алгоритм остановлен из-за ошибки в блоке 'сбой': исключение неизвестного типа"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        {
            std::lock_guard<std::mutex> lock(host.mutex);
            host.lines.clear();
        }
        SetStop(0);
        other_runs = 0;
        // The waiting block takes record 0 and the failing block record 1.
        ASSERT_EQ(ActivateBlock([] { return ++other_runs, 0; }, 3600, "ждущий", 0), 0);
        ASSERT_TRUE(WaitUntil([] { return other_runs == 1; }));
        // Asleep before the failing block starts, so that the second that
        // starts that block finds both asleep.
        ASSERT_TRUE(clock_.WaitForSleepers(1));
        ASSERT_EQ(StartBlock(c.block, 0, "сбой"), 0);
        // The third line is the red line, shown once the exception ends the failing run; the
        // host's flag is set with it.
        ASSERT_TRUE(WaitUntil([] { return Lines().size() >= 3; }));
        EXPECT_EQ(std::atomic_ref<int>(host.stop).load(), 1);
        ASSERT_TRUE(WaitUntil([] { return Free(1); }));
        // The waiting block sees the flag within its next second.
        ASSERT_TRUE(PassTheSecondOfTheWaitingBlock(0));
        ASSERT_TRUE(WaitUntil([] { return Free(0) && BlockThreadsAlive == 0; }));
        EXPECT_EQ(Lines(), (Texts{"Активирован блок 'ждущий'", "Активирован блок 'сбой'", c.line}));
    }
}

}  // namespace
