/*
 * Gives each record kind's body length and checks a record's last body byte against the type byte
 * plus the others, modulo 256.
 */
#include "workstation/links/monitor_record.h"

int MonitorBodyLength(int kind) {
    static const int kLengths[] = {0, 11, 3, 8, 7, 12};
    return kind >= 1 && kind <= 5 ? kLengths[kind] : 0;
}

int MonitorRecord::CheckSum() const {
    int length = MonitorBodyLength(kind);
    if (length == 0) return -1;
    unsigned char sum = type;
    for (int i = 0; i < length - 1; ++i) sum = static_cast<unsigned char>(sum + body[i]);
    return sum == body[length - 1] ? 0 : 1;
}
