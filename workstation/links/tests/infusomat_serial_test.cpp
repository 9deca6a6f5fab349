// The pump driver's AITECS mode against the pump simulator on
// pseudo-terminal lines mapped as COM ports: the port search, each way the
// opening can fail, polls, stops, and a line that goes away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/message_box.h"
#include "platform/pseudo_terminal.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/serial_faults.h"
#include "tools/aitecs_pump_simulator.h"
#include "tools/monitor_simulator.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/links/pump_frames.h"
#include "workstation/links/monitor_link.h"
#include "workstation/shown/show_strings.h"
#include "workstation/links/tests/link_test_support.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const Bytes kHandshake = {0xC0, 0x02, 0x13, 0x00, 0x00, 0x00, 0x4C, 0x29, 0xC1};
const Bytes kPollFrame = {0xC0, 0x04, 0x13, 0x00, 0x11, 0x00, 0xEC, 0x8A, 0xC1};

bool WaitFor(const std::function<bool()>& condition, milliseconds limit = seconds(5)) {
    auto until = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

class TimerWindow : public PumpWindow {
public:
    uintptr_t SetTimer(int id, int ms, void (*proc)()) override {
        set.push_back({id, ms});
        this->proc = proc;
        return static_cast<uintptr_t>(id);
    }
    void KillTimer(uintptr_t timer) override { killed.push_back(timer); }
    void PostPumpMotion(int, int, int, int) override { ++motions; }
    void PostLinkLost(int) override { ++linkLost; }
    int linkLost = 0;
    void ShowPumpInstruction(const char*, const char*) override {}
    std::vector<std::pair<int, int>> set;
    std::vector<uintptr_t> killed;
    void (*proc)() = nullptr;
    int motions = 0;
};

class SerialPumps : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("pump-serial");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        for (int n = kFirstPumpComPort; n <= kLastPumpComPort; ++n)
            Map(n, (folder / ("absent" + std::to_string(n))).string());
        PumpKind = kPumpKindSerial;
        SetPumpWindow(&window);
        CleanShowStr();
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            boxes.push_back(text);
            return platform::IDOK;
        });
        ASSERT_TRUE(sim.Ok());
        sim.Start();
    }
    void TearDown() override {
        InfusomatLink = nullptr;
        driver.reset();
        SetPumpWindow(nullptr);
        platform::SetMessageBoxTestHook({});
        platform::FailSerialStepForTest(std::nullopt);
        MonitorPort.Close();
        sim.Stop();
        temp.reset();
    }
    void Map(int n, const std::string& path) {
        ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
    }
    void Link() {
        Map(1, sim.PortPath());
        driver = std::make_unique<TInfusomat>(OnInfusomatStatus);
        std::string error;
        ASSERT_TRUE(driver->Open(error));
        InfusomatLink = driver.get();
        CleanShowStr();
    }
    std::vector<Bytes> Raw(uint8_t command) {
        std::vector<Bytes> frames;
        for (const auto& f : sim.Received(command)) frames.push_back(f.raw);
        return frames;
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
    aitecssim::AitecsPumpSimulator sim;
    std::unique_ptr<TInfusomat> driver;
    TimerWindow window;
    std::vector<std::string> boxes;
};

TEST_F(SerialPumps, TheSearchPassesOverAHeldAndASilentPortToTheThird) {
    platform::PseudoTerminal held_line, silent_line;
    ASSERT_TRUE(held_line.Ok() && silent_line.Ok());
    MonitorPort.Assign(platform::OpenSerialDevice(held_line.SlavePath()));  // the monitor link has it
    ASSERT_TRUE(MonitorPort.IsOpen());
    Map(1, held_line.SlavePath());
    Map(2, silent_line.SlavePath());
    Map(3, sim.PortPath());

    TInfusomat link(OnInfusomatStatus);
    std::string error = "stale";
    ASSERT_TRUE(link.Open(error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(link.comNumber, 3);
    EXPECT_TRUE(link.port.IsOpen());
    EXPECT_EQ(window.set, (std::vector<std::pair<int, int>>{{kPumpPollTimerId, kPumpPollIntervalMs}}));
    EXPECT_EQ(link.pollTimer, static_cast<uintptr_t>(kPumpPollTimerId));
    EXPECT_EQ(window.proc, &PumpPollTimerProc);

    EXPECT_EQ(Raw(kPumpHandshake), (std::vector<Bytes>{kHandshake}));
    uint8_t buffer[64];
    EXPECT_EQ(held_line.Read(buffer, sizeof buffer, 50), 0) << "nothing written to the held port";
    ASSERT_EQ(silent_line.Read(buffer, sizeof buffer, 50), 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), kHandshake);
    // The port that opened and did not answer (another device's, such as
    // the monitor's) is not reported: the pumps answered on the next one.
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

// The port where the monitor link found the monitor is passed over even
// after the link has ended and let it go: the monitor still stands there,
// and the pumps' handshake would go to it.
TEST_F(SerialPumps, TheSearchPassesOverThePortWhereTheMonitorWasFound) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(1, monitor.PortPath());
    Map(2, sim.PortPath());
    int number = -1;
    MonitorPort.Assign(FindMonitorPort(&number));
    ASSERT_TRUE(MonitorPort.IsOpen());
    ASSERT_EQ(number, 1);
    EXPECT_EQ(MonitorFoundPortPath(), monitor.PortPath());
    MonitorPort.Close();  // the link has ended
    // Once the monitor is found nowhere, its port is probed again.
    struct ForgetAtEnd {
        std::function<void(int, const std::string&)> map;
        std::string absent;
        ~ForgetAtEnd() {
            map(1, absent);
            int n = -1;
            EXPECT_EQ(FindMonitorPort(&n), -1);
            EXPECT_EQ(MonitorFoundPortPath(), "");
        }
    } forget{[this](int n, const std::string& path) { Map(n, path); }, (folder / "absent1").string()};
    // The search's data request has reached the simulator.
    for (int i = 0; i < 500 && monitor.Received().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(monitor.Received().empty());
    const size_t heard = monitor.Received().size();

    TInfusomat link(OnInfusomatStatus);
    std::string error;
    ASSERT_TRUE(link.Open(error));
    EXPECT_EQ(link.comNumber, 2);
    EXPECT_EQ(Raw(kPumpHandshake), (std::vector<Bytes>{kHandshake}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(monitor.Received().size(), heard) << "the pumps' handshake went to the monitor";
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

// When no port answers, each port that opened and failed is told, in the
// order of the search.
TEST_F(SerialPumps, APortsFailureIsToldOnlyWhenNoPortAnswers) {
    platform::PseudoTerminal silent_line;
    ASSERT_TRUE(silent_line.Ok());
    sim.opening = aitecssim::Opening::WrongEcho;
    Map(2, silent_line.SlavePath());
    Map(4, sim.PortPath());
    TInfusomat link(OnInfusomatStatus);
    std::string error;
    EXPECT_FALSE(link.Open(error));
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"ERROR reading!", "bad return data1!"}));
}

TEST_F(SerialPumps, NoPortAnswersLeavesTheErrorTextEmpty) {
    sim.opening = aitecssim::Opening::NoAnswer;
    Map(5, sim.PortPath());
    TInfusomat link(OnInfusomatStatus);
    std::string error = "stale";
    EXPECT_FALSE(link.Open(error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(link.connected);
    EXPECT_EQ(link.comNumber, -1);
    EXPECT_TRUE(window.set.empty());
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"ERROR reading!"}));
}

TEST_F(SerialPumps, EachOpeningFailureShowsItsText) {
    struct Case {
        const char* text;
        aitecssim::Opening opening;
        std::optional<platform::SerialStep> step;
    };
    using aitecssim::Opening;
    using platform::SerialStep;
    const Case cases[] = {
        {"CommState = FALSE!", Opening::Answer, SerialStep::ReadSettings},
        {"ERROR SETTING INTERVALS!", Opening::Answer, SerialStep::SetTimeouts},
        {"ERROR BUILDING FLAGS!", Opening::Answer, SerialStep::BuildLineFormat},
        {"ERROR SETTING FLAGS!", Opening::Answer, SerialStep::ApplySettings},
        {"ERROR reading!", Opening::NoAnswer, std::nullopt},
        {"bad return data1!", Opening::WrongEcho, std::nullopt},
        {"bad return data2!", Opening::WrongByteAfter, std::nullopt},
    };
    Map(4, sim.PortPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CleanShowStr();
        sim.opening = c.opening;
        platform::FailSerialStepForTest(c.step);
        TInfusomat link(OnInfusomatStatus);
        std::string error;
        EXPECT_FALSE(link.OpenSerialPort(4, error));
        platform::FailSerialStepForTest(std::nullopt);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{c.text}));
        EXPECT_FALSE(link.port.IsOpen());
        // The port is free again for the next attempt; what the simulator
        // sent and the driver did not read is drained.
        platform::SerialPort again(platform::OpenSerialDevice(sim.PortPath()));
        EXPECT_TRUE(again.IsOpen());
        std::this_thread::sleep_for(milliseconds(20));
        uint8_t left[64];
        while (again.ReadAvailable(left, sizeof left) > 0) {
        }
    }
    // A port that cannot be opened at all is passed over without a word.
    CleanShowStr();
    platform::FailSerialStepForTest(SerialStep::Open);
    TInfusomat link(OnInfusomatStatus);
    std::string error;
    EXPECT_FALSE(link.OpenSerialPort(4, error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

TEST_F(SerialPumps, PollsAndStopsByteForByteAndNoCanMessages) {
    Link();
    EXPECT_EQ(driver->comNumber, 1);
    for (int i = 0; i < 3; ++i) PumpPollTimerProc();
    EXPECT_EQ(Raw(kPumpPoll), (std::vector<Bytes>(3, kPollFrame)));
    for (int pump = 1; pump <= 3; ++pump) driver->Stop(pump);
    driver->SendInit(1);
    driver->SetSpeedStep(1, 5);
    driver->SendUp();
    ASSERT_TRUE(WaitFor([&] { return sim.Received(kPumpStop).size() == 3; }));
    EXPECT_EQ(Raw(kPumpStop), (std::vector<Bytes>{{0xC0, 0x02, 0x13, 0x00, 0x43, 0x00, 0x4C, 0x6A, 0xC1},
                                                  {0xC0, 0x04, 0x13, 0x00, 0x43, 0x00, 0xEC, 0xD8, 0xC1},
                                                  {0xC0, 0x06, 0x13, 0x00, 0x43, 0x00, 0x8C, 0xB6, 0xC1}}));
    for (int pump = 1; pump <= 3; ++pump) EXPECT_TRUE(sim.Stopped(pump));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(sim.Received().size(), 1u + 3 + 3);  // handshake, polls, stops: nothing else
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

TEST_F(SerialPumps, AVanishedPumpGivesOneWriteErrorAndLaterStopsFailAtOnce) {
    Link();
    sim.VanishAfterPoll(1, 50);
    PumpPollTimerProc();
    ASSERT_TRUE(WaitFor([&] { return sim.Vanished(); }));
    PumpPollTimerProc();  // the write fails
    EXPECT_FALSE(driver->port.IsOpen());
    PumpPollTimerProc();
    PumpPollTimerProc();
    // Once: the line's loss, and that the staff must make the link again.
    EXPECT_EQ(linktest::ShownTexts(),
              (std::vector<std::string>{"ERROR writing!", kPumpLineLostText}));
    // The driver does not end the link itself: it asks the window, once.
    EXPECT_TRUE(driver->connected);
    EXPECT_EQ(window.linkLost, 1);

    const auto start = steady_clock::now();
    driver->Stop(2);
    EXPECT_LT(steady_clock::now() - start, milliseconds(100));
    EXPECT_EQ(boxes, (std::vector<std::string>{kPumpWriteFailedText}));
    EXPECT_EQ(StopInfusomat(3), 0);
    EXPECT_EQ(boxes.size(), 2u);
}

// A poll that gets no answer closes the port: the staff are told once, in
// a red line, that no command reaches the pumps until the link is made
// again.
TEST_F(SerialPumps, AMissedPollReplyClosesThePortAndIsToldOnce) {
    Link();
    PumpPollTimerProc();  // answered
    EXPECT_TRUE(linktest::ShownTexts().empty());
    sim.miss_polls = true;
    PumpPollTimerProc();  // about a second without an answer
    EXPECT_FALSE(driver->port.IsOpen());
    EXPECT_EQ(linktest::ShownTexts(),
              (std::vector<std::string>{kPumpLineLostText}));
    EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);  // a red cell
    PumpPollTimerProc();
    EXPECT_EQ(linktest::ShownTexts().size(), 1u);
    EXPECT_EQ(window.linkLost, 1);  // the window is asked once to end the link
    EXPECT_EQ(sim.Received(kPumpPoll).size(), 2u);
    driver->Stop(1);
    EXPECT_EQ(boxes, (std::vector<std::string>{kPumpWriteFailedText}));
}

TEST_F(SerialPumps, CloseEndsThePollsAndFreesThePort) {
    Link();
    driver->Close();
    EXPECT_EQ(window.killed, (std::vector<uintptr_t>{kPumpPollTimerId}));
    EXPECT_EQ(driver->pollTimer, 0u);
    EXPECT_FALSE(driver->connected);
    EXPECT_FALSE(driver->port.IsOpen());
    PumpPollTimerProc();
    EXPECT_TRUE(sim.Received(kPumpPoll).empty());
    platform::SerialPort again(platform::OpenSerialDevice(sim.PortPath()));
    EXPECT_TRUE(again.IsOpen());
    // Changing the kind after the link opened does not keep the port open.
    again.Close();
    driver.reset();
    InfusomatLink = nullptr;
    Link();
    PumpKind = kPumpKindCan;
    driver->Close();
    EXPECT_FALSE(driver->port.IsOpen());
    EXPECT_EQ(window.killed.size(), 2u);
}

}  // namespace
