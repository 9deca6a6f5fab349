// The device context over QPainter: the back buffer of a window (a QImage)
// or a widget during its paint event, drawn with the semantics described in
// platform/device_context.h.
#pragma once
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>

#include "platform/device_context.h"
#include "platform/qt/font_cache.h"

class QColor;
class QPaintDevice;
class QPolygon;
class QWidget;

namespace platform {

QColor ToQColor(COLORREF colour);
COLORREF FromQColor(const QColor& colour);

// The largest character height, in pixels, that a font is created with; a
// description asking for more (a damaged settings file) is cut to this.
constexpr int kMaxFontPixels = 2048;

// The font a description stands for. Heights: negative is the character
// (em) height, positive the cell height, 0 the default font's. Heights and
// weights beyond what a screen can show are clamped; the description itself
// is not changed. Old Windows face names reach installed faces through Qt's
// font substitutions.
QFont LogFontToQFont(const LOGFONT& description);

// Whether a font can be made from the description: an empty face name takes
// the default face; any other face (or a substitute of it) must be installed
// and, with RUSSIAN_CHARSET, hold Cyrillic letters. Decided once per face and
// character set (font_cache.h).
bool CanCreateFont(const LOGFONT& description);

// The font the desktop uses for message texts, as a description: its face,
// its pixel height as a character height, its weight and slant, and the
// Cyrillic character set when the face holds Cyrillic letters (else the
// default one).
LOGFONT SystemMessageFont();

// One-pixel lines on a 32-bit image are written straight into its rows (on
// by default); off, they go through QPainter point by point, as tests
// compare with.
void SetDirectDrawing(bool on);
bool DirectDrawing();

class QtDeviceContext : public DeviceContext {
public:
    // Draws on the device (a QImage back buffer, a widget in its paint
    // event) until destroyed.
    explicit QtDeviceContext(QPaintDevice* device);
    // Draws through a painter already active on its device (a widget's in
    // its paint event, which paints into the toolkit's back buffer of the
    // window, or one on an image), whose state it gives back as it found it.
    // One-pixel lines go straight into the pixels where the painter paints
    // into a 32-bit image at a whole-pixel offset and the part drawn lies
    // inside what the painter may paint.
    explicit QtDeviceContext(QPainter& painter);
    ~QtDeviceContext() override;
    QtDeviceContext(const QtDeviceContext&) = delete;
    QtDeviceContext& operator=(const QtDeviceContext&) = delete;

    // From now on nothing is drawn outside `area` (cut to the device),
    // whatever the clipping; a clip rectangle narrows it further. Replaces an
    // earlier limit.
    void LimitDrawingTo(const Rect& area);

    void FillSolidRect(const Rect& rect, COLORREF colour) override;
    using DeviceContext::LineTo;
    using DeviceContext::MoveTo;
    Point MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const Point* points, int count) override;
    Pen SelectPen(const Pen& pen) override;
    Font SelectFont(const Font& font) override;
    Font GetCurrentFont() const override { return font_; }
    COLORREF SetTextColor(COLORREF colour) override;
    COLORREF GetTextColor() const override { return text_colour_; }
    int SetBkMode(int mode) override;
    int GetBkMode() const override { return bk_mode_; }
    COLORREF SetBkColor(COLORREF colour) override;
    COLORREF GetBkColor() const override { return bk_colour_; }
    unsigned SetTextAlign(unsigned align) override;
    unsigned GetTextAlign() const override { return text_align_; }
    void TextOut(int x, int y, std::string_view text) override;
    Size GetTextExtent(std::string_view text) const override;
    int DrawText(std::string_view text, const Rect& rect, unsigned format) override;
    void SetClipRect(const Rect& rect) override;
    void RemoveClip() override;
    void BitBlt(const Rect& dest, const Bitmap& bitmap) override;

    QPainter& Painter() { return painter_; }

private:
    void ApplyClip();
    void DrawSegments(const Point* points, int count);
    void WriteLine(Point from, Point to, QRgb colour);
    static void GatherLine(Point from, Point to, QPolygon& pixels);
    void DrawTextLine(QPoint origin, const DrawingFont::Measured& line);
    void UsePainterFont();

    QPaintDevice* device_;  // what fonts are measured on
    std::optional<QPainter> own_painter_;  // none when the painter is borrowed
    QPainter& painter_;
    Point position_;
    Pen pen_;
    Font font_;
    std::shared_ptr<const DrawingFont> drawing_font_;
    // The font the painter has, held so that its address names it.
    const DrawingFont* painter_font_ = nullptr;
    std::shared_ptr<const DrawingFont> painter_font_keep_;
    QRect device_rect_;
    QRect limit_;               // the drawing limit, within the device
    std::optional<QRect> clip_;  // the clip rectangle, when one is set
    QRect area_;                // where drawing lands: the limit and the clip
    uchar* pixels_ = nullptr;   // the image's rows, when lines are written into them now
    uchar* image_rows_ = nullptr;  // the rows lines may be written into, at the device's origin
    // Where a borrowed painter may paint (the toolkit's clip of the paint
    // event), in device coordinates; empty: everywhere.
    QRegion paintable_;
    qsizetype stride_ = 0;
    COLORREF text_colour_ = 0x000000;
    int bk_mode_ = OPAQUE;
    COLORREF bk_colour_ = 0xFFFFFF;
    unsigned text_align_ = TA_LEFT | TA_TOP;
};

// The device context of a widget's paint event.
class PaintDeviceContext : public QtDeviceContext {
public:
    explicit PaintDeviceContext(QWidget* widget);
};

}  // namespace platform
