/*
 * Checks MonitorRecord::CheckSum and MonitorBodyLength. The last byte within a kind's body length
 * is a check byte, and CheckSum gives 0 when it equals the low byte of type plus the body bytes
 * before it. Kinds 0 and 6 give -1.
 */
#include "workstation/links/monitor_record.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Copies the list into body from index 0, so the list must fit the body array.
MonitorRecord Record(int kind, unsigned char type, std::initializer_list<unsigned char> body) {
    MonitorRecord record;
    record.kind = kind;
    record.type = type;
    int i = 0;
    for (unsigned char b : body) record.body[i++] = b;
    return record;
}

TEST(MonitorRecord, ChecksumIsTypePlusBodyModulo256) {
    EXPECT_EQ(Record(kMonitorTemperature, 0x70, {0xA6, 0x00, 0x16}).CheckSum(), 0);
    // A check byte one above the sum gives 1.
    EXPECT_EQ(Record(kMonitorTemperature, 0x70, {0xA6, 0x00, 0x17}).CheckSum(), 1);
    EXPECT_EQ(Record(kMonitorPressure, 0xA0, {0x78, 0x50, 0, 0, 0, 0, 0x68}).CheckSum(), 0);
    // Bytes after the kind's body length are not part of the sum.
    EXPECT_EQ(Record(kMonitorPressure, 0xA0, {0x78, 0x50, 0, 0, 0, 0, 0x68, 0x55}).CheckSum(), 0);
    // The sum wraps: 0x50 + 0xFF + 0xFF + 5 x 0 = 0x24E.
    EXPECT_EQ(Record(kMonitorOximetry, 0x50, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0x4E}).CheckSum(), 0);
    // 0x30 + 0x20 + 72 = 0xC2 fits in one byte, so it can be written directly as the eleventh body
    // byte.
    EXPECT_EQ(Record(kMonitorEcg, 0x30, {0x20, 0, 72, 0, 0, 0, 0, 0, 0, 0, 0x30 + 0x20 + 72}).CheckSum(), 0);
    EXPECT_EQ(Record(kMonitorUnused, 0x60, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60}).CheckSum(), 0);
}

TEST(MonitorRecord, KindOutsideTheTableHasNoChecksum) {
    EXPECT_EQ(Record(0, 0x70, {0xA6, 0x00, 0x16}).CheckSum(), -1);
    EXPECT_EQ(Record(6, 0x70, {0xA6, 0x00, 0x16}).CheckSum(), -1);
    EXPECT_EQ(MonitorBodyLength(1), 11);
    EXPECT_EQ(MonitorBodyLength(5), 12);
    // With no body length for kind 0, there are no bytes to sum.
    EXPECT_EQ(MonitorBodyLength(0), 0);
}

}  // namespace
