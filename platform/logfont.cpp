/*
 * Converts LOGFONT to and from its 60-byte file form. The five 32-bit fields at offsets 0 to 16
 * are stored least-significant byte first, whatever the host's byte order. Eight single bytes
 * follow at 20 to 27, and the face name fills 28 to 59. EncodeLogFont and DecodeLogFont mirror
 * each other offset by offset, so a change to one needs the same change in the other.
 */
#include "platform/logfont.h"

#include <cstring>

namespace platform {
namespace {

void PutInt32(unsigned char* out, std::int32_t value) {
    // Shifting the unsigned copy keeps negative heights well defined: -12 is 0xFFFFFFF4 and is
    // written F4 FF FF FF.
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t GetInt32(const unsigned char* in) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    // Converting back to a signed value restores the sign, so F4 FF FF FF reads as -12.
    return static_cast<std::int32_t>(u);
}

}  // namespace

void EncodeLogFont(const LOGFONT& font, unsigned char out[LOGFONT_SIZE]) {
    PutInt32(out + 0, font.lfHeight);
    PutInt32(out + 4, font.lfWidth);
    PutInt32(out + 8, font.lfEscapement);
    PutInt32(out + 12, font.lfOrientation);
    PutInt32(out + 16, font.lfWeight);
    out[20] = font.lfItalic;
    out[21] = font.lfUnderline;
    out[22] = font.lfStrikeOut;
    out[23] = font.lfCharSet;
    out[24] = font.lfOutPrecision;
    out[25] = font.lfClipPrecision;
    out[26] = font.lfQuality;
    out[27] = font.lfPitchAndFamily;
    std::memcpy(out + 28, font.lfFaceName, LF_FACESIZE);
}

LOGFONT DecodeLogFont(const unsigned char in[LOGFONT_SIZE]) {
    LOGFONT font;
    font.lfHeight = GetInt32(in + 0);
    font.lfWidth = GetInt32(in + 4);
    font.lfEscapement = GetInt32(in + 8);
    font.lfOrientation = GetInt32(in + 12);
    font.lfWeight = GetInt32(in + 16);
    font.lfItalic = in[20];
    font.lfUnderline = in[21];
    font.lfStrikeOut = in[22];
    font.lfCharSet = in[23];
    font.lfOutPrecision = in[24];
    font.lfClipPrecision = in[25];
    font.lfQuality = in[26];
    font.lfPitchAndFamily = in[27];
    std::memcpy(font.lfFaceName, in + 28, LF_FACESIZE);
    // The record may hold 32 name bytes with no terminator; the last byte is then overwritten.
    if (!std::memchr(font.lfFaceName, '\0', LF_FACESIZE)) font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return font;
}

void SetFaceName(LOGFONT& font, const char* face) {
    // Zeroing every byte first makes the bytes after the name zero, so Encode writes them
    // predictably and operator== compares them. Copying at most 31 bytes keeps the last byte NUL,
    // and a null face leaves the name empty.
    std::memset(font.lfFaceName, 0, LF_FACESIZE);
    if (face) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
}

}  // namespace platform
