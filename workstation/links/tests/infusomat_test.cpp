// The pump driver's USB-CAN mode against the CAN pump simulator on the
// simulated bus, its manual mode, and the stops of every pump kind. The main
// window is a recording stand-in here; the window tests carry a status to
// the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "platform/usbcan/testing/usbcan_faults.h"
#include "tools/can_pump_simulator.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/shown/show_strings.h"
#include "workstation/links/tests/link_test_support.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using Data = std::vector<uint8_t>;

// Checks the condition before the clock, so a condition that becomes true just as the limit passes
// still counts. It also always runs at least once. A false return means the limit ran out, and
// callers wrap it in ASSERT_TRUE so the test stops there.
bool WaitFor(const std::function<bool()>& condition, milliseconds limit = seconds(5)) {
    auto until = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Records what the driver asks of the main window. Timers, kills and motions are guarded by one
// mutex because motions arrive on the adapter's thread while the test thread reads them.
class RecordingWindow : public PumpWindow {
public:
    // The thread id lets a test prove that a status was delivered off the test thread.
    struct Motion {
        int panel, motion, word, value;
        std::thread::id thread;
    };
    // The timer procedure is dropped, so polls never fire on their own here. The id is handed back
    // as the handle, so a later KillTimer records that same value.
    uintptr_t SetTimer(int id, int ms, void (*)()) override {
        std::lock_guard<std::mutex> lock(mutex);
        timers.push_back({id, ms});
        return static_cast<uintptr_t>(id);
    }
    void KillTimer(uintptr_t timer) override {
        std::lock_guard<std::mutex> lock(mutex);
        killed.push_back(timer);
    }
    void PostPumpMotion(int panel, int motion, int word, int value) override {
        std::lock_guard<std::mutex> lock(mutex);
        motions.push_back({panel, motion, word, value, std::this_thread::get_id()});
    }
    // These two are atomics rather than mutex-guarded because WaitFor reads linkLost from the test
    // thread while the loss is being posted.
    void PostLinkLost(int link) override {
        lostLink = link;
        ++linkLost;
    }
    std::atomic<int> linkLost{0};
    std::atomic<int> lostLink{-1};
    void ShowPumpInstruction(const char* text, const char* header) override {
        if (instruction) instruction(text, header);
    }
    std::function<void(const char*, const char*)> instruction;
    // Returns a copy taken under the lock, so callers can iterate while the adapter's thread keeps
    // appending.
    std::vector<Motion> Motions() {
        std::lock_guard<std::mutex> lock(mutex);
        return motions;
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> timers;
    std::vector<uintptr_t> killed;
    std::vector<Motion> motions;
};

// Each test gets its own temporary folder, bus simulator and recording window. Pump kind is set to
// CAN, and message boxes are captured and answered with IDOK. No test reaches real hardware or
// blocks on a dialog.
class PumpDriver : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("pump-driver");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        sim = std::make_unique<cansim::CanPumpSimulator>((folder / "bus").string());
        ASSERT_TRUE(sim->Ok());
        // The driver finds its bus through KAVREL_CAN. The "sim:" prefix points it at this test's
        // simulated bus, and NoBusGivesTheInitFailureText overrides the variable.
        sim->Start();
        ::setenv("KAVREL_CAN", ("sim:" + sim->BusPath()).c_str(), 1);
        PumpKind = kPumpKindCan;
        SetPumpWindow(&window);
        CleanShowStr();
        // Boxes and doctor calls share the fixture mutex with their readers, Boxes() and
        // DoctorCalls(), because a box may be raised off the test thread.
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.push_back(text);
            return platform::IDOK;
        });
        // The main window shows an instruction in the doctor-call window,
        // with no time limit.
        window.instruction = [this](const char* text, const char* header) {
            // The record is "0|text|header". The 0 stands for the missing time limit, and the
            // expected strings in the stop tests are built the same way.
            std::lock_guard<std::mutex> lock(mutex);
            doctor_calls.push_back(std::string("0|") + text + "|" + header);
        };
    }
    // The order matters. The global link pointer is cleared before the driver it points to is
    // destroyed. The window is detached before the member window dies. The injected CAN fault is
    // reset so the next test can open. The simulator goes after the driver so the driver closes
    // while its bus still exists.
    void TearDown() override {
        InfusomatLink = nullptr;
        driver.reset();
        SetPumpWindow(nullptr);
        platform::SetMessageBoxTestHook({});
        UcanFailInitCanForTest(kUcanOk);
        sim.reset();
        temp.reset();
    }
    // A driver opened as the pump-link command opens it.
    void Link() {
        // The error is seeded with "stale" to prove that a successful Open clears it. Waiting for
        // the init to reach the simulator lets every test start from a known first command.
        driver = std::make_unique<TInfusomat>(OnInfusomatStatus);
        std::string error = "stale";
        ASSERT_TRUE(driver->Open(error));
        EXPECT_EQ(error, "");
        driver->SendInit(1);
        InfusomatLink = driver.get();
        ASSERT_TRUE(WaitFor([&] { return Commands().size() >= 1; }));
    }
    std::vector<cansim::Command> Commands() { return sim->Commands(); }
    // Takes all 8 data bytes of every message whatever its length field; InitSpeedSteps checks
    // separately that every length is 8.
    std::vector<Data> SentData() {
        std::vector<Data> data;
        for (const cansim::Command& c : Commands()) data.emplace_back(c.raw.data, c.raw.data + 8);
        return data;
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> lock(mutex);
        return boxes;
    }
    std::vector<std::string> DoctorCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        return doctor_calls;
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
    std::unique_ptr<cansim::CanPumpSimulator> sim;
    std::unique_ptr<TInfusomat> driver;
    RecordingWindow window;
    std::mutex mutex;
    std::vector<std::string> boxes, doctor_calls;
};

// A global counter, because the status handler is a plain function pointer with no place for
// context.
int counted_statuses = 0;
void CountingHandler(const uint8_t*) { ++counted_statuses; }

// The handler is stored in a static shared by all instances. A null handler throws
// invalid_argument before anything is stored, so the first object's handler stays in place.
TEST_F(PumpDriver, ANullHandlerIsRefusedAndNotStored) {
    TInfusomat first(CountingHandler);
    try {
        TInfusomat refused(nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "TInfusomat::TInfusomat(): null pointer passed");
    }
    EXPECT_EQ(TInfusomat::statusHandler.load(), &CountingHandler);
}

// Before Open, commands send nothing and Close is harmless. The test can then take the adapter
// itself, which shows the constructor never held it.
TEST_F(PumpDriver, AFreshObjectHoldsNothingAndClosingItDoesNothing) {
    TInfusomat fresh(OnInfusomatStatus);
    EXPECT_EQ(fresh.pollTimer, 0u);
    EXPECT_FALSE(fresh.port.IsOpen());
    EXPECT_EQ(fresh.comNumber, -1);
    EXPECT_FALSE(fresh.connected);
    EXPECT_EQ(fresh.canHandle, kUcanNoHandle);
    fresh.Close();
    fresh.SendInit(1);
    fresh.SetSpeedStep(1, 5);
    fresh.SendUp();
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(Commands().empty());
    // The adapter was never taken.
    UcanHandle handle;
    // Initialising the adapter here only succeeds if no module is still held.
    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, nullptr), kUcanOk);
    UcanDeinitHardware(handle);
}

// Five step calls yield three speed messages: -21 and 21 fall outside the accepted range and send
// nothing. The accepted steps go out as step+20 in the fourth byte, so -20, 0 and 20 give 0x00,
// 0x14 and 0x28. The extra 50 ms would catch any stray seventh message.
TEST_F(PumpDriver, InitSpeedStepsUpAndStopGoOutAsTheirMessages) {
    Link();
    for (int step : {-21, -20, 0, 20, 21}) driver->SetSpeedStep(1, step);
    driver->SendUp();
    driver->Stop(2);
    ASSERT_TRUE(WaitFor([&] { return Commands().size() >= 6; }));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(SentData(), (std::vector<Data>{{0x00, 0x01, 0, 0, 0, 0, 0, 0},
                                             {0x01, 0, 0, 0x00, 0, 0, 0, 0},
                                             {0x01, 0, 0, 0x14, 0, 0, 0, 0},
                                             {0x01, 0, 0, 0x28, 0, 0, 0, 0},
                                             {0x03, 0x00, 0x01, 0, 0, 0, 0, 0},
                                             {0x02, 0, 0, 0x14, 0, 0, 0, 0}}));
    // Every command goes as a standard frame with id 2 and eight data bytes.
    for (const cansim::Command& c : Commands()) {
        EXPECT_EQ(c.raw.id, 2u);
        EXPECT_EQ(c.raw.frameFormat, 0);
        EXPECT_EQ(c.raw.length, 8);
    }
    // The pump keeps the last accepted step, 20, not the refused 21.
    EXPECT_EQ(sim->Pump(1).step, 20);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PumpDriver, AStatusReachesTheFirstPanelFromTheAdaptersThread) {
    Link();
    const auto before = window.Motions().size();  // the simulator's answers to the init
    // The 0x64 in the sixth byte is expected back as value 100, with motion 1 and word 0.
    sim->SendStatus({0x15, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00});
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& m : window.Motions())
            if (m.motion == 1 && m.value == 100 && m.word == 0) return true;
        return false;
    }));
    auto motions = window.Motions();
    ASSERT_GT(motions.size(), before);
    for (const auto& m : motions) {
        EXPECT_EQ(m.panel, 0);  // every status goes to the first panel
        // The handler runs on the adapter's event thread, so the window must accept posts from
        // another thread.
        EXPECT_NE(m.thread, std::this_thread::get_id());
    }
    // The simulator's own status of pump 3: motion word 20, pump number in
    // the second word, the amount big-endian.
    sim->SendStatus({20, 0, 3, 0, 0x01, 0x02, 0xFF, 0xFF});
    // The two amount bytes 0x01 and 0x02 read big-endian give 0x0102, and word 3 carries the pump
    // number.
    ASSERT_TRUE(WaitFor([&] { return window.Motions().back().word == 3; }));
    EXPECT_EQ(window.Motions().back().motion, 0);
    EXPECT_EQ(window.Motions().back().value, 0x0102);
}

TEST_F(PumpDriver, NoBusGivesTheInitFailureText) {
    // A bus path that does not exist and an empty setting fail with the same init text, and no
    // handle is kept.
    for (const char* setting : {"sim:/nonexistent/kavrel-bus", ""}) {
        ::setenv("KAVREL_CAN", setting, 1);
        TInfusomat link(OnInfusomatStatus);
        std::string error;
        EXPECT_FALSE(link.Open(error));
        EXPECT_EQ(error, "Can: Failed to init hardware: the module with the corresponding device number is not connected");
        EXPECT_FALSE(link.connected);
        EXPECT_EQ(link.canHandle, kUcanNoHandle);
    }
}

TEST_F(PumpDriver, AFailedCanStartReleasesTheAdapter) {
    // Hardware init succeeds and the CAN start is made to fail. The driver must then give the
    // adapter back.
    UcanFailInitCanForTest(kUcanErrIllegalBaudrate);
    {
        TInfusomat link(OnInfusomatStatus);
        std::string error;
        EXPECT_FALSE(link.Open(error));
        EXPECT_EQ(error, "Can: Failed to init hardware: illegal baudrate values in BTR0/BTR1");
        EXPECT_FALSE(link.connected);
        EXPECT_EQ(link.canHandle, kUcanNoHandle);
    }
    UcanFailInitCanForTest(kUcanOk);
    // Held, the adapter would now answer "a module is already in use".
    TInfusomat again(OnInfusomatStatus);
    std::string error;
    EXPECT_TRUE(again.Open(error)) << error;
}

TEST_F(PumpDriver, AFailedReadDeliversNothing) {
    TInfusomat link(CountingHandler);
    counted_statuses = 0;
    // Events for no module or for an unknown handle such as 77 are dropped without calling the
    // handler.
    UcanEventCallback(kUcanNoHandle, kUcanEventReceived);  // no such module
    UcanEventCallback(77, kUcanEventReceived);
    EXPECT_EQ(counted_statuses, 0);
    std::string error;
    ASSERT_TRUE(link.Open(error));
    // An event with nothing waiting to be read.
    UcanEventCallback(link.canHandle, kUcanEventReceived);
    // A receive event with an empty queue must not invoke the handler with stale data.
    EXPECT_EQ(counted_statuses, 0);
}

// Close must stop the event thread while statuses pour in. After it returns, no further motion may
// be posted, which the 50 ms pause checks.
TEST_F(PumpDriver, ClosingDuringAFloodOfStatusesEndsWithinASecond) {
    Link();
    sim->SetFlood(true);
    ASSERT_TRUE(WaitFor([&] { return window.Motions().size() > 200; }));
    auto start = steady_clock::now();
    driver->Close();
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    EXPECT_FALSE(driver->connected);
    const auto seen = window.Motions().size();
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(window.Motions().size(), seen);
    sim->SetFlood(false);
}

TEST_F(PumpDriver, ChangingTheKindWhileLinkedLosesNoStopAndLeavesNothingOpen) {
    Link();
    const auto sent = Commands().size();
    PumpKind = kPumpKindSerial;  // changed in the parameters dialog
    // With the kind changed to serial, a stop through the CAN link is refused with a box instead
    // of being sent.
    driver->Stop(1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kPumpsNotConnectedText}));
    PumpKind = kPumpKindManual;
    driver->Stop(3);
    EXPECT_EQ(DoctorCalls(), (std::vector<std::string>{"0|Остановить ввод инфузомата №3|Выполнить предписание инфузомату"}));
    std::this_thread::sleep_for(milliseconds(50));
    // Neither refused stop reached the bus.
    EXPECT_EQ(Commands().size(), sent);

    PumpKind = kPumpKindSerial;
    // Close still releases the CAN link it opened even though the kind now says serial; the test's
    // own adapter init below proves it.
    driver->Close();  // closes the CAN link it opened
    EXPECT_FALSE(driver->connected);
    UcanHandle handle;
    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, nullptr), kUcanOk);
    UcanDeinitHardware(handle);
}

TEST_F(PumpDriver, StopsOfEveryKindWithAndWithoutADriver) {
    struct Case {
        int kind;
        bool with_driver;
        int result;
        bool box, doctor_call;
    };
    // Only manual mode succeeds (result 0) and raises a doctor call, with or without a driver.
    // Every other kind returns -1 with a box, including unknown kinds 3 and -1 and CAN without a
    // driver.
    const Case cases[] = {
        {kPumpKindManual, false, 0, false, true}, {kPumpKindManual, true, 0, false, true},
        {kPumpKindCan, false, -1, true, false},   {kPumpKindSerial, false, -1, true, false},
        {3, false, -1, true, false},              {3, true, -1, true, false},
        {-1, false, -1, true, false},             {-1, true, -1, true, false},
    };
    TInfusomat unlinked(OnInfusomatStatus);  // a manual-mode driver: nothing opened
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.with_driver ? " with a driver" : " without a driver"));
        {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.clear();
            doctor_calls.clear();
        }
        PumpKind = c.kind;
        InfusomatLink = c.with_driver ? &unlinked : nullptr;
        // PumpLinkExists must agree with StopInfusomat: true exactly when the stop would succeed.
        EXPECT_EQ(PumpLinkExists(), c.result == 0);
        EXPECT_EQ(StopInfusomat(2), c.result);
        EXPECT_EQ(Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(Boxes()[0], kPumpsNotConnectedText);
        }
        EXPECT_EQ(DoctorCalls().size(), c.doctor_call ? 1u : 0u);
    }
    InfusomatLink = nullptr;
    // A manual stop: the instruction through the pump window; with no
    // window installed it still reaches the shown messages.
    PumpKind = kPumpKindManual;
    // With a window installed, the manual instruction goes to the doctor-call window.
    StopInfusomat(2);
    EXPECT_EQ(DoctorCalls().back(), "0|Остановить ввод инфузомата №2|Выполнить предписание инфузомату");
    SetPumpWindow(nullptr);
    CleanShowStr();
    // Without a window, the same instruction falls back to the shown-string list.
    StopInfusomat(2);
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"Остановить ввод инфузомата №2"}));
    SetPumpWindow(&window);
    // A CAN-kind object that has not opened refuses the stop rather than
    // losing it.
    PumpKind = kPumpKindCan;
    unlinked.Stop(1);
    EXPECT_EQ(Boxes().back(), kPumpsNotConnectedText);
}

// With the bus gone every command the staff give fails to be written: each
// is told, in a box and in a red shown line naming its pump, and none counts
// as sent.
TEST_F(PumpDriver, ACommandThatCannotBeWrittenIsToldNamingItsPump) {
    // Writes are probed until the adapter itself rejects one, so every command below is known to
    // meet a failing write. The loss is then awaited and the shown lines cleared, leaving only the
    // lines of the commands.
    Link();
    sim.reset();  // the bus is gone
    UcanMessage probe;
    probe.id = kPumpCanId;
    probe.frameFormat = kUcanStandardFrame;
    probe.length = 8;
    ASSERT_TRUE(WaitFor([&] { return UcanWriteCanMsg(driver->canHandle, &probe) != kUcanOk; }));
    ASSERT_TRUE(WaitFor([&] { return window.linkLost > 0; }));  // the loss itself, told apart
    CleanShowStr();
    struct Case {
        const char* command;
        std::function<bool()> send;
        const char* line;
    } cases[] = {
        {"stop", [&] { return driver->Stop(3); }, "Не удается записать данные: инфузомат №3"},
        {"speed step", [&] { return driver->SetSpeedStep(1, 5); }, "Не удается записать данные: инфузомат №1"},
        {"^", [&] { return driver->SendUp(2); }, "Не удается записать данные: инфузомат №2"},
        {"init", [&] { return driver->SendInit(1); }, "Не удается записать данные: инфузоматы"},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.clear();
        }
        // Each failed command returns false and raises one box. Its shown lines accumulate in
        // order, one per command.
        EXPECT_FALSE(c.send());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{kPumpWriteFailedText}));
        lines.push_back(c.line);
        EXPECT_EQ(linktest::ShownTexts(), lines);
        // The newest line sits in the slot just before ShowStrEnd, with wraparound: an end of 0
        // points at slot kShowStrSlots-1.
        EXPECT_EQ(ShowStrList[(ShowStrEnd + kShowStrSlots - 1) % kShowStrSlots][0], kRedTransparentMarker);
    }
}

// A bus that goes while the link is open is told at once, once, in a red
// line, without a command having to fail first, and the window is asked to
// end that link, named by its handle.
TEST_F(PumpDriver, ALostBusIsToldOnceAndEndsItsLink) {
    Link();
    CleanShowStr();
    sim.reset();  // the bus is gone
    // The loss is reported without any command being sent, so detection must come from the
    // adapter's side.
    ASSERT_TRUE(WaitFor([&] { return window.linkLost > 0; }));
    // The link is named by its CAN handle so the window can tell which link to end.
    EXPECT_EQ(window.lostLink, driver->canHandle);
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{kPumpBusLostText}));
    EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);
    // After 100 ms the count is still 1: repeated loss events must not post again.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(window.linkLost, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PumpDriver, OtherKindsOpenNothing) {
    // Manual and unknown kinds open nothing, yet Open reports success with an empty error and the
    // driver stays unconnected.
    for (int kind : {kPumpKindManual, 3, -1}) {
        PumpKind = kind;
        TInfusomat link(OnInfusomatStatus);
        std::string error = "stale";
        EXPECT_TRUE(link.Open(error));
        EXPECT_EQ(error, "");
        EXPECT_FALSE(link.connected);
    }
    // No node ever joined the simulated bus, so none of these kinds touched the adapter.
    EXPECT_EQ(sim->Nodes(), 0);
}

}  // namespace
