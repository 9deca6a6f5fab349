// A simulator of three CAN infusion pumps on the simulated bus: it hosts the
// bus (a Unix-domain socket that the USB-CAN library's "sim:" setting names),
// decodes the host's init, "^" and speed messages, moves each pump as its last
// speed step says, and sends a status message for each pump after every
// command and every second.
//
// Status message of pump n: identifier 0x100 + n, 8 data bytes: motion word
// (step + 20) little-endian, the pump number little-endian, the pump's amount
// counter big-endian, two zero bytes.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/usbcan/sim_bus.h"

namespace cansim {

constexpr int kPumpCount = 3;
constexpr uint32_t kHostToPumpsId = 2;
constexpr uint32_t kStatusIdBase = 0x100;
constexpr int kStatusPeriodMs = 1000;

struct Command {
    enum Kind { Init, Up, Speed, Unknown } kind = Unknown;
    int pump = 0;   // Speed: 1 to 3
    int step = 0;   // Speed: -20 to 20
    int value = 0;  // Init: v
    UcanMessage raw;
};
// What a host message means; Unknown for anything else (another identifier,
// a pump number or speed byte out of range).
Command DecodeCommand(const UcanMessage& message);

struct PumpState {
    int step = 0;
    int amount = 0;  // grows by the step each second while the pump runs forward
};
// The status message of pump n in the state.
UcanMessage StatusMessage(int pump, const PumpState& state);

class CanPumpSimulator {
public:
    explicit CanPumpSimulator(const std::string& bus_path);
    ~CanPumpSimulator();
    CanPumpSimulator(const CanPumpSimulator&) = delete;
    CanPumpSimulator& operator=(const CanPumpSimulator&) = delete;

    bool Ok() const { return hub_.Ok(); }
    const std::string& BusPath() const { return hub_.Path(); }
    void Start();
    void Stop();
    // Nodes connected to the bus.
    int Nodes() const { return hub_.Nodes(); }

    std::vector<Command> Commands() const;
    PumpState Pump(int pump) const;
    // Sends a status message with these data bytes (identifier 0x100).
    void SendStatus(const std::array<uint8_t, 8>& data);
    // While on, status messages go out back to back instead of each second.
    void SetFlood(bool on);
    // While off, the pumps send no status of their own (SendStatus still
    // works), so that a test decides every status the host sees.
    void SetOwnStatuses(bool on);
    // Called on the bus's thread with each command as it arrives, before
    // the pumps answer it: what stood elsewhere when a command reached the
    // pumps. Empty: none.
    void SetOnCommand(std::function<void(const Command&)> hook);

private:
    void OnFrame(const UcanMessage& frame);
    void SendStates(int only_pump);
    void Tick();

    platform::usbcan::SimBusHub hub_;
    mutable std::mutex mutex_;  // everything below
    std::condition_variable wake_;
    bool running_ = false;
    bool flood_ = false;
    bool own_statuses_ = true;
    std::array<PumpState, kPumpCount + 1> pumps_{};
    std::vector<Command> commands_;
    std::function<void(const Command&)> on_command_;
    std::thread ticker_;
};

}  // namespace cansim
