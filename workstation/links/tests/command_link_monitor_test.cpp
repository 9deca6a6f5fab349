// The monitor link's poll of the command link: the monitor simulator on a
// pseudo-terminal line mapped as COM1, the sender on the loopback interface.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "tools/command_sender.h"
#include "tools/monitor_simulator.h"
#include "workstation/links/command_link.h"
#include "workstation/globals.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/serial_routines.h"
#include "workstation/links/tests/recording_sink.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
namespace cs = commandsender;

bool WaitFor(const std::function<bool()>& condition, milliseconds limit = seconds(10)) {
    auto until = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

class CommandLinkPoll : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("command-poll");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        for (int n = 1; n <= 99; ++n)
            ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), (folder / "absent").c_str(), 1);
        MonitorCuff = CuffOscillations{};
        MonitorCuff.bangs_path = (folder / "Bangs.txt").string();
        ASSERT_TRUE(monitor.Ok());
        monitor.Start();
        ::setenv("KAVREL_COM1", monitor.PortPath().c_str(), 1);
        ASSERT_TRUE(sender.Ok());
        sender.Start();
        TransmitPeerPort = sender.Port();
        // What the main window's cuff commands do.
        sink.on_start_pressure = [] { SendStartPressure(&MonitorPort); };
        sink.on_stop_pressure = [] { SendStopPressure(&MonitorPort); };
    }
    void TearDown() override {
        StopMonitorLink(10000);
        TransmitDestroy(TransmitGlobalClient.load());
        sender.Stop();
        temp.reset();
    }
    // The client, created here as a later configuration would, and
    // connected with its hello.
    void CreateClient() {
        TransmitGlobalClient = TransmitCreate();
        ASSERT_EQ(TransmitHello(TransmitGlobalClient.load()), 0);
        ASSERT_TRUE(sender.WaitForConnections(1, 2000));
    }
    long Received(int byte) {
        auto got = monitor.Received();
        return std::count(got.begin(), got.end(), byte);
    }
    long Calls(const std::string& call) {
        auto calls = sink.Calls();
        return std::count(calls.begin(), calls.end(), call);
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
    monitorsim::MonitorSimulator monitor;
    cs::CommandSender sender;
    linktest::RecordingSink sink;
};

TEST_F(CommandLinkPoll, StartAndStopCommandsReachTheMonitorThroughTheRunningLink) {
    CreateClient();
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(WaitFor([&] { return Calls("SetSpO2(97)") > 0; }));

    ASSERT_TRUE(sender.Send(cs::Record(cs::CommandPayload(cs::kStartCuff))));
    EXPECT_TRUE(WaitFor([&] { return Received(0xA1) == 1; }, seconds(5)));
    EXPECT_EQ(Calls("OnStartPressure()"), 1);
    EXPECT_TRUE(WaitFor([&] { return sink.CuffMeasurement(); }, seconds(3)));

    ASSERT_TRUE(sender.Send(cs::Record(cs::CommandPayload(cs::kStopCuff))));
    EXPECT_TRUE(WaitFor([&] { return Received(0xA2) == 1; }, seconds(5)));
    EXPECT_EQ(Calls("OnStopPressure()"), 1);

    // Other first bytes, empty records and the special payloads ask for
    // nothing; a record cut short fails the poll and closes the connection.
    // The link goes on reading the monitor all the while.
    for (const cs::Bytes& payload : {cs::CommandPayload(3), cs::Bytes{}, cs::Special(0)})
        ASSERT_TRUE(sender.Send(cs::Record(payload)));
    cs::Bytes cut = cs::Record(cs::CommandPayload(cs::kStartCuff));
    cut.pop_back();
    ASSERT_TRUE(sender.Send(cut));
    EXPECT_TRUE(WaitFor([] { return !TransmitGlobalClient.load()->socket.IsOpen(); }, seconds(15)));
    sink.Clear();
    EXPECT_TRUE(WaitFor([&] { return Calls("SetSpO2(97)") > 0; }));
    EXPECT_EQ(Received(0xA1), 1);
    EXPECT_EQ(Received(0xA2), 1);
    EXPECT_EQ(Calls("OnStartPressure()") + Calls("OnStopPressure()"), 0);
    EXPECT_EQ(sender.Connections(), 1) << "the poll does not connect by itself";
}

TEST_F(CommandLinkPoll, ThePollRunsOnTheFirstPassAndOnEvery50thAfterIt) {
    CreateClient();
    // Two commands waiting before the link starts: the first pass takes one,
    // the 51st the other.
    ASSERT_TRUE(sender.Send(cs::Record(cs::CommandPayload(cs::kStopCuff))));
    ASSERT_TRUE(sender.Send(cs::Record(cs::CommandPayload(cs::kStopCuff))));
    std::this_thread::sleep_for(milliseconds(50));
    std::mutex mutex;
    std::vector<int> polled_at;
    sink.on_stop_pressure = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        polled_at.push_back(sink.Passes());
    };
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(WaitFor([&] { return sink.Passes() > 102; }, seconds(20)));
    ASSERT_TRUE(StopMonitorLink(10000));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(polled_at, (std::vector<int>{1, 51}));
}

TEST_F(CommandLinkPoll, WithoutAClientTheLinkNeverConnects) {
    ASSERT_EQ(TransmitGlobalClient.load(), nullptr);
    ASSERT_TRUE(StartMonitorLink(&sink));
    // Three polls: the first pass, the 51st and the 101st.
    ASSERT_TRUE(WaitFor([&] { return sink.Passes() > 101; }, seconds(20)));
    ASSERT_TRUE(StopMonitorLink(10000));
    EXPECT_EQ(sender.Connections(), 0);
    EXPECT_TRUE(sender.Received().empty());
    EXPECT_EQ(Calls("OnStartPressure()") + Calls("OnStopPressure()"), 0);
    EXPECT_EQ(Received(0xA1) + Received(0xA2), 0);
}

}  // namespace
