// The drawing interface every painter of the system draws through, with the
// semantics painters were written for: rectangles exclude their right and
// bottom edges, a line leaves out its end point, text is placed by the text
// alignment at a reference point, text is code page 1251.
//
// QtDeviceContext (platform/qt/qt_device_context.h) draws with QPainter;
// RecordingDeviceContext (platform/recording_device_context.h) records the
// calls so tests can check what a painter drew.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.h"
#include "platform/geometry.h"
#include "platform/logfont.h"

namespace platform {

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Text alignment flags: one horizontal and one vertical choice.
enum : unsigned {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
constexpr unsigned TA_HORIZONTAL_MASK = 6;
constexpr unsigned TA_VERTICAL_MASK = 24;

// DrawText formats.
enum : unsigned {
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
};

// A created font: the description it was made from. A Font that holds no
// created font stands for the device context's own default font.
struct Font {
    LOGFONT description;
    bool created = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum : int { PS_SOLID = 0, PS_NULL = 5 };

struct Pen {
    int style = PS_SOLID;
    int width = 1;  // 0 and 1 both draw one pixel wide
    COLORREF colour = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// A picture of our own (the program carries no bitmap files); pixels are
// COLORREF values, row by row from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, COLORREF fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    COLORREF Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void SetPixel(int x, int y, COLORREF c) { pixels[static_cast<size_t>(y) * width + x] = c; }
};

class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    // Fills the rectangle (right and bottom edges excluded).
    virtual void FillSolidRect(const Rect& rect, COLORREF colour) = 0;

    // Lines with the selected pen, from the current position; each leaves out
    // its end point, which becomes the current position.
    virtual Point MoveTo(int x, int y) = 0;
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    virtual void LineTo(int x, int y) = 0;
    void LineTo(Point p) { LineTo(p.x, p.y); }
    // Lines from each point to the next; the last point is left out. The
    // current position does not change.
    virtual void Polyline(const Point* points, int count) = 0;
    // Returns the pen selected before.
    virtual Pen SelectPen(const Pen& pen) = 0;

    // Returns the font selected before; an uncreated Font selects the default.
    virtual Font SelectFont(const Font& font) = 0;
    virtual Font GetCurrentFont() const = 0;

    virtual COLORREF SetTextColor(COLORREF colour) = 0;  // returns the previous one
    virtual COLORREF GetTextColor() const = 0;
    virtual int SetBkMode(int mode) = 0;  // returns the previous one
    virtual int GetBkMode() const = 0;
    virtual COLORREF SetBkColor(COLORREF colour) = 0;  // returns the previous one
    virtual COLORREF GetBkColor() const = 0;
    virtual unsigned SetTextAlign(unsigned align) = 0;  // returns the previous one
    virtual unsigned GetTextAlign() const = 0;

    // One line of text at the reference point (x, y), placed by the text
    // alignment, turned by the font's escapement. With OPAQUE background the
    // text's cell is filled with the background colour first.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // Advance width and cell height (ascent + descent) in the selected font.
    virtual Size GetTextExtent(std::string_view text) const = 0;
    // Text inside the rectangle from its top, each line aligned by the
    // format; with DT_WORDBREAK lines are broken between words to fit the
    // width. Clipped to the rectangle unless DT_NOCLIP. Returns the height of
    // the drawn text. The text alignment is not used.
    virtual int DrawText(std::string_view text, const Rect& rect, unsigned format) = 0;

    // Drawing is limited to the rectangle until the clipping is removed.
    virtual void SetClipRect(const Rect& rect) = 0;
    virtual void RemoveClip() = 0;

    // Copies the bitmap unscaled, its top-left pixel at the rectangle's
    // top-left corner, cut to the rectangle.
    virtual void BitBlt(const Rect& dest, const Bitmap& bitmap) = 0;
};

// The lines that DrawText draws: broken at "\n" (a "\r" before it is
// dropped) and, with DT_WORDBREAK, between words so that each line fits
// `width` as measured by `measure`. A word wider than the whole width stays
// whole on a line of its own. With DT_SINGLELINE the text is one line.
std::vector<std::string> LayoutTextLines(std::string_view text, int width, unsigned format,
                                         const std::function<int(std::string_view)>& measure);

// The x of a line of width `line_width` aligned by the DrawText format in rect.
int AlignedLineLeft(const Rect& rect, int line_width, unsigned format);

}  // namespace platform
