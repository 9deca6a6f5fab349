/*
 * Builds and reads the pumps' serial frames. EncodePumpFrame feeds each body byte to the CRC
 * before stuffing it, so the CRC covers the unstuffed body. SendPumpFrame writes such a frame
 * without payload. ReceivePumpFrame gathers bytes up to the closing 0xC1, then DecodePumpFrame
 * unstuffs them and drops the first three body bytes.
 */
#include "workstation/links/pump_frames.h"

#include "workstation/links/serial_routines.h"

namespace {

// Writes the byte, or for 0xC0, 0xC1 and 0x7D the escape and a substitute, so that no delimiter
// appears inside a body; returns the count written.
int PutStuffed(uint8_t byte, uint8_t* out) {
    switch (byte) {
        case kPumpFrameStart: out[0] = kPumpFrameEscape; out[1] = 0xE0; return 2;
        case kPumpFrameEnd: out[0] = kPumpFrameEscape; out[1] = 0xE1; return 2;
        case kPumpFrameEscape: out[0] = kPumpFrameEscape; out[1] = 0x5D; return 2;
        default: out[0] = byte; return 1;
    }
}

}  // namespace

uint16_t PumpCrcUpdate(uint8_t byte, uint16_t crc) {
    for (int bit = 7; bit >= 0; --bit) {
        // The top bit is taken before the shift drops it, and it decides the XOR.
        const bool top = (crc & 0x8000) != 0;
        crc = static_cast<uint16_t>((crc << 1) | ((byte >> bit) & 1));
        if (top) crc ^= 0x1021;
    }
    return crc;
}

int EncodePumpFrame(const uint8_t* payload, int payload_length, int address, uint8_t command,
                    uint8_t argument, uint8_t* out) {
    int n = 0;
    out[n++] = kPumpFrameStart;
    uint16_t crc = kPumpCrcStart;
    auto body_byte = [&](uint8_t b) {
        crc = PumpCrcUpdate(b, crc);
        n += PutStuffed(b, out + n);
    };
    body_byte(static_cast<uint8_t>(address * 2));
    body_byte(kPumpBodyMark);
    body_byte(0x00);
    body_byte(command);
    body_byte(argument);
    for (int i = 0; i < payload_length; ++i) body_byte(payload[i]);
    // The CRC bytes are stuffed but not fed to the CRC themselves.
    n += PutStuffed(static_cast<uint8_t>(crc & 0xFF), out + n);
    n += PutStuffed(static_cast<uint8_t>(crc >> 8), out + n);
    out[n++] = kPumpFrameEnd;
    return n;
}

int DecodePumpFrame(const uint8_t* frame, int length, int* address, uint8_t* status, uint8_t* data) {
    if (length <= 3) return 0;
    // At most length - 2 bytes come out of the bytes between the first and
    // the last.
    int unstuffed = 0;
    const int last = length - 1;  // the closing byte, not part of the body
    for (int i = 1; i < last; ++i) {
        const uint8_t b = frame[i];
        // An escape just before the closing byte has no partner and is copied as it stands.
        if (b == kPumpFrameEscape && i + 1 < last) {
            const uint8_t next = frame[++i];
            if (next == 0xE0) data[unstuffed++] = kPumpFrameStart;
            else if (next == 0xE1) data[unstuffed++] = kPumpFrameEnd;
            else if (next == 0x5D) data[unstuffed++] = kPumpFrameEscape;
            else {
                // An escape with an unknown partner is kept as both bytes.
                data[unstuffed++] = kPumpFrameEscape;
                data[unstuffed++] = next;
            }
        } else {
            data[unstuffed++] = b;
        }
    }
    *address = frame[1] >> 1;
    *status = frame[3];
    // Address, mark and 0x00 are dropped: eight unstuffed bytes, for one, give five data bytes
    // from the fourth body byte on.
    if (unstuffed <= 3) return 0;
    for (int i = 3; i < unstuffed; ++i) data[i - 3] = data[i];
    return unstuffed - 3;
}

int PortByteSource::ReadByte(uint8_t* byte) { return ReadPortExact(port_, byte, 1); }

int ReadPumpFrame(PumpByteSource& source, uint8_t* buffer) {
    // The bound counts every byte read, the 0xC1 included, so the buffer is never written past
    // kPumpFrameLimit.
    for (int n = 0; n < kPumpFrameLimit;) {
        if (source.ReadByte(&buffer[n]) != 0) return -1;
        if (buffer[n++] == kPumpFrameEnd) return n;
    }
    return -1;
}

int ReadPumpFrame(platform::SerialPort* port, uint8_t* buffer) {
    PortByteSource source(port);
    return ReadPumpFrame(source, buffer);
}

int ReceivePumpFrame(platform::SerialPort* port, int* address, uint8_t* status, uint8_t* data) {
    uint8_t frame[kPumpFrameLimit];
    const int length = ReadPumpFrame(port, frame);
    if (length < 0) return -1;
    return DecodePumpFrame(frame, length, address, status, data);
}

int SendPumpFrame(platform::SerialPort* port, int address, uint8_t command, uint8_t argument) {
    // PumpFrameCapacity(0) is 16: seven body and CRC bytes, each of which may be doubled, plus the
    // two delimiters.
    uint8_t frame[PumpFrameCapacity(0)];
    const int n = EncodePumpFrame(nullptr, 0, address, command, argument, frame);
    return WritePortExact(port, frame, n);
}
