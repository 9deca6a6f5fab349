#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "platform/serial.h"
#include "platform/testing/serial_faults.h"

namespace {

using platform::SerialPort;
using platform::SerialSettings;
using platform::SerialStep;

// Opens and sets up a port the way the links do, stopping at the first
// failing step.
int SetUpPort(const std::string& path) {
    int fd = platform::OpenSerialDevice(path);
    if (fd < 0) return fd;
    SerialSettings settings;
    bool ok = platform::ReadSerialSettings(fd, settings) &&
              platform::SetSerialLineFormat(settings, 115200) &&
              platform::SetSerialReadReturnsAtOnce(fd) &&
              platform::ApplySerialSettings(fd, settings);
    if (!ok) {
        SerialPort(fd).Close();
        return -1;
    }
    return fd;
}

TEST(ComPortPath, MappedByEnvironmentElseTtyS) {
    ::unsetenv("KAVREL_COM7");
    EXPECT_EQ(platform::ComPortPath(7), "/dev/ttyS6");
    EXPECT_EQ(platform::ComPortPath(1), "/dev/ttyS0");
    ::setenv("KAVREL_COM7", "/tmp/monitor-line", 1);
    EXPECT_EQ(platform::ComPortPath(7), "/tmp/monitor-line");
    ::unsetenv("KAVREL_COM7");
}

TEST(SerialPort, OpenedPortIsExclusiveUntilClosed) {
    platform::PseudoTerminal line;
    ASSERT_TRUE(line.Ok());
    SerialPort first(SetUpPort(line.SlavePath()));
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(platform::OpenSerialDevice(line.SlavePath()), -1) << "locked by the first opener";
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(first.Handle(), -1);
    EXPECT_EQ(first.Close(), -1) << "closing a closed port does nothing";
    SerialPort second(SetUpPort(line.SlavePath()));
    EXPECT_TRUE(second.IsOpen()) << "the lock goes with the close";
}

// The system gives a freed pseudo-terminal to the next pair opened, so a
// closed pair's path must lead nowhere: a link that still scans it never
// reaches the line of whoever opened a pair next.
TEST(PseudoTerminal, AClosedPairsPathLeadsNowhereWhenTheNextPairOpens) {
    auto first = std::make_unique<platform::PseudoTerminal>();
    ASSERT_TRUE(first->Ok());
    const std::string path = first->SlavePath();
    EXPECT_GE(SerialPort(SetUpPort(path)).Handle(), 0);
    first.reset();
    platform::PseudoTerminal next;
    ASSERT_TRUE(next.Ok());
    EXPECT_NE(next.SlavePath(), path);
    EXPECT_EQ(platform::OpenSerialDevice(path), -1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path())) << "nothing left behind";
}

TEST(SerialPort, EverySetUpStepCanFail) {
    platform::PseudoTerminal line;
    ASSERT_TRUE(line.Ok());
    for (SerialStep step : {SerialStep::Open, SerialStep::ReadSettings, SerialStep::SetTimeouts,
                            SerialStep::ApplySettings, SerialStep::BuildLineFormat}) {
        platform::FailSerialStepForTest(step);
        EXPECT_EQ(SetUpPort(line.SlavePath()), -1) << "step " << static_cast<int>(step);
        platform::FailSerialStepForTest(std::nullopt);
        // A failed set-up leaves the port free for the next attempt.
        SerialPort port(SetUpPort(line.SlavePath()));
        EXPECT_TRUE(port.IsOpen()) << "after step " << static_cast<int>(step);
    }
    EXPECT_EQ(SetUpPort("/nonexistent/tty"), -1);
    // Something that opens but is no terminal fails at reading the settings.
    char file[] = "/tmp/serial-test-XXXXXX";
    int tmp = ::mkstemp(file);
    ASSERT_GE(tmp, 0);
    ::close(tmp);
    EXPECT_EQ(SetUpPort(file), -1);
    std::remove(file);
}

TEST(SerialPort, BytesCrossTheLineBothWaysRaw) {
    platform::PseudoTerminal line;
    ASSERT_TRUE(line.Ok());
    SerialPort port(SetUpPort(line.SlavePath()));
    ASSERT_TRUE(port.IsOpen());

    // Bytes a terminal would otherwise edit or translate: CR, LF, ^C, DEL, ^S.
    const unsigned char out[] = {0x0E, 0x0D, 0x0A, 0x03, 0x7F, 0x13, 0xA1};
    EXPECT_EQ(port.Write(out, sizeof out, 1000), static_cast<int>(sizeof out));
    unsigned char got[16] = {};
    int n = 0;
    for (int i = 0; i < 50 && n < static_cast<int>(sizeof out); ++i) n += line.Read(got + n, sizeof got - n, 100);
    ASSERT_EQ(n, static_cast<int>(sizeof out));
    EXPECT_EQ(std::vector<unsigned char>(got, got + n), std::vector<unsigned char>(out, out + sizeof out));

    unsigned char buffer[16];
    EXPECT_EQ(port.ReadAvailable(buffer, sizeof buffer), 0) << "nothing has arrived; no wait";
    ASSERT_TRUE(line.Write(out, sizeof out));
    n = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (n < static_cast<int>(sizeof out) && std::chrono::steady_clock::now() < until)
        n += port.ReadAvailable(buffer + n, sizeof buffer - n);
    ASSERT_EQ(n, static_cast<int>(sizeof out));
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + n), std::vector<unsigned char>(out, out + sizeof out));

    port.Close();
    EXPECT_EQ(port.ReadAvailable(buffer, 1), -1);
    EXPECT_EQ(port.Write(out, 1, 10), -1);
}

TEST(SerialPort, FullLineTimesOutAndVanishedPeerGivesNothing) {
    platform::PseudoTerminal line;
    ASSERT_TRUE(line.Ok());
    SerialPort port(SetUpPort(line.SlavePath()));
    ASSERT_TRUE(port.IsOpen());
    // Output held, as by a peer's flow control: a write waits its time and
    // reports nothing written.
    ASSERT_EQ(::tcflow(port.Handle(), TCOOFF), 0);
    std::vector<unsigned char> block(16, 0x55);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Write(block.data(), 1, 200), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));

    line.Close();
    unsigned char b;
    EXPECT_EQ(port.ReadAvailable(&b, 1), 0);
    EXPECT_EQ(port.Write(&b, 1, 100), 0);
    EXPECT_TRUE(port.IsOpen()) << "the variable's owner decides when to close";
}

}  // namespace
