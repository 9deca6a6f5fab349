#include "workstation/links/serial_routines.h"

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

int ReadPortExact(platform::SerialPort* port, void* buffer, int n, const std::atomic<int>* stop) {
    platform::Clock& clock = SerialRoutinesClock().Get();
    // When the reading thread last received a byte, over all its reads.
    thread_local int64_t lastByteMs = std::numeric_limits<int64_t>::min() / 2;
    auto* at = static_cast<unsigned char*>(buffer);
    int total = 0;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (attempt > 0) clock.SleepMs(kAttemptPauseMs);
        int got = port->ReadAvailable(at + total, static_cast<std::size_t>(n - total));
        if (got < 0) return -8;
        if (got > 0) lastByteMs = clock.NowMs();
        total += got;
        if (total == n) return 0;
        if (got == 0 && stop && stop->load() != 0 && clock.NowMs() - lastByteMs >= kSilentLineMs) break;
    }
    ClosePort(port);
    return -8;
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
    int i = 0;
    for (int j = 0; j < budget;) {
        int result = ReadPortExact(port, buffer + i, 1, stop);
        if (result != 0) return result;
        if (i >= m || buffer[i] == pattern[i]) ++i;
        else i = 0;
        ++j;
        if (i >= wanted) return 0;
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
