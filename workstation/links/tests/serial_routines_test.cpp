/*
 * Tests the serial routines against a pseudo-terminal that plays the peer. SetUp opens a port on
 * the terminal's line and calls CleanShowStr, so each test's ShownTexts checks see only what that
 * test produced. Each test then writes bytes from the line side, holds them back, or holds the
 * port's output. It checks the return codes, the bytes received, the elapsed time, whether the
 * port is still open, and what linktest::ShownTexts has collected. One test installs
 * PausingPeerClock through SerialRoutinesClock, so the read's waiting is counted in simulated
 * milliseconds instead of wall time.
 */
#include "workstation/links/serial_routines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/test_system.h"
#include "workstation/links/tests/link_test_support.h"

namespace {

using namespace std::chrono;
using linktest::Bytes;

// `line` is the terminal the tests write and read as the peer; `port` is the SerialPort the
// routines under test use on its other end.
class SerialRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp ends the set-up and fails the test, so no test body runs without a
        // working terminal and an open port.
        ASSERT_TRUE(line.Ok());
        port.Assign(linktest::OpenLinePort(line));
        ASSERT_TRUE(port.IsOpen());
        CleanShowStr();
    }
    // Everything the link has written so far.
    std::vector<unsigned char> Sent(int wait_ms = 200) {
        std::vector<unsigned char> sent;
        unsigned char buffer[256];
        while (int n = line.Read(buffer, sizeof buffer, wait_ms)) sent.insert(sent.end(), buffer, buffer + n);
        return sent;
    }
    // Output held, as by a peer's flow control: nothing more goes out.
    void HoldLine() { ASSERT_TRUE(platform::test::HoldTerminalOutput(port.Handle())); }
    platform::PseudoTerminal line;
    platform::SerialPort port;
};

// The chunks 1 2, 3 and 4 5 6 arrive 60 ms apart. One exact read must gather all six in order
// across several partial reads, return 0 and leave the port open.
TEST_F(SerialRoutines, ExactReadCollectsChunksInOrder) {
    std::thread peer([this] {
        for (auto chunk : {Bytes({1, 2}), Bytes({3}), Bytes({4, 5, 6})}) {
            std::this_thread::sleep_for(milliseconds(60));
            line.Write(chunk.data(), chunk.size());
        }
    });
    unsigned char got[6] = {};
    EXPECT_EQ(ReadPortExact(&port, got, 6), 0);
    peer.join();
    EXPECT_EQ(std::vector<unsigned char>(got, got + 6), Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(port.IsOpen());
}

// Only 2 of the 4 asked-for bytes ever arrive. The limits of 900 and 2500 ms bound a wait of about
// one second with room for scheduling. The bytes already read stay in `got`, and a later read on
// the closed port also gives -8.
TEST_F(SerialRoutines, SilentPeerCostsAboutOneSecondAndClosesThePort) {
    line.Write("\x07\x08", 2);
    unsigned char got[4] = {};
    auto start = steady_clock::now();
    EXPECT_EQ(ReadPortExact(&port, got, 4), -8);
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(900));
    EXPECT_LT(took, milliseconds(2500));
    EXPECT_EQ(got[0], 7) << "bytes read stay in the buffer";
    EXPECT_EQ(got[1], 8);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(linktest::ShownTexts().empty()) << "an exact read reports nothing";
    EXPECT_EQ(ReadPortExact(&port, got, 1), -8) << "closed port";
}

// The routines' clock for one test: it moves only as the reader sleeps.
// When it reaches `at` it puts `bytes` on the line and waits until the port
// has them, as a peer does that sends them after that pause.
class PausingPeerClock : public platform::Clock {
public:
    // The clock is installed for the routines as soon as it is built and removed when it is
    // destroyed. Its scope must therefore cover the whole read, and only one such clock can be
    // installed at a time.
    PausingPeerClock(platform::PseudoTerminal& line, int port, int64_t at, std::vector<unsigned char> bytes)
        : line_(line), port_(port), at_(at), bytes_(std::move(bytes)) {
        SerialRoutinesClock().Set(this);
    }
    ~PausingPeerClock() override { SerialRoutinesClock().Set(nullptr); }
    int64_t NowMs() override { return now_; }
    std::time_t WallNow() override { return 1700000000; }
    // When the reader sleeps past `at` the bytes are written once, then cleared so they are never
    // written again. The call blocks until the port sees them, so the reader's next attempt finds
    // them. With `at` at INT64_MAX nothing is ever written.
    void SleepMs(int64_t ms) override {
        now_ += ms;
        if (now_ >= at_ && !bytes_.empty()) {
            line_.Write(bytes_.data(), bytes_.size());
            bytes_.clear();
            platform::test::WaitForInput(port_, 5000);
        }
    }

private:
    platform::PseudoTerminal& line_;
    const int port_;
    const int64_t at_;
    std::vector<unsigned char> bytes_;
    // Simulated time starts at 0 and moves only in SleepMs, so after a read NowMs is exactly the
    // total the reader slept.
    int64_t now_ = 0;
};

// After a stop request a read ends early only on a line that has been
// silent for kSilentLineMs; a pause shorter than that, such as a sender on
// a busy machine makes, is read through.
TEST_F(SerialRoutines, StopRequestEndsAReadOnlyOnASilentLine) {
    struct Case {
        const char* name;
        int64_t pause_ms;  // after the first byte; -1: nothing more comes
        int result;
        int64_t took_ms;
    };
    // For example, with a 300 ms pause the clock writes 2 3 4 when it reaches 300. The read
    // completes with 0 and NowMs is 300. With no bytes the read gives up at exactly kSilentLineMs
    // with -8.
    const Case cases[] = {
        {"a sender's pause of 300 ms", 300, 0, 300},
        {"a pause just short of silence", kSilentLineMs - 10, 0, kSilentLineMs - 10},
        {"a silent line", -1, -8, kSilentLineMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!port.IsOpen()) port.Assign(linktest::OpenLinePort(line));
        ASSERT_TRUE(port.IsOpen());
        std::atomic<int> stop{1};
        line.Write("\x01", 1);
        // Byte 1 is waited for before the clock is installed, so the read starts with one byte at
        // hand and real-time delivery does not touch the simulated count.
        ASSERT_TRUE(platform::test::WaitForInput(port.Handle(), 5000));
        // A pause of -1 becomes INT64_MAX, which makes SleepMs never write the remaining bytes.
        PausingPeerClock clock(line, port.Handle(), c.pause_ms < 0 ? INT64_MAX : c.pause_ms, Bytes({2, 3, 4}));
        unsigned char got[4] = {};
        EXPECT_EQ(ReadPortExact(&port, got, 4, &stop), c.result);
        EXPECT_EQ(clock.NowMs(), c.took_ms);
        if (c.result == 0) {
            EXPECT_EQ(std::vector<unsigned char>(got, got + 4), Bytes({1, 2, 3, 4}));
            EXPECT_TRUE(port.IsOpen());
        } else {
            EXPECT_FALSE(port.IsOpen());
        }
        port.Close();
    }
}

// A stop request does not cut a read on a live line: bytes that come with
// pauses longer than one attempt still complete it.
TEST_F(SerialRoutines, StopRequestKeepsReadingWhileBytesArrive) {
    std::atomic<int> stop{0};
    std::thread peer([this] {
        // Nine bytes, 0 to 8, leave 25 ms apart. The first read takes byte 0 and the second read
        // takes 1 to 8.
        for (unsigned char b = 0; b <= 8; ++b) {
            line.Write(&b, 1);
            std::this_thread::sleep_for(milliseconds(25));
        }
    });
    unsigned char first = 0xFF;
    EXPECT_EQ(ReadPortExact(&port, &first, 1, &stop), 0);  // the line is live
    // The stop request is set before the second read, yet bytes keep coming, so that read must
    // still return 0 with all eight.
    stop = 1;
    unsigned char got[8] = {};
    EXPECT_EQ(ReadPortExact(&port, got, 8, &stop), 0);
    peer.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 8), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SerialRoutines, SyncHunt) {
    const unsigned char sync[] = {0xCA, 0xDA, 0xE7, 0xC7};
    struct Case {
        const char* name;
        std::vector<unsigned char> stream;
        int budget;
        std::vector<unsigned char> header;
        std::vector<unsigned char> left;  // on the line after the hunt: not taken by it
    };
    // In "after noise" the first full match starts at the sixth byte, and seven bytes are taken
    // from it. In "a second CA" the match that starts at the first CA fails, and the next sync
    // after 0x99 is found. In "budget spent" five bytes (10 20 30 CA DA) use up the budget: the
    // partial match CA DA is in the header, the rest stays zero, and E7 C7 remain on the line.
    const Case cases[] = {
        {"at once", Bytes({0xCA, 0xDA, 0xE7, 0xC7, 0x11, 0x22, 0x33, 0x70, 0xA6}), 1000,
         Bytes({0xCA, 0xDA, 0xE7, 0xC7, 0x11, 0x22, 0x33}), Bytes({0x70, 0xA6})},
        {"after noise", Bytes({0x00, 0xDA, 0xCA, 0xDA, 0x01, 0xCA, 0xDA, 0xE7, 0xC7, 0xCA, 0xDA, 0xE7, 0xC7}), 1000,
         Bytes({0xCA, 0xDA, 0xE7, 0xC7, 0xCA, 0xDA, 0xE7}), Bytes({0xC7})},
        {"a second CA breaks the match",
         Bytes({0xCA, 0xCA, 0xDA, 0xE7, 0xC7, 0x99, 0xCA, 0xDA, 0xE7, 0xC7, 1, 2, 3, 4, 5}), 1000,
         Bytes({0xCA, 0xDA, 0xE7, 0xC7, 1, 2, 3}), Bytes({4, 5})},
        {"budget spent", Bytes({0x10, 0x20, 0x30, 0xCA, 0xDA, 0xE7, 0xC7}), 5, Bytes({0xCA, 0xDA, 0, 0, 0, 0, 0}),
         Bytes({0xE7, 0xC7})},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(line.Write(c.stream.data(), c.stream.size())) << c.name;
        ASSERT_TRUE(platform::test::WaitForInput(port.Handle(), 5000));
        unsigned char header[7] = {};
        EXPECT_EQ(ReadUntilSync(&port, header, 7, c.budget, sync, 4), 0) << c.name;
        EXPECT_EQ(std::vector<unsigned char>(header, header + 7), c.header) << c.name;
        // The buffer has eight spare places, so bytes the hunt left beyond the expected ones would
        // show up as a mismatch. A negative count is taken as none.
        std::vector<unsigned char> left(c.left.size() + 8);
        const int n = port.ReadAvailable(left.data(), left.size());
        left.resize(static_cast<std::size_t>(std::max(n, 0)));
        EXPECT_EQ(left, c.left) << c.name;
    }
    // A silent line ends the hunt with the read's code.
    unsigned char header[7];
    // With nothing on the line the hunt returns the read's -8 and the port is closed.
    EXPECT_EQ(ReadUntilSync(&port, header, 7, 1000, sync, 4), -8);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialRoutines, OneByteCommands) {
    EXPECT_EQ(SendStartPressure(&port), 0);
    EXPECT_EQ(SendStopPressure(&port), 0);
    EXPECT_EQ(SendPressureStatusRequest(&port), 0);
    EXPECT_EQ(SendDataRequest(&port), 0);
    // The commands go out in call order as single bytes A1 A2 A0 0E, and none of them shows a
    // text.
    EXPECT_EQ(Sent(), Bytes({0xA1, 0xA2, 0xA0, 0x0E})) << "one byte each, nothing else";
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

// With output held the command is not confirmed. It returns -6 after at least 950 ms, closes the
// port and shows exactly one text.
TEST_F(SerialRoutines, UnconfirmedCommandIsShownAndClosesThePort) {
    HoldLine();
    auto start = steady_clock::now();
    EXPECT_EQ(SendStartPressure(&port), -6);
    EXPECT_GE(steady_clock::now() - start, milliseconds(950));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(linktest::ShownTexts(), std::vector<std::string>{"Истек таймаут соединения"});
}

TEST_F(SerialRoutines, ClosedPortIsLeftAlone) {
    // ClosePort gives 1 on an open port and -1 on one already closed. Every command on the closed
    // port returns -1 and writes nothing.
    EXPECT_EQ(ClosePort(&port), 1);
    EXPECT_EQ(ClosePort(&port), -1);
    EXPECT_EQ(SendStartPressure(&port), -1);
    EXPECT_EQ(SendStopPressure(&port), -1);
    EXPECT_EQ(SendPressureStatusRequest(&port), -1);
    EXPECT_EQ(SendDataRequest(&port), -1);
    EXPECT_TRUE(Sent(50).empty());
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

// The first write goes through. With output held, the second write ends with -8 after six attempts
// of 1000 ms, closes the port and shows no text.
TEST_F(SerialRoutines, ExactWriteGivesUpOnAFullLineAfterItsBudget) {
    const unsigned char frame[] = {1, 2, 3};
    EXPECT_EQ(WritePortExact(&port, frame, 3), 0);
    EXPECT_EQ(Sent(), Bytes({1, 2, 3}));
    HoldLine();
    auto start = steady_clock::now();
    EXPECT_EQ(WritePortExact(&port, frame, 3), -8);
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(5900)) << "six attempts of 1000 ms";
    EXPECT_LT(took, milliseconds(8000));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(linktest::ShownTexts().empty()) << "an exact write reports nothing";
}

// Starting at offset 1 of 9 8 7 6 5, three bytes 8 7 6 are copied and the offset advances by the
// count taken, to 4.
TEST(TakeBytes, CopiesAndAdvances) {
    const unsigned char area[] = {9, 8, 7, 6, 5};
    unsigned char out[3] = {};
    int offset = 1;
    EXPECT_EQ(TakeBytes(area, &offset, out, 3), 0);
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), Bytes({8, 7, 6}));
}

}  // namespace
