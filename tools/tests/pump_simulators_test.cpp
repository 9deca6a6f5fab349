// The pump simulators on their own: the AITECS simulator's frame code and
// answers on a pseudo-terminal, the CAN simulator's decoding and status
// messages on the simulated bus.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/usbcan/sim_bus.h"
#include "platform/serial.h"
#include "tools/aitecs_pump_simulator.h"
#include "tools/can_pump_simulator.h"

namespace {

using namespace std::chrono;
using aitecssim::Bytes;
namespace fs = std::filesystem;

// The three frames are checked byte for byte. The frame whose fields hold 0xC0, 0x7D and 0xC1 must
// come back unchanged through Unstuff, with its last two bytes left uncompared.
TEST(AitecsFrames, TheFramesThePumpsKnow) {
    EXPECT_EQ(aitecssim::MakeFrame(1, 0x00, 0), (Bytes{0xC0, 0x02, 0x13, 0x00, 0x00, 0x00, 0x4C, 0x29, 0xC1}));
    EXPECT_EQ(aitecssim::MakeFrame(2, 0x11, 0), (Bytes{0xC0, 0x04, 0x13, 0x00, 0x11, 0x00, 0xEC, 0x8A, 0xC1}));
    EXPECT_EQ(aitecssim::MakeFrame(3, 0x43, 0), (Bytes{0xC0, 0x06, 0x13, 0x00, 0x43, 0x00, 0x8C, 0xB6, 0xC1}));
    const Bytes stuffed = aitecssim::MakeFrame(1, 0xC0, 0x7D, {0xC1});
    Bytes body;
    ASSERT_TRUE(aitecssim::Unstuff(stuffed, body));
    ASSERT_EQ(body.size(), 8u);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 6), (Bytes{0x02, 0x13, 0x00, 0xC0, 0x7D, 0xC1}));
    EXPECT_EQ(aitecssim::ReadyReport().size(), 8u);
    EXPECT_EQ(aitecssim::ReadyReport().front(), 0xC0);
}

class AitecsLine : public ::testing::Test {
protected:
    // The simulator must be Ok before its pseudo-terminal is opened. The line is set to 115200 and
    // handed to the port, and only then is the simulator started.
    void SetUp() override {
        ASSERT_TRUE(sim.Ok());
        fd = platform::OpenSerialDevice(sim.PortPath());
        ASSERT_GE(fd, 0);
        platform::SerialSettings settings;
        ASSERT_TRUE(platform::ReadSerialSettings(fd, settings) && platform::SetSerialLineFormat(settings, 115200) &&
                    platform::ApplySerialSettings(fd, settings));
        port.Assign(fd);
        sim.Start();
    }
    // A failed ASSERT here returns from Send only.
    void Send(const Bytes& bytes) { ASSERT_EQ(port.Write(bytes.data(), bytes.size(), 1000), int(bytes.size())); }
    Bytes Answer(std::size_t wanted, milliseconds limit = milliseconds(1000)) {
        Bytes got;
        auto until = steady_clock::now() + limit;
        // Polls every 2 ms until enough bytes have come or the limit runs out, so it can return
        // fewer bytes than wanted, or more because a single read takes up to 64. A negative read
        // count adds nothing.
        while (got.size() < wanted && steady_clock::now() < until) {
            uint8_t buffer[64];
            int n = port.ReadAvailable(buffer, sizeof buffer);
            got.insert(got.end(), buffer, buffer + std::max(n, 0));
            std::this_thread::sleep_for(milliseconds(2));
        }
        return got;
    }
    aitecssim::AitecsPumpSimulator sim;
    platform::SerialPort port;
    int fd = -1;
};

TEST_F(AitecsLine, HandshakeAnswersOfEachOpening) {
    const Bytes handshake = aitecssim::MakeFrame(1, 0x00, 0);
    Bytes report = aitecssim::ReadyReport();
    Send(handshake);
    Bytes expected = handshake;
    expected.insert(expected.end(), report.begin(), report.end());
    // 17 bytes are the nine-byte echo of the handshake followed by the eight-byte ready report.
    EXPECT_EQ(Answer(17), expected);

    // The opening is switched between sends by writing the simulator's field directly.
    sim.opening = aitecssim::Opening::WrongEcho;
    Send(handshake);
    Bytes wrong = Answer(17);
    ASSERT_EQ(wrong.size(), 17u);
    EXPECT_NE(Bytes(wrong.begin(), wrong.begin() + 9), handshake);

    sim.opening = aitecssim::Opening::WrongByteAfter;
    Send(handshake);
    wrong = Answer(17);
    ASSERT_EQ(wrong.size(), 17u);
    EXPECT_EQ(Bytes(wrong.begin(), wrong.begin() + 9), handshake);
    // The echo is right, but the byte after it is not the 0xC0 that the ready report starts with.
    EXPECT_NE(wrong[9], 0xC0);

    sim.opening = aitecssim::Opening::NoAnswer;
    Send(handshake);
    EXPECT_TRUE(Answer(1, milliseconds(200)).empty());
    // All four handshakes were recorded, including the one that got no answer.
    EXPECT_EQ(sim.Received(0x00).size(), 4u);
}

TEST_F(AitecsLine, PollsAnsweredStopsRecordedAndTheLineCanVanish) {
    Send(aitecssim::MakeFrame(2, 0x11, 0));
    Bytes reply = Answer(12);
    Bytes body;
    ASSERT_TRUE(aitecssim::Unstuff(reply, body));
    // The 12-byte reply is compared without its last two bytes.
    EXPECT_EQ(Bytes(body.begin(), body.end() - 2), (Bytes{0x04, 0x13, 0x00, 0x11, 0x00, 1, 1, 1}));

    Send(aitecssim::MakeFrame(2, 0x43, 0));
    sim.miss_polls = true;
    Send(aitecssim::MakeFrame(2, 0x11, 0));
    EXPECT_TRUE(Answer(1, milliseconds(200)).empty());
    // Only the pump that was sent 0x43 is marked stopped.
    EXPECT_TRUE(sim.Stopped(2));
    EXPECT_FALSE(sim.Stopped(1));
    sim.miss_polls = false;
    Send(aitecssim::MakeFrame(2, 0x11, 0));
    ASSERT_TRUE(aitecssim::Unstuff(Answer(12), body));
    EXPECT_EQ(body[6], 0);  // pump 2 stands

    // Counting the polls sent at 698, 706, 711 and 716, the poll that got no answer counts too, so
    // the next send is the fourth.
    sim.VanishAfterPoll(4, 50);  // the fourth poll of this test
    Send(aitecssim::MakeFrame(2, 0x11, 0));
    Answer(12);
    // Waits up to half a second for the line to vanish; after that a write must send nothing.
    for (int i = 0; i < 100 && !sim.Vanished(); ++i) std::this_thread::sleep_for(milliseconds(5));
    EXPECT_TRUE(sim.Vanished());
    const Bytes poll = aitecssim::MakeFrame(2, 0x11, 0);
    EXPECT_LE(port.Write(poll.data(), poll.size(), 100), 0);
}

TEST(CanCommands, DecodingTable) {
    // Builds an eight-byte message for bus id 2 unless another id is given, filling the given
    // bytes from the start.
    auto message = [](std::initializer_list<uint8_t> data, uint32_t id = 2) {
        UcanMessage m;
        m.id = id;
        m.length = 8;
        int i = 0;
        for (uint8_t b : data) m.data[i++] = b;
        return m;
    };
    struct Case {
        UcanMessage m;
        cansim::Command::Kind kind;
        int pump, step, value;
    };
    using K = cansim::Command;
    // For Speed, byte 3 traces to step = byte − 20 over 0x00 to 0x28 (0x14 gives 0), and 0x29 is
    // Unknown. Pump 4 and bus id 3 are Unknown as well.
    for (const Case& c : {Case{message({0, 1, 0, 0, 0, 0, 0, 0}), K::Init, 0, 0, 1},
                          Case{message({3, 0, 1, 0, 0, 0, 0, 0}), K::Up, 0, 0, 0},
                          Case{message({2, 0, 0, 0x14, 0, 0, 0, 0}), K::Speed, 2, 0, 0},
                          Case{message({1, 0, 0, 0x00, 0, 0, 0, 0}), K::Speed, 1, -20, 0},
                          Case{message({3, 0, 0, 0x28, 0, 0, 0, 0}), K::Speed, 3, 20, 0},
                          Case{message({3, 0, 0, 0x29, 0, 0, 0, 0}), K::Unknown, 0, 0, 0},
                          Case{message({4, 0, 0, 0x14, 0, 0, 0, 0}), K::Unknown, 0, 0, 0},
                          Case{message({2, 0, 0, 0x14, 0, 0, 0, 0}, 3), K::Unknown, 0, 0, 0}}) {
        const cansim::Command d = cansim::DecodeCommand(c.m);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.pump, c.pump);
        EXPECT_EQ(d.step, c.step);
        EXPECT_EQ(d.value, c.value);
    }
    const UcanMessage status = cansim::StatusMessage(2, {1, 100});
    // The id is 0x100 plus the pump. Both this check and the later one fit a first byte of 20 plus
    // the step: 0x15 here, and 25 below after step 5.
    EXPECT_EQ(std::vector<uint8_t>(status.data, status.data + 8),
              (std::vector<uint8_t>{0x15, 0, 2, 0, 0x00, 0x64, 0, 0}));
    EXPECT_EQ(status.id, 0x102u);
}

TEST(CanPumps, MotionFollowsTheLastStepWithStatusAfterEachCommandAndEverySecond) {
    platform::test::TempFolder temp("canpumps");
    ASSERT_TRUE(temp.Ok());
    const fs::path folder = temp.Path();
    {
        // The simulator and the host live in an inner scope, so both are destroyed before the
        // temporary folder holding the bus.
        cansim::CanPumpSimulator sim((folder / "bus").string());
        ASSERT_TRUE(sim.Ok());
        sim.Start();
        auto host = platform::usbcan::OpenSimBus(sim.BusPath());
        ASSERT_TRUE(host);
        UcanMessage speed;
        speed.id = 2;
        speed.length = 8;
        speed.data[0] = 2;
        // By the decoding table this is step 5 for pump 2.
        speed.data[3] = 20 + 5;
        ASSERT_EQ(host->Send(speed), kUcanOk);
        std::vector<UcanMessage> got;
        // Receives every 5 ms, appending to `got`, until `done` holds or the limit passes, and
        // returns the final value of `done`.
        auto receive_until = [&](auto done, milliseconds limit) {
            auto until = steady_clock::now() + limit;
            while (!done() && steady_clock::now() < until) {
                host->Receive(got);
                std::this_thread::sleep_for(milliseconds(5));
            }
            return done();
        };
        // The status that follows the command comes first, before the round.
        ASSERT_TRUE(receive_until([&] { return !got.empty(); }, seconds(2)));
        EXPECT_EQ(got[0].id, 0x102u);
        EXPECT_EQ(got[0].data[0], 25);
        EXPECT_EQ(sim.Pump(2).step, 5);
        // The second's round: all three pumps, pump 2 counting its amount.
        ASSERT_TRUE(receive_until([&] { return got.size() >= 4; }, seconds(3)));
        EXPECT_EQ(got[1].id, 0x101u);
        EXPECT_EQ(got[2].id, 0x102u);
        EXPECT_EQ(got[2].data[5], 5);
        EXPECT_EQ(got[3].id, 0x103u);

        sim.SetFlood(true);
        got.clear();
        // With flooding on, more than 300 messages must arrive within two seconds.
        EXPECT_TRUE(receive_until([&] { return got.size() > 300; }, seconds(2)));
        sim.SetFlood(false);
    }
}

}  // namespace
