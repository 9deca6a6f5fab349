/*
 * Decodes host messages from the simulated CAN bus into commands, encodes pump status messages,
 * and runs three simulated pumps. Start gives OnFrame to the hub as its receive callback and
 * launches Tick on its own thread. Both share pumps_, commands_ and the flags under mutex_.
 * OnFrame records each command, applies speed steps, calls the test hook outside the lock and
 * answers with statuses; Tick advances the amounts each period and sends statuses, or sends them
 * back to back while flood is on.
 */
#include "tools/can_pump_simulator.h"

#include <chrono>

namespace cansim {

Command DecodeCommand(const UcanMessage& m) {
    Command c;
    c.raw = m;
    if (m.id != kHostToPumpsId || m.length != 8) return c;
    const uint8_t* d = m.data;
    // Init needs byte 0 and bytes 2 and 3 to be zero, and carries its value in byte 1; none of
    // these branches looks at bytes 4 to 7.
    if (d[0] == 0x00 && d[2] == 0 && d[3] == 0) {
        c.kind = Command::Init;
        c.value = d[1];
    } else if (d[0] == 0x03 && d[1] == 0x00 && d[2] == 0x01) {
        c.kind = Command::Up;
    } else if (d[0] >= 1 && d[0] <= kPumpCount && d[1] == 0 && d[2] == 0 && d[3] <= 40) {
        c.kind = Command::Speed;
        c.pump = d[0];
        c.step = d[3] - 20;
    }
    return c;
}

UcanMessage StatusMessage(int pump, const PumpState& state) {
    UcanMessage m;
    m.id = kStatusIdBase + static_cast<uint32_t>(pump);
    m.length = 8;
    // Undoes the decode offset: step -3 gives word 17, so data[0] = 0x11 and data[1] = 0; amount
    // 300 (0x012C) gives data[4] = 0x01 and data[5] = 0x2C.
    const int word = state.step + 20;
    m.data[0] = static_cast<uint8_t>(word & 0xFF);
    m.data[1] = static_cast<uint8_t>(word >> 8);
    m.data[2] = static_cast<uint8_t>(pump);
    m.data[3] = 0;
    m.data[4] = static_cast<uint8_t>((state.amount >> 8) & 0xFF);
    m.data[5] = static_cast<uint8_t>(state.amount & 0xFF);
    return m;
}

CanPumpSimulator::CanPumpSimulator(const std::string& bus_path) : hub_(bus_path) {}

CanPumpSimulator::~CanPumpSimulator() { Stop(); }

void CanPumpSimulator::Start() {
    if (!Ok()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock so a second Start starts neither the hub nor a second ticker.
        if (running_) return;
        running_ = true;
    }
    hub_.Start([this](const UcanMessage& frame) { OnFrame(frame); });
    ticker_ = std::thread([this] { Tick(); });
}

void CanPumpSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    // The ticker is joined before the hub stops, since Tick sends through hub_.
    if (ticker_.joinable()) ticker_.join();
    hub_.Stop();
}

std::vector<Command> CanPumpSimulator::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

PumpState CanPumpSimulator::Pump(int pump) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Index 0 of pumps_ is unused; an out-of-range pump gets a default state.
    return pump >= 1 && pump <= kPumpCount ? pumps_[pump] : PumpState{};
}

void CanPumpSimulator::SetFlood(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flood_ = on;
    }
    // Waking the ticker makes flood take effect at once instead of at the next period.
    wake_.notify_all();
}

void CanPumpSimulator::SetOwnStatuses(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    own_statuses_ = on;
}

void CanPumpSimulator::SendStatus(const std::array<uint8_t, 8>& data) {
    UcanMessage m;
    m.id = kStatusIdBase;
    m.length = 8;
    for (int i = 0; i < 8; ++i) m.data[i] = data[i];
    hub_.Send(m);
}

void CanPumpSimulator::SetOnCommand(std::function<void(const Command&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_command_ = std::move(hook);
}

void CanPumpSimulator::OnFrame(const UcanMessage& frame) {
    const Command c = DecodeCommand(frame);
    std::function<void(const Command&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(c);
        if (c.kind == Command::Speed) pumps_[c.pump].step = c.step;
        // The hook is copied under the lock and called after it is released, so a hook may call
        // Commands or Pump without locking mutex_ twice.
        hook = on_command_;
    }
    if (hook) hook(c);
    // A speed command answers with its own pump's status, init and "^" with all three, an unknown
    // message with none.
    if (c.kind == Command::Speed) SendStates(c.pump);
    else if (c.kind != Command::Unknown) SendStates(0);
}

void CanPumpSimulator::SendStates(int only_pump) {
    std::vector<UcanMessage> messages;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Own statuses off suppresses both command replies and periodic statuses, before any
        // message is built.
        if (!own_statuses_) return;
        for (int pump = 1; pump <= kPumpCount; ++pump)
            if (only_pump == 0 || pump == only_pump) messages.push_back(StatusMessage(pump, pumps_[pump]));
    }
    for (const UcanMessage& m : messages) hub_.Send(m);
}

void CanPumpSimulator::Tick() {
    using namespace std::chrono;
    auto next = steady_clock::now() + milliseconds(kStatusPeriodMs);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The wait is skipped while flooding; it ends early only when Stop clears running_ or
            // flood turns on.
            if (!flood_) wake_.wait_until(lock, next, [this] { return !running_ || flood_; });
            if (!running_) return;
            // Amounts advance only once per period even while flooding; only forward steps count,
            // modulo 65536: 65535 plus step 3 gives 2.
            if (steady_clock::now() >= next) {
                // Adding the period to the old deadline, not to now, keeps the one-second cadence
                // from drifting.
                next += milliseconds(kStatusPeriodMs);
                for (int pump = 1; pump <= kPumpCount; ++pump) {
                    PumpState& p = pumps_[pump];
                    if (p.step > 0) p.amount = (p.amount + p.step) & 0xFFFF;
                }
            } else if (!flood_) {
                // Woken before the deadline without flood (flood turned on and off again): wait
                // again without sending.
                continue;
            }
        }
        SendStates(0);
    }
}

}  // namespace cansim
