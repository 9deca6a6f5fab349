// The shipped ventilation protocol, as the build made it into libNuvor.so,
// run in the test host on a virtual clock with the staff's answers
// scripted by question.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "protocol-library/testing/test_host.h"

namespace {

using Texts = std::vector<std::string>;

const int kHour = 3600;
const char kCriticalPplat[] =
    " достигло критического значения, ППЛАТО не удалось нормализовать. Завершение работы алгоритма";
const char kCriticalPh[] =
    " достигло критического значения, pH не удалось нормализовать. Завершение работы алгоритма";
const char kPaO2[] = "Введите PaO2, мм рт.ст.";

std::string FromBlock(const std::string& block) { return "Вызов врача из блока '" + block + "'!!!"; }

class ShippedProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.Load(KAVREL_BINARY_DIR "/bin/libNuvor.so")) << host_.LoadError();
        host_.UseClock(&clock_);
        host_.SetAnswer([this](const nuvor::HostCall& call) { return AnswerFor(call); });
        // A male patient of 170 cm (ideal body weight 65), PaO2 80 with
        // FiO2 0.5 (ratio 160), SpO2 95, plateau pressure 27, pH 7.4, breathing
        // adequate: no block prescribes anything until a test says otherwise.
        Answer("Введите массу пациента", {70});
        Answer("Введите рост пациента", {170});
        Answer("Пол", {0});
        Answer(kPaO2, {80});
        Answer("Введите FiO2", {0.5});
        Answer("Введите ППЛАТО", {27});
        Answer("Дыхание неадекватно?", {2});
        Answer("Введите ПИАШ", {7.4});
    }

    void TearDown() override {
        if (started_ && !Ended(0)) EXPECT_TRUE(StopProtocol());
    }

    // The answers to a question, one per asking; the last one repeats.
    void Answer(const std::string& question, std::vector<double> values) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[question] = {std::move(values), 0};
    }

    double AnswerFor(const nuvor::HostCall& call) {
        if (call.service == 4) return 1;  // the doctor confirms
        if (call.service != 2 && call.service != 3) return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = answers_.find(call.texts[0]);
        if (found == answers_.end()) {
            ADD_FAILURE() << "unexpected question: " << call.texts[0];
            return 0;
        }
        Script& script = found->second;
        const double value = script.values[std::min(script.next, script.values.size() - 1)];
        ++script.next;
        return value;
    }

    // Runs the protocol until its three blocks have had their first run
    // and wait for their periods.
    void Start(float spo2 = 95, bool blocks_wait = true) {
        first_call_ = host_.Calls().size();
        host_.HandOver();
        host_.SetVital(10, spo2);
        host_.StartEntry();
        started_ = true;
        ASSERT_TRUE(WaitFor([&] { return Lines().size() >= 3; })) << "the blocks are not activated";
        if (blocks_wait) ASSERT_TRUE(clock_.WaitForSleepers(4)) << "the blocks do not wait for their periods";
    }

    // Moves the virtual clock on by whole seconds, letting every block run
    // whatever falls due.
    void Advance(int seconds) { clock_.Advance(static_cast<int64_t>(seconds) * 1000); }
    // Moves it on without waiting at each wake-up for the woken threads to
    // sleep again (so an hour takes milliseconds, not seconds): for a block
    // that sleeps in one piece until then; the test then waits in real time
    // for what that block does.
    void Jump(int seconds) { clock_.Advance(static_cast<int64_t>(seconds) * 1000, 0); }

    // One more run of a periodic block, made at once on a thread of the
    // test instead of waiting the block's period on the clock (the periods
    // are hours long; the runs used here do not sleep). Such a run has no
    // record in the block table, so its doctor calls carry the entry block's
    // header. The texts of its doctor calls, in order.
    Texts RunAgain(const char* block_function) {
        auto block = reinterpret_cast<int (*)()>(host_.Symbol(block_function));
        if (!block) {
            ADD_FAILURE() << block_function << " is not exported";
            return {};
        }
        const size_t before = host_.Calls().size();
        std::atomic<bool> done{false};
        std::thread run([&] {
            block();
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done.load(); })) << block_function << " does not return";
        if (!done) StopProtocol();  // wakes a run that sleeps, so that it ends
        run.join();
        Texts texts;
        const std::vector<nuvor::HostCall> calls = host_.Calls();
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i].service == 4 && calls[i].texts[1] == "Вызов врача!!!") texts.push_back(calls[i].texts[0]);
        return texts;
    }

    // Block threads of the library still alive.
    int BlockThreadsAlive() const {
        const auto alive = reinterpret_cast<int (*)()>(host_.Symbol("BrevixBlockThreadsAlive"));
        return alive ? alive() : -1;
    }
    // The entry block has returned and every block thread has ended (a run
    // that stops itself may end the entry block before its blocks), waiting
    // up to `timeout_ms` of real time for both.
    bool Ended(int timeout_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        if (!host_.WaitEntry(timeout_ms)) return false;
        while (BlockThreadsAlive() != 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The staff's stop command; true when everything has ended. A block
    // that sleeps (at most two hours) sees the stop when it wakes.
    bool StopProtocol() {
        host_.SetStop(1);
        for (int i = 0; i < 20 && !Ended(10); ++i) clock_.Advance(1000, 0);
        if (!Ended(0)) clock_.Advance(2 * kHour * 1000, 0);
        // The entry block sees the last block end at its next look.
        for (int i = 0; i < 100 && !Ended(10); ++i) clock_.Advance(1000, 0);
        return Ended(0);
    }

    // Advances the clock one second at a time, at most `max_seconds`, until
    // the protocol has stopped itself; a thread that is still ending gets up
    // to ten seconds of real time in all.
    bool WaitForTheProtocolToEnd(int max_seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int advanced = 0; !Ended(10); ++advanced) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (advanced < max_seconds) clock_.Advance(1000, 0);
        }
        return true;
    }

    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host_.WaitForLines(1u << 30, 5);
        }
        return true;
    }

    // The texts of the doctor calls made under `header`, in order.
    Texts DoctorCalls(const std::string& header) const {
        Texts texts;
        for (const nuvor::HostCall& call : Calls())
            if (call.service == 4 && call.texts[1] == header) texts.push_back(call.texts[0]);
        return texts;
    }

    // How often the staff were asked `question`.
    int Asked(const std::string& question) const {
        int count = 0;
        for (const nuvor::HostCall& call : Calls())
            if ((call.service == 2 || call.service == 3) && call.texts[0] == question) ++count;
        return count;
    }

    // The host calls and shown lines of the current run.
    std::vector<nuvor::HostCall> Calls() const {
        std::vector<nuvor::HostCall> calls = host_.Calls();
        calls.erase(calls.begin(), calls.begin() + static_cast<long>(std::min(first_call_, calls.size())));
        return calls;
    }
    Texts Lines() const {
        Texts lines;
        for (const nuvor::HostCall& call : Calls())
            if (call.service == 1) lines.push_back(call.texts[0]);
        return lines;
    }

    platform::VirtualClock clock_;
    nuvor::TestHost host_;
    bool started_ = false;

private:
    struct Script {
        std::vector<double> values;
        size_t next = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Script> answers_;
    size_t first_call_ = 0;
};

TEST_F(ShippedProtocol, EntryBlockAsksForThePatientWaitsForSpO2AndStartsTheBlocks) {
    EXPECT_EQ(host_.AlgName(), "Алгоритм РДСВ");
    host_.HandOver();
    host_.StartEntry();
    started_ = true;
    ASSERT_TRUE(WaitFor([&] { return host_.NeedFlag(4) == 1; }));
    ASSERT_TRUE(clock_.WaitForSleepers(1));
    clock_.Advance(5000);
    EXPECT_EQ(Asked(kPaO2), 0) << "no SpO2 yet: the entry block waits";
    host_.SetVital(10, 95);
    clock_.Advance(200, 0);
    ASSERT_TRUE(WaitFor([&] { return Lines().size() >= 3; }));

    std::vector<nuvor::HostCall> entry;
    for (const nuvor::HostCall& call : Calls())
        if (call.service != 1 && call.texts[0] != "Введите ППЛАТО" && call.texts[0] != "Введите ПИАШ" &&
            call.texts[0] != "Дыхание неадекватно?")
            entry.push_back(call);
    ASSERT_EQ(entry.size(), 6u);
    EXPECT_EQ(entry[0].texts, Texts{"Введите массу пациента"});
    EXPECT_EQ(entry[0].numbers, (std::vector<double>{10, 250}));
    EXPECT_EQ(entry[1].texts, Texts{"Введите рост пациента"});
    // From 110 cm the ideal body weight is positive for both sexes.
    EXPECT_EQ(entry[1].numbers, (std::vector<double>{110, 300}));
    EXPECT_EQ(entry[2].texts, (Texts{"Пол", "Муж", "Жен", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(entry[2].numbers[0], 0);
    EXPECT_EQ(entry[2].numbers[1], 1);
    // PaO2 is a partial pressure; FiO2 starts at the oxygen of room air, so
    // the ratio is always a number.
    EXPECT_EQ(entry[3].texts, Texts{kPaO2});
    EXPECT_EQ(entry[3].numbers, (std::vector<double>{0, 700}));
    EXPECT_EQ(entry[4].texts, Texts{"Введите FiO2"});
    EXPECT_EQ(entry[4].numbers, (std::vector<double>{0.21, 1}));
    EXPECT_EQ(entry[5].texts,
              (Texts{"Подключите НИВЛ, РЕЕР=5cmH2O, PIP=30cmH2O, RR=16/мин, 1:1, Vt=(8*ИД_МАССА) мл", "Вызов врача!!!"}));
    EXPECT_EQ(entry[5].numbers, std::vector<double>{600});
    EXPECT_EQ(Lines(), (Texts{"Активирован блок 'контроль_спо2'", "Активирован блок 'контроль_пплато'",
                              "Активирован блок 'контроль_пиаш'"}));
    ASSERT_TRUE(clock_.WaitForSleepers(4));
    ASSERT_TRUE(StopProtocol());
    EXPECT_EQ(Lines().back(), "Все блоки завершили работу");
}

// The ideal body weight shows in the plateau block's volumes: with a
// plateau pressure of 32 the first run lowers 8 ml/kg to 7 ml/kg.
TEST_F(ShippedProtocol, IdealBodyWeightForBothSexes) {
    struct Case {
        double sex;
        double height;
        const char* lowered;
    };
    for (const Case& c : {Case{0, 170, "Понизить Vt до 455"}, Case{1, 170, "Понизить Vt до 385"},
                          Case{1, 180, "Понизить Vt до 448"}, Case{1, 110, "Понизить Vt до 7"},
                          Case{0, 110, "Понизить Vt до 77"}}) {
        SCOPED_TRACE(c.lowered);
        Answer("Пол", {c.sex});
        Answer("Введите рост пациента", {c.height});
        Answer("Введите ППЛАТО", {32});
        Start();
        EXPECT_EQ(DoctorCalls(FromBlock("контроль_пплато")), Texts{c.lowered});
        ASSERT_TRUE(StopProtocol());
    }
}

// Each run starts afresh at step 0, 8 ml/kg and rate 16.
TEST_F(ShippedProtocol, ANewRunStartsAgainFromTheFirstStepVolumeAndRate) {
    Answer("Введите ППЛАТО", {32});
    Answer("Введите ПИАШ", {7.2});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start(85);
        EXPECT_EQ(DoctorCalls(FromBlock("контроль_спо2")), Texts{"Установите FiO2=0.3, PEEP=5"});
        EXPECT_EQ(DoctorCalls(FromBlock("контроль_пплато")), Texts{"Понизить Vt до 455"});
        EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")), Texts{"Повысить PP до 18"});
        ASSERT_TRUE(StopProtocol());
    }
}

// The second run of контроль_спо2 comes an hour after the first, on the
// block's own thread.
TEST_F(ShippedProtocol, OxygenBlockRunsAgainAfterItsPeriod) {
    Start(85);
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_спо2")), Texts{"Установите FiO2=0.3, PEEP=5"});
    for (const nuvor::HostCall& call : Calls())
        if (call.service == 4 && call.texts[1] == FromBlock("контроль_спо2"))
            EXPECT_EQ(call.numbers, std::vector<double>{60}) << "the doctor's window closes after a minute";
    Advance(kHour - 1);
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_спо2")).size(), 1u);
    Advance(1);
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_спо2")),
              (Texts{"Установите FiO2=0.3, PEEP=5", "Установите FiO2=0.3, PEEP=8"}));
}

struct Steps {
    double pao2;
    double fio2_in;
    Texts prescriptions;
};

const Texts kTableA = {"Установите FiO2=0.3, PEEP=5", "Установите FiO2=0.4, PEEP=5", "Установите FiO2=0.4, PEEP=8",
                       "Установите FiO2=0.5, PEEP=8", "Установите FiO2=0.5, PEEP=10", "Установите FiO2=0.6, PEEP=10"};
const Texts kTableB = {"Установите FiO2=0.3, PEEP=5",  "Установите FiO2=0.3, PEEP=8",
                       "Установите FiO2=0.3, PEEP=10", "Установите FiO2=0.3, PEEP=12",
                       "Установите FiO2=0.3, PEEP=14", "Установите FiO2=0.4, PEEP=14"};

TEST_F(ShippedProtocol, FiO2AndPeepStepThroughTheTableOfTheRatio) {
    const Steps cases[] = {
        {80, 0.5, kTableB},    // 160: the table below 200
        {80, 0.25, kTableA},   // 320: the table from 200 on
        {150, 0.6, kTableA},   // 250: above FiO2 0.5 too, a PaO2 above 100 reaches table a
        {700, 1, kTableA},     // 700
        {0, 0.21, kTableB},    // 0
    };
    for (const Steps& c : cases) {
        SCOPED_TRACE(std::to_string(c.pao2) + " / " + std::to_string(c.fio2_in));
        Answer(kPaO2, {c.pao2});
        Answer("Введите FiO2", {c.fio2_in});
        Start(85);
        Texts prescriptions = DoctorCalls(FromBlock("контроль_спо2"));
        for (size_t run = 1; run < 6; ++run) {
            for (const std::string& text : RunAgain("kontroljl_spo2")) prescriptions.push_back(text);
        }
        EXPECT_EQ(prescriptions, c.prescriptions);
        ASSERT_TRUE(StopProtocol());
    }
}

TEST_F(ShippedProtocol, SeventeenStepsAndNoMore) {
    Start(85);
    Texts prescriptions = DoctorCalls(FromBlock("контроль_спо2"));
    for (int run = 1; run < 20; ++run) {
        for (const std::string& text : RunAgain("kontroljl_spo2")) prescriptions.push_back(text);
    }
    ASSERT_EQ(prescriptions.size(), 17u);
    EXPECT_EQ(prescriptions[13], "Установите FiO2=0.9, PEEP=22");
    EXPECT_EQ(prescriptions[16], "Установите FiO2=1, PEEP=24");
}

// SpO2 88 prescribes nothing but uses up a step; 89 leaves the step; a
// missing SpO2 does nothing at all: no step, no doctor call, no step used.
TEST_F(ShippedProtocol, SpO2AtTheLimitAndMissing) {
    struct Case {
        float second;
        Texts prescriptions;  // of the second run and a third one at SpO2 85
    };
    for (const Case& c : {Case{88, {"Установите FiO2=0.3, PEEP=8"}}, Case{89, {"Установите FiO2=0.3, PEEP=5"}},
                          Case{-1, {"Установите FiO2=0.3, PEEP=5"}}}) {
        SCOPED_TRACE(c.second);
        Start(95);  // the first run at 95: nothing, no step
        EXPECT_TRUE(DoctorCalls(FromBlock("контроль_спо2")).empty());
        host_.SetVital(10, c.second);
        Texts prescriptions = RunAgain("kontroljl_spo2");
        host_.SetVital(10, 85);
        for (const std::string& text : RunAgain("kontroljl_spo2")) prescriptions.push_back(text);
        EXPECT_EQ(prescriptions, c.prescriptions);
        ASSERT_TRUE(StopProtocol());
    }
}

// Three hours without an SpO2 value: no prescription, no doctor call, no
// step used; the first low value afterwards gets the first step.
TEST_F(ShippedProtocol, MissingSpO2ForHoursPrescribesNothing) {
    Start(95);
    host_.SetVital(10, -1);
    Texts prescriptions;
    for (int hour = 0; hour < 3; ++hour) {
        for (const std::string& text : RunAgain("kontroljl_spo2")) prescriptions.push_back(text);
    }
    EXPECT_TRUE(prescriptions.empty());
    EXPECT_TRUE(DoctorCalls(FromBlock("контроль_спо2")).empty());
    host_.SetVital(10, 85);
    EXPECT_EQ(RunAgain("kontroljl_spo2"), Texts{"Установите FiO2=0.3, PEEP=5"});
}

TEST_F(ShippedProtocol, PlateauPressureOf31FiveTimesLowersTheVolumeToTheCriticalStop) {
    Answer("Введите ППЛАТО", {31});
    Start();
    Texts calls = DoctorCalls(FromBlock("контроль_пплато"));
    for (int run = 1; run < 5; ++run) {
        for (const std::string& text : RunAgain("kontroljl_pplato")) calls.push_back(text);
    }
    EXPECT_EQ(calls, (Texts{"Понизить Vt до 455", "Понизить Vt до 390", "Понизить Vt до 325", "Понизить Vt до 260",
                            std::string("Vt=195") + kCriticalPplat}));
    EXPECT_EQ(host_.Stop(), 1);
    ASSERT_TRUE(WaitForTheProtocolToEnd(100));
    EXPECT_EQ(Lines().back(), "Все блоки завершили работу");
    EXPECT_EQ(Asked("Введите ППЛАТО"), 5);
}

// Low plateau pressure raises a small volume; "breathing inadequate" raises
// it too.
TEST_F(ShippedProtocol, LowPlateauAndInadequateBreathingRaiseTheVolume) {
    Answer("Введите ППЛАТО", {31, 31, 31, 20});
    Answer("Дыхание неадекватно?", {1});
    Start();
    Texts calls = DoctorCalls(FromBlock("контроль_пплато"));
    for (int run = 1; run < 4; ++run) {
        for (const std::string& text : RunAgain("kontroljl_pplato")) calls.push_back(text);
    }
    // 8 → 7 → 6 → 5 on pressure 31; then 20: 5 → 6 (below 6), and breathing
    // inadequate: 6 → 7.
    EXPECT_EQ(calls, (Texts{"Понизить Vt до 455", "Понизить Vt до 390", "Понизить Vt до 325", "Повысить Vt до 390",
                            "Повысить Vt до 455"}));
    EXPECT_EQ(Asked("Дыхание неадекватно?"), 1) << "asked only below 30";
}

// 9 ml/kg is critical: the block stops itself and the protocol.
TEST_F(ShippedProtocol, InadequateBreathingReachingNineIsCritical) {
    Answer("Дыхание неадекватно?", {1});
    Start(95, false);
    ASSERT_TRUE(WaitForTheProtocolToEnd(100));
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пплато")), Texts{std::string("Vt=585") + kCriticalPplat});
    EXPECT_EQ(host_.Stop(), 1);
    const Texts lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Остановлен блок 'контроль_пплато'"), lines.end());
}

// Below pH 7.15 the block calls for rate 35, sleeps an hour, asks again and,
// still below, raises the volume; 9 ml/kg or more is critical here too.
TEST_F(ShippedProtocol, LowPhRaisingTheVolumeToNineIsCritical) {
    Answer("Введите ПИАШ", {7.1});
    Start();
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")), Texts{"Повысить PP до 35"});
    Jump(kHour - 1);
    EXPECT_EQ(Asked("Введите ПИАШ"), 1) << "the block sleeps an hour";
    Jump(1);
    ASSERT_TRUE(WaitForTheProtocolToEnd(100));
    EXPECT_EQ(Asked("Введите ПИАШ"), 2);
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")),
              (Texts{"Повысить PP до 35", std::string("Vt=585") + kCriticalPh}));
    EXPECT_EQ(host_.Stop(), 1);
    const Texts lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Остановлен блок 'контроль_пиаш'"), lines.end());
}

// Below 9 ml/kg the raise is prescribed, and the block sleeps another hour.
TEST_F(ShippedProtocol, LowPhRaisesASmallerVolume) {
    Answer("Введите ППЛАТО", {31});  // the plateau block's first run: 8 → 7 ml/kg
    Answer("Введите ПИАШ", {7.1});
    Start();
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пплато")), Texts{"Понизить Vt до 455"});
    Jump(kHour);
    ASSERT_TRUE(WaitFor([&] { return DoctorCalls(FromBlock("контроль_пиаш")).size() >= 2; }));
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")),
              (Texts{"Повысить PP до 35", "Повысить Vt до 520. Начать Алгоритм Декомпенсированного Ацидоза"}));
    EXPECT_EQ(host_.Stop(), 0);
}

// After "raise the rate to 35" the set rate is 35: a later pH of 7.2 raises
// it to 37, which is critical, instead of asking for 18.
TEST_F(ShippedProtocol, RateSetTo35ByTheLowPhCall) {
    Answer("Введите ПИАШ", {7.1, 7.4, 7.2});
    Start();
    EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")), Texts{"Повысить PP до 35"});
    Jump(kHour);
    ASSERT_TRUE(WaitFor([&] { return Asked("Введите ПИАШ") == 2; }));
    ASSERT_TRUE(clock_.WaitForSleepers(4)) << "the block waits for its next run";
    EXPECT_EQ(RunAgain("kontroljl_piash"), Texts{std::string("РР=37") + kCriticalPh});
    EXPECT_EQ(host_.Stop(), 1);
}

TEST_F(ShippedProtocol, PhOf7_2RaisesTheRateByTwoUntil36IsCritical) {
    Answer("Введите ПИАШ", {7.2});
    Start();
    Texts calls = DoctorCalls(FromBlock("контроль_пиаш"));
    for (int run = 1; run < 10; ++run) {
        for (const std::string& text : RunAgain("kontroljl_piash")) calls.push_back(text);
    }
    Texts expected;
    for (int rate = 18; rate <= 34; rate += 2) expected.push_back("Повысить PP до " + std::to_string(rate));
    expected.push_back(std::string("РР=36") + kCriticalPh);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(host_.Stop(), 1);
}

TEST_F(ShippedProtocol, PhLimitsOfTheRateStep) {
    struct Case {
        double ph;
        Texts calls;
    };
    for (const Case& c : {Case{7.15, {"Повысить PP до 18"}}, Case{7.35, {"Повысить PP до 18"}}, Case{7.36, {}}}) {
        SCOPED_TRACE(c.ph);
        Answer("Введите ПИАШ", {c.ph});
        Start();
        EXPECT_EQ(DoctorCalls(FromBlock("контроль_пиаш")), c.calls);
        ASSERT_TRUE(StopProtocol());
    }
}

// The weaning block is exported but the entry block never starts it.
TEST_F(ShippedProtocol, WeaningBlockIsNeverActivated) {
    Start();
    Advance(60);
    for (const std::string& line : Lines()) EXPECT_EQ(line.find("отучение"), std::string::npos) << line;
    EXPECT_NE(host_.Symbol("otuchjenije_ot_ehvl"), nullptr);
}

}  // namespace
