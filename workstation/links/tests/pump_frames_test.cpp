// The AITECS frame code: the CRC, stuffing, decoding and the frame reader,
// against the frames the pumps know byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "workstation/links/infusomat.h"
#include "workstation/links/pump_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t CrcOf(const Bytes& body) {
    uint16_t crc = kPumpCrcStart;
    for (uint8_t b : body) crc = PumpCrcUpdate(b, crc);
    return crc;
}

Bytes Encode(int address, uint8_t command, uint8_t argument, const Bytes& payload = {}) {
    Bytes out(PumpFrameCapacity(static_cast<int>(payload.size())));
    const int n = EncodePumpFrame(payload.data(), static_cast<int>(payload.size()), address, command,
                                  argument, out.data());
    out.resize(n);
    return out;
}

struct Decoded {
    int count = -1;
    int address = -1;
    uint8_t status = 0;
    Bytes data;
};

// Decodes from a buffer of exactly the frame's length, so that the address
// sanitizer sees any read past it.
Decoded Decode(const Bytes& frame) {
    auto copy = std::make_unique<uint8_t[]>(frame.size());
    std::copy(frame.begin(), frame.end(), copy.get());
    Decoded d;
    Bytes data(frame.size() + 1, 0xEE);
    d.count = DecodePumpFrame(copy.get(), static_cast<int>(frame.size()), &d.address, &d.status, data.data());
    d.data.assign(data.begin(), data.begin() + std::max(d.count, 0));
    return d;
}

struct WholeFrame {
    const char* name;
    int address;
    uint8_t command;
    Bytes line;
};
const WholeFrame kWholeFrames[] = {
    {"handshake", 1, 0x00, {0xC0, 0x02, 0x13, 0x00, 0x00, 0x00, 0x4C, 0x29, 0xC1}},
    {"poll", 2, 0x11, {0xC0, 0x04, 0x13, 0x00, 0x11, 0x00, 0xEC, 0x8A, 0xC1}},
    {"stop pump 1", 1, 0x43, {0xC0, 0x02, 0x13, 0x00, 0x43, 0x00, 0x4C, 0x6A, 0xC1}},
    {"stop pump 2", 2, 0x43, {0xC0, 0x04, 0x13, 0x00, 0x43, 0x00, 0xEC, 0xD8, 0xC1}},
    {"stop pump 3", 3, 0x43, {0xC0, 0x06, 0x13, 0x00, 0x43, 0x00, 0x8C, 0xB6, 0xC1}},
};

TEST(PumpFrames, TheFiveWholeFramesByteForByte) {
    for (const WholeFrame& f : kWholeFrames) {
        SCOPED_TRACE(f.name);
        const Bytes body(f.line.begin() + 1, f.line.begin() + 6);
        const uint16_t crc = CrcOf(body);
        EXPECT_EQ(crc & 0xFF, f.line[6]);
        EXPECT_EQ(crc >> 8, f.line[7]);
        EXPECT_EQ(Encode(f.address, f.command, 0), f.line);
        const Decoded d = Decode(f.line);
        EXPECT_EQ(d.count, 4);
        EXPECT_EQ(d.address, f.address);
        EXPECT_EQ(d.status, 0x00);
        EXPECT_EQ(d.data, (Bytes{f.command, 0x00, f.line[6], f.line[7]}));
    }
}

TEST(PumpFrames, CrcIsTheRegisterRuleNotATextbookVariant) {
    // One bit at a time by hand: 0x01 into 0xFFFF shifts out seven 1 bits
    // (each XORing in 0x1021) and a 0 bit.
    uint16_t expected = 0xFFFF;
    for (int bit = 7; bit >= 0; --bit) {
        const bool top = expected & 0x8000;
        expected = static_cast<uint16_t>((expected << 1) | ((0x01 >> bit) & 1));
        if (top) expected ^= 0x1021;
    }
    EXPECT_EQ(PumpCrcUpdate(0x01, 0xFFFF), expected);
    EXPECT_EQ(PumpCrcUpdate(0x00, 0x0000), 0x0000);
    EXPECT_EQ(PumpCrcUpdate(0x80, 0x0000), 0x0080);  // no feedback until a 1 leaves the top
    // The top bit leaves first and brings 0x1021 in; the seven shifts after
    // it bring it in once more when bit 15 comes round again.
    EXPECT_EQ(PumpCrcUpdate(0x00, 0x8000), 0x9188);
    // "123456789", the usual check string: not 0x29B1 (CCITT-FALSE) nor any
    // other named CRC-16 of this polynomial.
    uint16_t crc = kPumpCrcStart;
    for (char c : std::string("123456789")) crc = PumpCrcUpdate(static_cast<uint8_t>(c), crc);
    for (uint16_t named : {0x29B1, 0x31C3, 0x2189, 0xE5CC, 0x906E, 0xD64E, 0x26B1, 0x4B79})
        EXPECT_NE(crc, named);
}

TEST(PumpFrames, SpecialBytesStuffedInBodyAndCrc) {
    struct Case {
        const char* name;
        uint8_t command, argument;
        Bytes payload, line;
    };
    const Case cases[] = {
        {"command C0, argument C1, payload 7D", 0xC0, 0xC1, {0x7D},
         {0xC0, 0x02, 0x13, 0x00, 0x7D, 0xE0, 0x7D, 0xE1, 0x7D, 0x5D, 0x7A, 0xE1, 0xC1}},
        {"CRC low 7D", 0x00, 0x31, {}, {0xC0, 0x02, 0x13, 0x00, 0x00, 0x31, 0x7D, 0x5D, 0x29, 0xC1}},
        {"CRC low C0", 0x00, 0x8C, {}, {0xC0, 0x02, 0x13, 0x00, 0x00, 0x8C, 0x7D, 0xE0, 0x29, 0xC1}},
        {"CRC low C1", 0x00, 0x8D, {}, {0xC0, 0x02, 0x13, 0x00, 0x00, 0x8D, 0x7D, 0xE1, 0x29, 0xC1}},
        {"CRC high 7D", 0x54, 0x00, {}, {0xC0, 0x02, 0x13, 0x00, 0x54, 0x00, 0x4C, 0x7D, 0x5D, 0xC1}},
        {"CRC high C0", 0xE9, 0x00, {}, {0xC0, 0x02, 0x13, 0x00, 0xE9, 0x00, 0x4C, 0x7D, 0xE0, 0xC1}},
        {"CRC high C1", 0xE8, 0x00, {}, {0xC0, 0x02, 0x13, 0x00, 0xE8, 0x00, 0x4C, 0x7D, 0xE1, 0xC1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(1, c.command, c.argument, c.payload), c.line);
        Bytes body = {0x02, 0x13, 0x00, c.command, c.argument};
        body.insert(body.end(), c.payload.begin(), c.payload.end());
        const uint16_t crc = CrcOf(body);
        Bytes data(body.begin() + 3, body.end());
        data.push_back(static_cast<uint8_t>(crc & 0xFF));
        data.push_back(static_cast<uint8_t>(crc >> 8));
        EXPECT_EQ(Decode(c.line).data, data);
    }
}

TEST(PumpFrames, RoundTripsOverRandomBodies) {
    std::mt19937 random(20240521);
    for (int round = 0; round < 2000; ++round) {
        Bytes payload(random() % 40);
        for (uint8_t& b : payload) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xC0 + random() % 2 : random());
        const int address = static_cast<int>(random() % 128);
        const uint8_t command = static_cast<uint8_t>(random()), argument = static_cast<uint8_t>(random());
        const Bytes frame = Encode(address, command, argument, payload);
        ASSERT_LE(frame.size(), static_cast<std::size_t>(PumpFrameCapacity(static_cast<int>(payload.size()))));
        for (std::size_t i = 1; i + 1 < frame.size(); ++i) ASSERT_NE(frame[i], 0xC0) << round;
        const Decoded d = Decode(frame);
        Bytes body = {static_cast<uint8_t>(address * 2), 0x13, 0x00, command, argument};
        body.insert(body.end(), payload.begin(), payload.end());
        const uint16_t crc = CrcOf(body);
        Bytes data(body.begin() + 3, body.end());
        data.push_back(static_cast<uint8_t>(crc & 0xFF));
        data.push_back(static_cast<uint8_t>(crc >> 8));
        ASSERT_EQ(d.data, data) << round;
        // The address is frame byte 1 as received: a stuffed one (96 gives
        // 7D E0) comes back as 0x7D >> 1.
        ASSERT_EQ(d.address, address == 0x60 ? 0x3E : address) << address;
    }
}

TEST(PumpFrames, ShortFramesAndOddEscapes) {
    for (const Bytes& frame : {Bytes{}, Bytes{0xC0}, Bytes{0xC0, 0xC1}, Bytes{0xC0, 0x04, 0xC1}})
        EXPECT_EQ(Decode(frame).count, 0) << frame.size();
    // Four bytes: the address and status byte are taken, but two unstuffed
    // bytes are no data.
    Decoded d = Decode({0xC0, 0x04, 0x13, 0xC1});
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.address, 2);
    EXPECT_EQ(d.status, 0xC1);
    EXPECT_EQ(Decode({0xC0, 0x04, 0x13, 0x00, 0xC1}).count, 0);  // three unstuffed bytes
    // A trailing 7D stays 7D and the closing byte is not taken as its pair.
    d = Decode({0xC0, 0x04, 0x13, 0x00, 0x11, 0x7D, 0xC1});
    EXPECT_EQ(d.data, (Bytes{0x11, 0x7D}));
    d = Decode({0xC0, 0x04, 0x13, 0x00, 0x11, 0x7D, 0xE1});  // the last byte is never body
    EXPECT_EQ(d.data, (Bytes{0x11, 0x7D}));
    // 7D before any other byte stays 7D, and that byte is taken as it is.
    d = Decode({0xC0, 0x04, 0x13, 0x00, 0x7D, 0x7D, 0xE0, 0xC1});
    EXPECT_EQ(d.data, (Bytes{0x7D, 0x7D, 0xE0}));
    // The status byte is frame byte 3 as received, stuffed or not.
    d = Decode({0xC0, 0x04, 0x7D, 0xE0, 0x00, 0x11, 0xC1});
    EXPECT_EQ(d.status, 0xE0);
    EXPECT_EQ(d.data, (Bytes{0x11}));
}

class MemorySource : public PumpByteSource {
public:
    explicit MemorySource(Bytes bytes, int fail_at = -1) : bytes_(std::move(bytes)), fail_at_(fail_at) {}
    int ReadByte(uint8_t* byte) override {
        if (reads_ == fail_at_ || reads_ >= static_cast<int>(bytes_.size())) return -8;
        *byte = bytes_[reads_++];
        return 0;
    }
    int reads_ = 0;

private:
    Bytes bytes_;
    int fail_at_;
};

TEST(PumpFrames, ReadingAFrame) {
    uint8_t buffer[kPumpFrameLimit];
    MemorySource reply({0x55, 0xC0, 0x04, 0x13, 0x00, 0x11, 0x00, 0x7D, 0xE1, 0xC1, 0xC0, 0x02});
    ASSERT_EQ(ReadPumpFrame(reply, buffer), 10);  // the stray 0x55 is kept; the stuffed C1 does not end it
    EXPECT_EQ(Bytes(buffer, buffer + 10), (Bytes{0x55, 0xC0, 0x04, 0x13, 0x00, 0x11, 0x00, 0x7D, 0xE1, 0xC1}));
    EXPECT_EQ(reply.reads_, 10);

    MemorySource failing({0xC0, 0x04, 0x13}, 2);
    EXPECT_EQ(ReadPumpFrame(failing, buffer), -1);

    Bytes endless(5000, 0x42);
    MemorySource long_line(endless);
    EXPECT_EQ(ReadPumpFrame(long_line, buffer), -1);
    EXPECT_EQ(long_line.reads_, kPumpFrameLimit);  // no byte past the buffer

    endless[kPumpFrameLimit - 1] = 0xC1;
    MemorySource just_fits(endless);
    EXPECT_EQ(ReadPumpFrame(just_fits, buffer), kPumpFrameLimit);
}

TEST(UcanErrorText, EveryCodeAndTheGaps) {
    const std::pair<int, const char*> table[] = {
        {1, "could not create a resource (memory, Handle, ...)"},
        {2, "the maximum number of open modules is exceeded"},
        {3, "a module is already in use"},
        {4, "the software versions of the module and library are incompatible"},
        {5, "the module with the corresponding device number is not connected"},
        {6, "wrong USB-CAN-Handle handed over to the function"},
        {7, "wrong parameter handed over to the function"},
        {8, "instruction can not be processed at this time"},
        {9, "no answer from the module"},
        {10, "a request for the driver failed"},
        {11, "the message did not fit into the transmission queue"},
        {12, "maximum number of applications is reached"},
        {13, "CAN-interface is not yet initialized"},
        {14, "USB-CANmodul was disconnected"},
        {15, "the needed device class does not exist"},
        {16, "illegal CAN channel for GW-001/GW-002"},
        {17, "reserved error code"},
        {18, "the API function can not be used with this hardware"},
        {64, "the received response does not match with the transmitted command"},
        {65, "no access to the CAN controler possible"},
        {66, "the module could not interpret the command"},
        {67, "error while reading the EEPROM occured"},
        {68, "reserved error command code 1"},
        {69, "reserved error command code 2"},
        {70, "reserved error command code 3"},
        {71, "illegal baudrate values in BTR0/BTR1"},
        {72, "CAN channel was not initialized"},
        {73, "CAN channel was already initialized"},
    };
    for (auto [code, text] : table) EXPECT_STREQ(UcanErrorText(code), text) << code;
    for (int code : {0, 19, 20, 63, 74, 128, 255, -1}) EXPECT_STREQ(UcanErrorText(code), "Unknown error") << code;
}

}  // namespace
