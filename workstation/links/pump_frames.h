// The AITECS pumps' serial frames: 0xC0, the body stuffed with 0x7D, 0xC1.
// The body is address × 2, 0x13, 0x00, command, argument, payload, and the
// CRC of all that, low byte first. Frames are read and written with the
// serial routines on the pump driver's port.
#pragma once
#include <cstdint>

#include "platform/serial.h"

constexpr uint8_t kPumpFrameStart = 0xC0;
constexpr uint8_t kPumpFrameEnd = 0xC1;
constexpr uint8_t kPumpFrameEscape = 0x7D;
constexpr uint8_t kPumpBodyMark = 0x13;
// Every frame's CRC register starts here.
constexpr uint16_t kPumpCrcStart = 0xFFFF;
// A frame read from the line is at most this long, its 0xC1 included.
constexpr int kPumpFrameLimit = 1000;

// The commands the workstation sends.
constexpr uint8_t kPumpHandshake = 0x00;  // address 1, when a port is opened
constexpr uint8_t kPumpPoll = 0x11;       // address 2, every 500 ms
constexpr uint8_t kPumpStop = 0x43;       // address = the pump's number

// The room EncodePumpFrame needs for a payload of n bytes.
constexpr int PumpFrameCapacity(int payload_length) { return 2 * (7 + payload_length) + 2; }

// Feeds one byte into the CRC register: each bit, the most significant
// first, is shifted in at bit 0, and 0x1021 is XORed in whenever the bit
// shifted out at the top was 1. No augmentation, reflection or final XOR.
uint16_t PumpCrcUpdate(uint8_t byte, uint16_t crc);

// Builds one frame into `out` (PumpFrameCapacity(payload_length) bytes) and
// returns the number of bytes written.
int EncodePumpFrame(const uint8_t* payload, int payload_length, int address, uint8_t command,
                    uint8_t argument, uint8_t* out);

// Decodes one frame: the address (frame byte 1 >> 1), the status byte
// (frame byte 3 as received) and the data (the unstuffed body from its fourth
// byte on, CRC bytes included) into `data`, which must hold `length` bytes.
// The number of data bytes; 0 for a frame of 3 bytes or fewer or with 3 or
// fewer unstuffed bytes. The CRC is not checked. Nothing past the frame's
// last byte is read.
int DecodePumpFrame(const uint8_t* frame, int length, int* address, uint8_t* status, uint8_t* data);

// Where ReadPumpFrame takes its bytes from.
class PumpByteSource {
public:
    virtual ~PumpByteSource() = default;
    // One byte: 0, or the failed read's code.
    virtual int ReadByte(uint8_t* byte) = 0;
};

// Bytes of a port through ReadPortExact, which closes the port when it gives
// up.
class PortByteSource : public PumpByteSource {
public:
    explicit PortByteSource(platform::SerialPort* port) : port_(port) {}
    int ReadByte(uint8_t* byte) override;

private:
    platform::SerialPort* port_;
};

// Reads single bytes into `buffer` (kPumpFrameLimit bytes) until a 0xC1 has
// been read: the count including the 0xC1, or -1 when a read failed or
// kPumpFrameLimit bytes passed without one. Bytes ahead of the opening 0xC0
// are kept.
int ReadPumpFrame(PumpByteSource& source, uint8_t* buffer);
int ReadPumpFrame(platform::SerialPort* port, uint8_t* buffer);

// ReadPumpFrame, then DecodePumpFrame; `data` holds kPumpFrameLimit bytes.
// The number of data bytes, or -1.
int ReceivePumpFrame(platform::SerialPort* port, int* address, uint8_t* status, uint8_t* data);

// Encodes a frame without payload and writes it: 0, -8 from WritePortExact.
int SendPumpFrame(platform::SerialPort* port, int address, uint8_t command, uint8_t argument);
