// The SocketCAN backend's frame conversion and what it refuses. These
// machines have no CAN interface (not even vcan), so the socket itself is
// only seen failing to open.
#include <gtest/gtest.h>
#include <linux/can/error.h>
#include <net/if.h>
#include <stdlib.h>

#include <cstring>

#include "platform/usbcan/socketcan.h"
#include "platform/usbcan/usbcan.h"

namespace {

using namespace platform::usbcan;

// The frame is reused for the second conversion while data[3] still holds 0x15 from the first. The
// check on data[3] therefore shows that ToSocketCanFrame clears bytes past the length.
TEST(SocketCanFrames, StandardDataFramesBothWays) {
    UcanMessage m;
    m.id = 2;
    m.length = 8;
    const uint8_t data[8] = {0x01, 0x00, 0x00, 0x15, 0, 0, 0, 0};
    std::memcpy(m.data, data, 8);
    can_frame frame;
    ASSERT_TRUE(ToSocketCanFrame(m, frame));
    EXPECT_EQ(frame.can_id, 2u);
    EXPECT_EQ(frame.can_dlc, 8);
    EXPECT_EQ(std::memcmp(frame.data, data, 8), 0);

    UcanMessage back;
    ASSERT_TRUE(FromSocketCanFrame(frame, back));
    EXPECT_EQ(back.id, 2u);
    EXPECT_EQ(back.frameFormat, kUcanStandardFrame);
    EXPECT_EQ(back.length, 8);
    EXPECT_EQ(std::memcmp(back.data, data, 8), 0);

    m.id = 0x7FF;
    m.length = 3;
    ASSERT_TRUE(ToSocketCanFrame(m, frame));
    EXPECT_EQ(frame.can_id, 0x7FFu);
    EXPECT_EQ(frame.can_dlc, 3);
    EXPECT_EQ(frame.data[3], 0);  // nothing past the length
}

TEST(SocketCanFrames, WhatTheModuleDoesNotSend) {
    can_frame frame;
    UcanMessage m;
    m.length = 1;
    struct Case {
        uint32_t id;
        uint8_t format;
        uint8_t length;
    };
    // The cases are: an id past 11 bits, the extended format, length 9, and a 29-bit id with a
    // valid length of 8.
    for (Case c : {Case{0x800, 0, 1}, Case{2, 1, 1}, Case{2, 0, 9}, Case{0x1FFFFFFF, 0, 8}}) {
        m.id = c.id;
        m.frameFormat = c.format;
        m.length = c.length;
        EXPECT_FALSE(ToSocketCanFrame(m, frame)) << c.id << " " << int(c.format) << " " << int(c.length);
    }
}

TEST(SocketCanFrames, WhatTheModuleDoesNotPassOn) {
    UcanMessage m;
    can_frame frame{};
    frame.can_dlc = 8;
    // Extended, remote and bus-off error frames are each refused though their length of 8 is
    // valid. A plain id 2 is then refused for dlc 15 alone.
    for (uint32_t id : {0x12345678u | CAN_EFF_FLAG, 2u | CAN_RTR_FLAG, CAN_ERR_FLAG | CAN_ERR_BUSOFF}) {
        frame.can_id = id;
        EXPECT_FALSE(FromSocketCanFrame(frame, m)) << std::hex << id;
    }
    frame.can_id = 2;
    frame.can_dlc = 15;
    EXPECT_FALSE(FromSocketCanFrame(frame, m));
}

TEST(SocketCanInterface, NamesTheKernelCannotTakeAreRefused) {
    EXPECT_TRUE(ValidInterfaceName("can0"));
    EXPECT_TRUE(ValidInterfaceName("vcan0"));
    // IFNAMSIZ - 1 characters is the longest name that fits with its terminator.
    EXPECT_TRUE(ValidInterfaceName(std::string(IFNAMSIZ - 1, 'c')));
    for (const std::string& name :
         {std::string(), std::string(IFNAMSIZ, 'c'), std::string("../can0"), std::string("can 0"),
          std::string("can0:1"), std::string("can\0x", 5)})
        EXPECT_FALSE(ValidInterfaceName(name)) << name;
    // The over-long name is refused before any socket is opened. The well-formed name fails at
    // socket creation or at if_nametoindex.
    EXPECT_FALSE(OpenSocketCan(std::string(IFNAMSIZ, 'c')));
    EXPECT_FALSE(OpenSocketCan("kavrelnocan0"));
}

// A missing interface, reached through the environment setting, comes out as kUcanErrNotConnected.
// The handle is reset from 1 to kUcanNoHandle.
TEST(SocketCanInterface, AnAbsentInterfaceIsAModuleNotConnected) {
    ::setenv("KAVREL_CAN", "socketcan:kavrelnocan0", 1);
    UcanHandle handle = 1;
    EXPECT_EQ(UcanInitHardware(&handle, kUcanAnyModule, nullptr), kUcanErrNotConnected);
    EXPECT_EQ(handle, kUcanNoHandle);
    ::unsetenv("KAVREL_CAN");
}

}  // namespace
