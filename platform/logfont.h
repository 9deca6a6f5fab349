// The font description the system stores and passes around: a 60-byte
// record, read and written byte for byte in the Font*.bin settings files
// (little-endian fields, a 32-byte code page 1251 face name).
#pragma once
#include <cstdint>

namespace platform {

constexpr int LOGFONT_SIZE = 60;
constexpr int LF_FACESIZE = 32;

// Weights and character sets the system uses.
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : std::uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, RUSSIAN_CHARSET = 204 };
// Quality: how glyph edges are drawn.
enum : std::uint8_t {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    CLEARTYPE_QUALITY = 5,
};

struct LOGFONT {
    std::int32_t lfHeight = 0;       // < 0: character height, > 0: cell height, 0: default
    std::int32_t lfWidth = 0;        // average character width, 0 = default
    std::int32_t lfEscapement = 0;   // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;  // tenths of a degree
    std::int32_t lfWeight = 0;       // 0 default, 400 normal, 700 bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};  // NUL-terminated, code page 1251

    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

// Writes the 60-byte file form.
void EncodeLogFont(const LOGFONT& font, unsigned char out[LOGFONT_SIZE]);
// Reads the 60-byte file form. A face name that fills all 32 bytes without a
// terminator is cut to 31 bytes, so the name always ends inside the record.
LOGFONT DecodeLogFont(const unsigned char in[LOGFONT_SIZE]);

// Sets the face name, cut to 31 bytes.
void SetFaceName(LOGFONT& font, const char* face);

}  // namespace platform
