/*
 * Checks the byte layout of a LOGFONT record. The numeric fields are little-endian from offset 0,
 * and a 32-byte face name sits at offset 28. Decoding and encoding again must give back the same
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/logfont.h"

using namespace platform;

namespace {

// Each field gets a value whose bytes differ from the others, so a field written at the wrong
// offset or in the wrong byte order shows up in the byte comparison.
LOGFONT Distinctive() {
    LOGFONT lf;
    lf.lfHeight = -0x01020304;
    lf.lfWidth = 0x11121314;
    lf.lfEscapement = -900;
    lf.lfOrientation = 0x21222324;
    lf.lfWeight = 700;
    lf.lfItalic = 0xA1;
    lf.lfUnderline = 0xA2;
    lf.lfStrikeOut = 0xA3;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfOutPrecision = 0xA5;
    lf.lfClipPrecision = 0xA6;
    lf.lfQuality = 0xA7;
    lf.lfPitchAndFamily = 0xA8;
    SetFaceName(lf, "Times new Roman");
    return lf;
}

}  // namespace

TEST(LogFont, EncodesEveryFieldLittleEndianAtItsOffset) {
    unsigned char bytes[LOGFONT_SIZE];
    // The 0xEE fill shows any byte that EncodeLogFont leaves unwritten.
    std::memset(bytes, 0xEE, sizeof bytes);
    EncodeLogFont(Distinctive(), bytes);
    const unsigned char expected_head[28] = {
        0xFC, 0xFC, 0xFD, 0xFE,  // -0x01020304
        0x14, 0x13, 0x12, 0x11,  // width
        0x7C, 0xFC, 0xFF, 0xFF,  // -900
        0x24, 0x23, 0x22, 0x21,  // orientation
        0xBC, 0x02, 0x00, 0x00,  // 700
        0xA1, 0xA2, 0xA3, 204, 0xA5, 0xA6, 0xA7, 0xA8};
    for (int i = 0; i < 28; ++i) EXPECT_EQ(bytes[i], expected_head[i]) << "offset " << i;
    // The 15-character name plus its terminator fill offsets 28 to 43, and the rest of the face
    // field up to offset 59 must be zero.
    EXPECT_EQ(std::memcmp(bytes + 28, "Times new Roman", 16), 0);
    for (int i = 44; i < 60; ++i) EXPECT_EQ(bytes[i], 0) << "offset " << i;
}

TEST(LogFont, DecodeGivesBackWhatWasEncoded) {
    unsigned char bytes[LOGFONT_SIZE];
    EncodeLogFont(Distinctive(), bytes);
    EXPECT_EQ(DecodeLogFont(bytes), Distinctive());
}

TEST(LogFont, FaceNameWithoutTerminatorEndsInsideTheRecord) {
    unsigned char bytes[LOGFONT_SIZE] = {};
    std::memset(bytes + 28, 'Ж', 32);
    // The face field holds no zero byte, yet the decoded name ends after 31 characters.
    LOGFONT lf = DecodeLogFont(bytes);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    EXPECT_EQ(lf.lfFaceName[30], 'Ж');
}

TEST(LogFont, BytesAfterTheTerminatorAreKept) {
    unsigned char bytes[LOGFONT_SIZE] = {};
    std::memcpy(bytes + 28, "Arial", 6);
    bytes[59] = 0x5A;  // left over from an older, longer name
    unsigned char again[LOGFONT_SIZE];
    // A round trip through decode keeps bytes after the terminator, so DecodeLogFont must copy all
    // 32 face bytes, not just the string.
    EncodeLogFont(DecodeLogFont(bytes), again);
    EXPECT_EQ(std::memcmp(bytes, again, LOGFONT_SIZE), 0);
}

TEST(LogFont, SetFaceNameCutsLongNames) {
    LOGFONT lf;
    SetFaceName(lf, "A face name that is far longer than thirty-one bytes");
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    // A null name leaves an empty face name.
    SetFaceName(lf, nullptr);
    EXPECT_EQ(lf.lfFaceName[0], '\0');
}
