#include "workstation/links/serial_routines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/console.h"
#include "workstation/shown/show_strings.h"

namespace {

constexpr int kReadAttempts = 100;
constexpr int kWriteAttempts = 6;
constexpr int kAttemptPauseMs = 10;
constexpr int kWriteWaitMs = 1000;

int SendCommandByte(platform::SerialPort* port, unsigned char command) {
    if (!port->IsOpen()) return -1;
    const unsigned char buffer[2] = {command, 0};
    int written = port->Write(buffer, 1, kWriteWaitMs);
    if (written == 1) return 0;
    if (written < 0) return -1;  // closed by another thread meanwhile
    PrintAndShowStr("Истек таймаут соединения");
    ClosePort(port);
    return -6;
}

}  // namespace

platform::ClockHook& SerialRoutinesClock() {
    static platform::ClockHook hook;
    return hook;
}

void PrintAndShowStr(const char* text) {
    std::string line = text ? text : "";
    if (line.empty() || line.back() != '\n') line += '\n';
    platform::ConsoleWrite(line, platform::Codepage::Cp1251, platform::ConsoleStream::Err);
    AddShowStr(text);
}

int ClosePort(platform::SerialPort* port) { return port->Close(); }

namespace {

// The longest single wait for bytes on the system clock while no stop has
// been asked for: ten attempts' pauses.
constexpr int kLongestWaitMs = 10 * kAttemptPauseMs;

// When the reading thread last received a byte, over all its reads.
thread_local int64_t lastByteMs = std::numeric_limits<int64_t>::min() / 2;

bool StopEndsRead(platform::Clock& clock, const std::atomic<int>* stop) {
    return stop && stop->load() != 0 && clock.NowMs() - lastByteMs >= kSilentLineMs;
}

// Reads until at least `least` of the `n` bytes have come, in up to 100
// attempts 10 ms apart: the count, or -8 when it gave up and closed the
// port (at once when the port was found closed). `expect_wait`: the bytes
// are not likely to be there yet, so on the system clock the first attempt
// waits for them too (a wait that ends at once when they are there).
int ReadPort(platform::SerialPort* port, unsigned char* at, int n, int least, const std::atomic<int>* stop,
             bool expect_wait = false) {
    platform::Clock& clock = SerialRoutinesClock().Get();
    int total = 0;
    auto attempt = [&]() {
        int got = port->ReadAvailable(at + total, static_cast<std::size_t>(n - total));
        if (got > 0) {
            lastByteMs = clock.NowMs();
            total += got;
        }
        return got;
    };
    if (&clock != &platform::SystemClock()) {
        for (int i = 0; i < kReadAttempts; ++i) {
            if (i > 0) clock.SleepMs(kAttemptPauseMs);
            const int got = attempt();
            if (got < 0) return -8;
            if (total >= least) return total;
            if (got == 0 && StopEndsRead(clock, stop)) break;
        }
        ClosePort(port);
        return -8;
    }
    // On the system clock the pauses are waits for bytes on the line, which
    // end as soon as bytes arrive, and several pauses in a row are one wait
    // while no stop has been asked for: a live line is read when its bytes
    // come, with one wake-up where steps of 10 ms take several. The read
    // gives up after the 99 pauses of its 100 attempts, as the steps do.
    const int64_t give_up = clock.NowMs() + (kReadAttempts - 1) * kAttemptPauseMs;
    if (!expect_wait) {
        const int got = attempt();
        if (got < 0) return -8;
        if (total >= least) return total;
    }
    for (bool stop_ends = !expect_wait && StopEndsRead(clock, stop); !stop_ends;
         stop_ends = StopEndsRead(clock, stop)) {
        const int64_t now = clock.NowMs();
        if (now >= give_up) break;
        const bool stopping = stop && stop->load() != 0;
        const int64_t wait = std::min<int64_t>(stopping ? kAttemptPauseMs : kLongestWaitMs, give_up - now);
        if (port->WaitReadable(static_cast<int>(wait))) {
            const int got = attempt();
            if (got < 0) return -8;
            if (total >= least) return total;
            // Woken without bytes (the line hung up): the pause is kept whole.
            if (got == 0) clock.SleepMs(kAttemptPauseMs);
        } else if (!port->IsOpen()) {
            return -8;
        }
    }
    ClosePort(port);
    return -8;
}

}  // namespace

int ReadPortExact(platform::SerialPort* port, void* buffer, int n, const std::atomic<int>* stop) {
    if (n <= 0) return port->IsOpen() ? 0 : -8;
    return ReadPort(port, static_cast<unsigned char*>(buffer), n, n, stop) == n ? 0 : -8;
}

int WritePortExact(platform::SerialPort* port, const void* bytes, int n) {
    auto* at = static_cast<const unsigned char*>(bytes);
    int total = 0;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (attempt > 0) SerialRoutinesClock().Get().SleepMs(kAttemptPauseMs);
        int put = port->Write(at + total, static_cast<std::size_t>(n - total), kWriteWaitMs);
        if (put < 0) return -8;
        total += put;
        if (total == n) return 0;
    }
    ClosePort(port);
    return -8;
}

int ReadUntilSync(platform::SerialPort* port, unsigned char* buffer, int wanted, int budget,
                  const unsigned char* pattern, int m, const std::atomic<int>* stop) {
    // Byte by byte as they come, but read as many at once as are there and
    // still needed: each byte raises the count of places filled by one at
    // most, so no read takes a byte beyond the wanted places or the budget.
    // A hunt starts after the previous frame: on a live line the next one
    // is mostly still to come.
    unsigned char chunk[64];
    int i = 0;
    for (int j = 0; j < budget;) {
        const int want = std::max(1, std::min({wanted - i, budget - j, static_cast<int>(sizeof chunk)}));
        const int got = ReadPort(port, chunk, want, 1, stop, j == 0);
        if (got < 0) return got;
        for (int k = 0; k < got; ++k) {
            buffer[i] = chunk[k];
            if (i >= m || buffer[i] == pattern[i]) ++i;
            else i = 0;
            ++j;
            if (i >= wanted) return 0;
        }
    }
    return 0;
}

int TakeBytes(const unsigned char* source, int* offset, unsigned char* destination, int n) {
    std::memcpy(destination, source + *offset, static_cast<std::size_t>(n));
    *offset += n;
    return 0;
}

int SendDataRequest(platform::SerialPort* port) {
    if (!port->IsOpen()) return -1;
    const unsigned char request = kMonitorDataRequest;
    return WritePortExact(port, &request, 1);
}

int SendStartPressure(platform::SerialPort* port) { return SendCommandByte(port, kMonitorStartPressure); }
int SendStopPressure(platform::SerialPort* port) { return SendCommandByte(port, kMonitorStopPressure); }
int SendPressureStatusRequest(platform::SerialPort* port) {
    return SendCommandByte(port, kMonitorPressureStatus);
}
