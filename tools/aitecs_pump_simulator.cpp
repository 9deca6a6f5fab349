/*
 * Simulates the pump side of a framed serial protocol on its own thread. Run reads bytes from the
 * line, cuts them into frames between start and end marks, and hands each one to Handle. Handle
 * unstuffs the frame, checks its CRC, records it under mutex_ and answers handshakes and polls.
 * The received list and the stopped flags are shared with the caller's thread through mutex_,
 * while opening and miss_polls are loaded atomically for each frame. Start begins the thread, Stop
 * joins it, and the destructor calls Stop.
 */
#include "tools/aitecs_pump_simulator.h"

#include <chrono>

namespace aitecssim {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each of the three reserved bytes becomes the escape byte plus a substitute, so a start or end
// mark never appears inside a frame; Unstuff reverses exactly these three pairs.
void PutStuffed(Bytes& out, uint8_t byte) {
    switch (byte) {
        case kFrameStart: out.insert(out.end(), {kEscape, 0xE0}); break;
        case kFrameEnd: out.insert(out.end(), {kEscape, 0xE1}); break;
        case kEscape: out.insert(out.end(), {kEscape, 0x5D}); break;
        default: out.push_back(byte);
    }
}

// A frame of more than this is no frame of the pumps; the simulator forgets it.
constexpr std::size_t kLongestFrame = 1000;

}  // namespace

// Shifts each body bit, high bit first, into the low end of the register and XORs 0x1021 whenever
// a 1 falls out of the top. Handle checks incoming frames with this same function, so both sides
// agree.
uint16_t PumpCrc(const uint8_t* body, std::size_t n) {
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool out = crc & 0x8000;
            crc = static_cast<uint16_t>((crc << 1) | ((body[i] >> bit) & 1));
            if (out) crc ^= 0x1021;
        }
    }
    return crc;
}

Bytes MakeFrameOfBody(const Bytes& body) {
    Bytes frame{kFrameStart};
    for (uint8_t b : body) PutStuffed(frame, b);
    const uint16_t crc = PumpCrc(body.data(), body.size());
    // The CRC goes low byte first and is stuffed like body bytes; Handle compares it in the same
    // order.
    PutStuffed(frame, static_cast<uint8_t>(crc & 0xFF));
    PutStuffed(frame, static_cast<uint8_t>(crc >> 8));
    frame.push_back(kFrameEnd);
    return frame;
}

Bytes MakeFrame(int address, uint8_t command, uint8_t argument, const Bytes& payload) {
    Bytes body;
    body.reserve(5 + payload.size());
    // Body layout is address times two, the body mark, 0x00, command, argument, then payload;
    // address 2 becomes 0x04, and Handle recovers it with a shift right by one.
    for (uint8_t b : {static_cast<uint8_t>(address * 2), kBodyMark, uint8_t{0x00}, command, argument})
        body.push_back(b);
    for (uint8_t b : payload) body.push_back(b);
    return MakeFrameOfBody(body);
}

bool Unstuff(const Bytes& frame, Bytes& body) {
    body.clear();
    if (frame.size() < 2 || frame.front() != kFrameStart || frame.back() != kFrameEnd) return false;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        uint8_t b = frame[i];
        // An escape is decoded only when a byte other than the end mark follows it; an escape that
        // is not followed by a known substitute is kept as it is.
        if (b == kEscape && i + 2 < frame.size()) {
            const uint8_t next = frame[i + 1];
            if (next == 0xE0 || next == 0xE1 || next == 0x5D) {
                b = next == 0xE0 ? kFrameStart : next == 0xE1 ? kFrameEnd : kEscape;
                ++i;
            }
        }
        body.push_back(b);
    }
    return true;
}

// Address 1, the body mark, state 2 (ready) and one pump group.
Bytes ReadyReport() { return MakeFrameOfBody({0x02, kBodyMark, 0x02, 0x01}); }

AitecsPumpSimulator::AitecsPumpSimulator() = default;

// Joins the reader thread so that it never runs on a destroyed simulator.
AitecsPumpSimulator::~AitecsPumpSimulator() { Stop(); }

void AitecsPumpSimulator::Start() {
    if (!Ok() || running_.load()) return;
    running_.store(true);
    thread_ = std::thread([this] { Run(); });
}

void AitecsPumpSimulator::Stop() {
    running_.store(false);
    if (thread_.joinable()) thread_.join();
}

// The delay is stored before the poll number, so once Handle sees the poll number match, the delay
// it reads is the new one.
void AitecsPumpSimulator::VanishAfterPoll(int poll, int delay_ms) {
    vanish_delay_ms_.store(delay_ms);
    vanish_poll_.store(poll);
}

std::vector<ReceivedFrame> AitecsPumpSimulator::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<ReceivedFrame> AitecsPumpSimulator::Received(uint8_t command) const {
    std::vector<ReceivedFrame> some;
    for (const ReceivedFrame& f : Received())
        if (f.command == command) some.push_back(f);
    return some;
}

// stopped_ is indexed by pump number from 1 to kPumpCount; any other number gives false.
bool AitecsPumpSimulator::Stopped(int pump) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pump >= 1 && pump <= kPumpCount && stopped_[pump];
}

void AitecsPumpSimulator::Run() {
    Bytes frame;
    bool in_frame = false;
    while (running_.load() && !vanished_.load()) {
        uint8_t bytes[256];
        const int got = line_.Read(bytes, sizeof bytes, 20);
        for (int i = 0; i < got && !vanished_.load(); ++i) {
            const uint8_t b = bytes[i];
            if (b == kFrameStart) {  // a new frame, whatever came before
                frame.assign(1, b);
                in_frame = true;
            } else if (in_frame) {
                frame.push_back(b);
                if (b == kFrameEnd) {
                    Handle(frame);
                    in_frame = false;
                } else if (frame.size() > kLongestFrame) {
                    in_frame = false;
                }
            }
        }
    }
}

void AitecsPumpSimulator::Handle(const Bytes& raw) {
    ReceivedFrame f;
    f.atMs = NowMs();
    f.raw = raw;
    Bytes body;
    // Seven bytes are needed for the five header bytes plus the two CRC bytes.
    if (Unstuff(raw, body) && body.size() >= 7) {
        f.address = body[0] >> 1;
        f.command = body[3];
        f.argument = body[4];
        const uint16_t crc = PumpCrc(body.data(), body.size() - 2);
        f.crcOk = body[body.size() - 2] == (crc & 0xFF) && body[body.size() - 1] == (crc >> 8);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(f);
        if (f.crcOk && f.command == kStop && f.address >= 1 && f.address <= kPumpCount)
            stopped_[f.address] = true;
    }
    if (!f.crcOk) return;
    if (f.command == kHandshake) {
        // The answer echoes the handshake frame, then the ready report. WrongEcho flips a bit in
        // byte 2 of the echo, and WrongByteAfter zeroes the report's first byte.
        Bytes answer = raw;
        Bytes report = ReadyReport();
        switch (opening.load()) {
            case Opening::NoAnswer: return;
            case Opening::WrongEcho: answer[2] ^= 0x01; break;
            case Opening::WrongByteAfter: report[0] = 0x00; break;
            case Opening::Answer: break;
        }
        answer.insert(answer.end(), report.begin(), report.end());
        line_.Write(answer.data(), answer.size());
    } else if (f.command == kPoll) {
        // Every poll with a good CRC is counted, even when miss_polls leaves it unanswered.
        ++polls_;
        if (!miss_polls.load()) {
            Bytes states;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (int pump = 1; pump <= kPumpCount; ++pump) states.push_back(stopped_[pump] ? 0 : 1);
            }
            // The reply has one byte per pump, 0 for stopped and 1 for running.
            Bytes reply = MakeFrame(2, kPoll, 0, states);
            line_.Write(reply.data(), reply.size());
        }
        // On the chosen poll the thread waits, closes the line and sets vanished_, which ends
        // Run's loops so that no later frame is handled.
        if (polls_ == vanish_poll_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(vanish_delay_ms_.load()));
            line_.Close();
            vanished_.store(true);
        }
    }
}

}  // namespace aitecssim
