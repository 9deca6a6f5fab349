// One decoded record of a bedside-monitor frame.
#pragma once

// Record kinds by type byte: 0x30 ECG, 0x70 temperature, 0x50 oximetry,
// 0xA0 pressure, 0x60 not used.
enum MonitorRecordKind {
    kMonitorEcg = 1,
    kMonitorTemperature = 2,
    kMonitorOximetry = 3,
    kMonitorPressure = 4,
    kMonitorUnused = 5,
};

// Body length (checksum included) of each kind; 0 for kinds outside 1 to 5.
int MonitorBodyLength(int kind);

struct MonitorRecord {
    int kind = 0;  // 1 to 5; 0 while the record is being filled
    unsigned char type = 0;
    unsigned char body[12] = {};

    // 0 when the last body byte equals the type byte plus the other body
    // bytes modulo 256, 1 when it does not, -1 for a kind outside 1 to 5.
    int CheckSum() const;
};
