// A simulator of AITECS infusion pumps on a serial line (a pseudo-terminal).
// It speaks the pumps' frame protocol with a frame code of its own: 0xC0, the
// body stuffed with 0x7D, the CRC-16 (low byte first), 0xC1. It echoes the
// handshake and sends its ready report, answers polls with the three pumps'
// states, and records every frame it receives, stops included. Switches make
// it fail the opening in each way a link checks for, or miss poll replies.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pseudo_terminal.h"

namespace aitecssim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kFrameStart = 0xC0;
constexpr uint8_t kFrameEnd = 0xC1;
constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kBodyMark = 0x13;
constexpr uint8_t kHandshake = 0x00;
constexpr uint8_t kPoll = 0x11;
constexpr uint8_t kStop = 0x43;
constexpr int kPumpCount = 3;

// The pumps' CRC over an unstuffed body: register 0xFFFF, message bits in
// from the most significant, 0x1021 on each bit shifted out.
uint16_t PumpCrc(const uint8_t* body, std::size_t n);
// A whole frame: address × 2, 0x13, 0x00, command, argument, payload, CRC.
Bytes MakeFrame(int address, uint8_t command, uint8_t argument, const Bytes& payload = {});
// A frame built from a body as it stands (the ready report's body is not of
// the command form).
Bytes MakeFrameOfBody(const Bytes& body);
// The body between 0xC0 and 0xC1 of a whole frame, unstuffed, CRC bytes
// included; false when the frame does not start and end right.
bool Unstuff(const Bytes& frame, Bytes& body);

// The 8 bytes that follow the handshake's echo.
Bytes ReadyReport();

struct ReceivedFrame {
    int64_t atMs = 0;  // steady clock
    Bytes raw;         // 0xC0 to 0xC1 as received
    int address = -1;
    uint8_t command = 0;
    uint8_t argument = 0;
    bool crcOk = false;
};

enum class Opening { Answer, NoAnswer, WrongEcho, WrongByteAfter };

class AitecsPumpSimulator {
public:
    AitecsPumpSimulator();
    ~AitecsPumpSimulator();
    AitecsPumpSimulator(const AitecsPumpSimulator&) = delete;
    AitecsPumpSimulator& operator=(const AitecsPumpSimulator&) = delete;

    bool Ok() const { return line_.Ok(); }
    // The path a link opens as its port.
    const std::string& PortPath() const { return line_.SlavePath(); }
    void Start();
    void Stop();

    // How the handshake is answered.
    std::atomic<Opening> opening{Opening::Answer};
    // While set, polls get no reply.
    std::atomic<bool> miss_polls{false};
    // Closes the line for good `delay_ms` after replying to poll number
    // `poll` (counted from 1), as a pump that is switched off between polls.
    void VanishAfterPoll(int poll, int delay_ms);
    bool Vanished() const { return vanished_.load(); }

    std::vector<ReceivedFrame> Received() const;
    std::vector<ReceivedFrame> Received(uint8_t command) const;
    // Whether pump n (1 to 3) has been stopped.
    bool Stopped(int pump) const;

private:
    void Run();
    void Handle(const Bytes& raw);

    platform::PseudoTerminal line_;
    std::atomic<bool> running_{false};
    std::atomic<bool> vanished_{false};
    std::atomic<int> vanish_poll_{0};
    std::atomic<int> vanish_delay_ms_{0};
    int polls_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;  // received_ and stopped_
    std::vector<ReceivedFrame> received_;
    bool stopped_[kPumpCount + 1] = {};
};

}  // namespace aitecssim
