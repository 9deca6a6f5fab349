// The serial-port routines that every serial link of the workstation uses:
// exact reads and writes with fixed retry budgets, the sync hunt, the bedside
// monitor's one-byte commands, and closing. A routine that gives up on a port
// closes it and leaves its variable at -1, so that the owner reopens or
// rescans. All of them block the calling thread.
#pragma once
#include <atomic>

#include "platform/clock.h"
#include "platform/serial.h"

// The monitor's one-byte commands.
constexpr unsigned char kMonitorDataRequest = 0x0E;
constexpr unsigned char kMonitorStartPressure = 0xA1;
constexpr unsigned char kMonitorStopPressure = 0xA2;
constexpr unsigned char kMonitorPressureStatus = 0xA0;

// Writes the text to the console's error stream and adds it to the shown
// strings, so that the staff see it in the message list.
void PrintAndShowStr(const char* text);

// -1 when the port is already closed; otherwise 1 when it was closed, 0 when
// closing failed. The variable is -1 afterwards.
int ClosePort(platform::SerialPort* port);

// Reads exactly n bytes in up to 100 attempts 10 ms apart (about one second
// on a silent line): 0, or -8 when it gave up and closed the port. A port
// found closed gives -8 at once. While *stop is not 0, an attempt that gets
// nothing ends the read the same way once the line has been silent for
// kSilentLineMs, so a stop request is not held up by a silent line while a
// live stream (a frame every 20 ms) is still read to the end, also through
// the pauses of a few hundred milliseconds that a sender on a busy machine
// makes.
constexpr int kSilentLineMs = 500;
int ReadPortExact(platform::SerialPort* port, void* buffer, int n,
                  const std::atomic<int>* stop = nullptr);

// Writes exactly n bytes in up to 6 attempts of up to 1000 ms each: 0, or -8
// when it gave up and closed the port.
int WritePortExact(platform::SerialPort* port, const void* bytes, int n);

// Reads single bytes until `pattern` (m bytes) and the bytes after it fill
// `wanted` places of the buffer, reading at most `budget` bytes. 0 also when
// the budget ran out: the caller checks the pattern. Otherwise the code of
// the failed read.
int ReadUntilSync(platform::SerialPort* port, unsigned char* buffer, int wanted, int budget,
                  const unsigned char* pattern, int m, const std::atomic<int>* stop = nullptr);

// A reader of one port that reads ahead: each read from the line takes
// whatever has come, up to a frame's worth, and later reads are served from
// that first, so a frame that has come whole takes one read from the line.
// The bytes handed out, the results and the budgets are those of
// ReadPortExact and ReadUntilSync on the port itself. Only one thread reads
// the port while a reader holds bytes of it; a failure, a port found closed
// or Forget() drops what it holds.
class PortReadAhead {
public:
    explicit PortReadAhead(platform::SerialPort* port) : port_(port) {}
    int ReadExact(void* buffer, int n, const std::atomic<int>* stop = nullptr);
    int ReadUntilSync(unsigned char* buffer, int wanted, int budget, const unsigned char* pattern, int m,
                      const std::atomic<int>* stop = nullptr);
    void Forget() { begin_ = end_ = 0; }
    platform::SerialPort* Port() const { return port_; }

private:
    // Reads from the line until at least `least` bytes are held: 0, or the
    // code of the failed read.
    int Fill(int least, const std::atomic<int>* stop, bool expect_wait);

    platform::SerialPort* port_;
    unsigned char bytes_[512];
    int begin_ = 0, end_ = 0;
};

// Copies n bytes from source + offset and advances the offset; always 0. It
// does not know the source's length: the caller keeps within it.
int TakeBytes(const unsigned char* source, int* offset, unsigned char* destination, int n);

// 0x0E: -1 when the port is closed, else the result of WritePortExact.
int SendDataRequest(platform::SerialPort* port);
// 0xA1, 0xA2 and 0xA0 with one write: -1 when the port is closed; 0 when
// the byte went out; -6 when it was not confirmed within 1000 ms, which shows
// "Истек таймаут соединения" and closes the port.
int SendStartPressure(platform::SerialPort* port);
int SendStopPressure(platform::SerialPort* port);
int SendPressureStatusRequest(platform::SerialPort* port);

// The clock the routines sleep on.
platform::ClockHook& SerialRoutinesClock();
