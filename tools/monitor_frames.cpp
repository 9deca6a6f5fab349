/*
 * Builds the monitor's wire bytes. Record appends a checksum that sums the type byte and body
 * bytes modulo 256. The typed helpers place each value at its fixed body position and fill the
 * other positions with zeros. Frame puts the records in one after another behind the sync and a
 * header whose single length byte counts every record byte.
 */
#include "tools/monitor_frames.h"

namespace monitorsim {

Bytes Record(uint8_t type, const Bytes& body) {
    Bytes record{type};
    uint8_t sum = type;
    for (uint8_t b : body) {
        record.push_back(b);
        // The cast wraps the sum modulo 256: type 0x70 with body {200, 0} gives 112 + 200 = 312,
        // stored as 56.
        sum = static_cast<uint8_t>(sum + b);
    }
    record.push_back(sum);
    return record;
}

Bytes EcgRecord(uint8_t flags, uint8_t heart_rate, int8_t lead1_a, int8_t lead1_b, int8_t lead2) {
    return Record(0x30, {flags, 0, heart_rate, static_cast<uint8_t>(lead1_a), static_cast<uint8_t>(lead1_b), 0,
                         static_cast<uint8_t>(lead2), 0, 0, 0});
}

Bytes TemperatureRecord(uint8_t value, uint8_t channel) { return Record(0x70, {value, channel}); }

Bytes OximetryRecord(uint8_t spo2, uint8_t pulse, int8_t pleth) {
    return Record(0x50, {spo2, pulse, 0, 0, 0, 0, static_cast<uint8_t>(pleth)});
}

Bytes PressureRecord(uint8_t systolic, uint8_t diastolic, uint8_t flags) {
    return Record(0xA0, {systolic, diastolic, 0, flags, 0, 0});
}

// Eleven zero bytes, so the checksum comes out equal to the type, 0x60.
Bytes StatusRecord() { return Record(0x60, Bytes(kStatusBody - 1, 0)); }

Bytes Frame(const std::vector<Bytes>& records) {
    std::size_t length = 0;
    for (const Bytes& r : records) length += r.size();
    // Example: an ECG record (12 bytes) and an oximetry record (9 bytes) put 21 into the sixth
    // header byte.
    Bytes frame = {0xCA, 0xDA, 0xE7, 0xC7, 0, static_cast<uint8_t>(length), 0};
    for (const Bytes& r : records)
        for (uint8_t b : r) frame.push_back(b);
    return frame;
}

}  // namespace monitorsim
