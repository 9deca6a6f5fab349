// The bedside monitor's wire format, as the simulator writes it: records of
// a type byte and a body whose last byte is the checksum (the type byte plus
// the other body bytes, modulo 256), framed by the sync CA DA E7 C7, an
// unused byte, the length of the record area and another unused byte.
#pragma once
#include <cstdint>
#include <vector>

namespace monitorsim {

using Bytes = std::vector<uint8_t>;

// Body lengths, checksum included.
constexpr int kEcgBody = 11, kTemperatureBody = 3, kOximetryBody = 8, kPressureBody = 7, kStatusBody = 12;

// Pressure flags.
constexpr uint8_t kCuffRunning = 0x04;
constexpr uint8_t kOscillation = 0x20;
// ECG flag: the record carries a heart rate.
constexpr uint8_t kEcgHasRate = 0x20;
// A value byte that means "no value".
constexpr uint8_t kNoValue = 255;

// A record of `type` with `body` (its length minus the checksum byte); the
// checksum is appended.
Bytes Record(uint8_t type, const Bytes& body);

Bytes EcgRecord(uint8_t flags, uint8_t heart_rate, int8_t lead1_a, int8_t lead1_b, int8_t lead2);
// value: 0 sensor not applied, 255 not connected, else (t - 20) * 10.
Bytes TemperatureRecord(uint8_t value, uint8_t channel);
Bytes OximetryRecord(uint8_t spo2, uint8_t pulse, int8_t pleth);
Bytes PressureRecord(uint8_t systolic, uint8_t diastolic, uint8_t flags);
// The 0x60 record, which the workstation checks and does not use.
Bytes StatusRecord();

// A frame around the records, one after another (at most 255 bytes).
Bytes Frame(const std::vector<Bytes>& records);

}  // namespace monitorsim
