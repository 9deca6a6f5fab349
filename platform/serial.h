// Serial ports. "COMn" names a device path; a port opens non-blocking, raw,
// and locked with flock, since Linux does not make a port exclusive by
// itself. A link keeps its port in a SerialPort variable, which every
// operation re-reads under its lock, so a descriptor closed by one thread is
// never used by another.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/sync.h"

namespace platform {

constexpr int kClosedPort = -1;

// The device of "COMn": $KAVREL_COM<n> when set, else /dev/ttyS<n-1>.
std::string ComPortPath(int n);

// Opens the device for reading and writing, non-blocking, and takes its
// exclusive lock. -1 when it does not exist, cannot be opened or is held by
// another opener; `held_elsewhere`, when given, is then set true when the
// device's lock is held by another program (not by a port of this one).
int OpenSerialDevice(const std::string& path, bool* held_elsewhere = nullptr);

// A port's line settings as the system keeps them, known to serial.cpp alone.
class SerialSettings {
public:
    SerialSettings();
    ~SerialSettings();
    SerialSettings(const SerialSettings&) = delete;
    SerialSettings& operator=(const SerialSettings&) = delete;

private:
    struct Os;
    std::unique_ptr<Os> os_;
    friend bool ReadSerialSettings(int fd, SerialSettings& settings);
    friend bool SetSerialLineFormat(SerialSettings& settings, int baud);
    friend bool ApplySerialSettings(int fd, const SerialSettings& settings);
};

// The port's current settings; false when the descriptor is not a terminal.
bool ReadSerialSettings(int fd, SerialSettings& settings);
// Raw bytes at `baud` with 8 data bits, no parity, one stop bit and no flow
// control. False when the rate is not one the line supports.
bool SetSerialLineFormat(SerialSettings& settings, int baud);
// Reads return at once with whatever has arrived.
bool SetSerialReadReturnsAtOnce(int fd);
// Applies the settings; the read time-outs set before stay as they are.
bool ApplySerialSettings(int fd, const SerialSettings& settings);

// A link's port variable: an open port's descriptor, or -1 when closed.
class SerialPort {
public:
    SerialPort() = default;
    explicit SerialPort(int fd) : fd_(fd) {}
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int Handle() const;
    bool IsOpen() const { return Handle() != kClosedPort; }
    // Keeps `fd` from now on; a port still open is closed first.
    void Assign(int fd);
    // Hands the descriptor over without closing it; the variable becomes -1.
    int Release();
    // -1 when already closed; otherwise the variable becomes -1 first and
    // the result is 1 when the descriptor was closed, 0 when closing failed.
    int Close();

    // Reads up to `n` bytes that have already arrived, without waiting: -1
    // when the port is closed, else the count (0 when nothing has arrived,
    // the peer has gone or the read failed).
    int ReadAvailable(void* buffer, std::size_t n);
    // Waits up to `wait_ms` for bytes to read: true when some have come or
    // the line has hung up, false on time-out or a closed port. It reads
    // nothing and holds no lock while it waits, so writers go on meanwhile.
    bool WaitReadable(int wait_ms);
    // Waits up to `wait_ms` until the port takes bytes and writes what it
    // takes of the `n`: -1 when the port is closed, else the count written
    // (0 on time-out or failure).
    int Write(const void* bytes, std::size_t n, int wait_ms);

private:
    mutable Mutex mutex_;
    int fd_ = kClosedPort;
};

}  // namespace platform
