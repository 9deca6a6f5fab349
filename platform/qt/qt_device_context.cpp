#include "platform/qt/qt_device_context.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPolygon>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/qt/qt_text.h"

namespace platform {
namespace {

std::atomic<bool> direct_drawing{true};

// The pixel rows of a device that one-pixel lines may be written into
// straight: a 32-bit image whose pixels are 0xAARRGGBB words.
bool IsDirectImage(QPaintDevice* device) {
    if (!device || device->devType() != QInternal::Image) return false;
    const auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    return !image->isNull() && image->devicePixelRatio() == 1.0 &&
           (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied);
}

// Whether a text cell may leave a mark inside `area`: glyphs can reach
// beyond their cell (slanted letters, accents), by less than a line height.
bool CellMayShow(const QRect& cell, int line_height, const QRect& area) {
    return cell.adjusted(-line_height, -line_height, line_height, line_height).intersects(area);
}

}  // namespace

void SetDirectDrawing(bool on) { direct_drawing.store(on); }
bool DirectDrawing() { return direct_drawing.load(); }

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF FromQColor(const QColor& colour) {
    return RGB(colour.red(), colour.green(), colour.blue());
}

QtDeviceContext::QtDeviceContext(QPaintDevice* device)
    : device_(device), own_painter_(std::in_place, device), painter_(*own_painter_),
      drawing_font_(FontFor(nullptr, device)) {
    painter_font_ = drawing_font_.get();
    painter_font_keep_ = drawing_font_;
    painter_.setFont(drawing_font_->Font());
    device_rect_ = QRect(0, 0, device->width(), device->height());
    limit_ = area_ = device_rect_;
    if (direct_drawing.load() && IsDirectImage(device)) {
        auto* image = static_cast<QImage*>(device);
        // The painter has made the image its own; its rows stay where they are
        // while it paints.
        image_rows_ = pixels_ = image->bits();
        stride_ = image->bytesPerLine();
    }
}

// Fonts are measured on the image that a painter paints into, where there
// is one (a widget's paint goes into the toolkit's back buffer), as they are
// on an image of the program's own.
static QPaintDevice* FontDevice(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
    return target && target->devType() == QInternal::Image ? target : painter.device();
}

QtDeviceContext::QtDeviceContext(QPainter& painter)
    : device_(FontDevice(painter)), painter_(painter), drawing_font_(FontFor(nullptr, device_)) {
    painter_.save();
    painter_.setWorldMatrixEnabled(true);
    painter_.resetTransform();
    painter_.setClipping(false);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_font_ = drawing_font_.get();
    painter_font_keep_ = drawing_font_;
    painter_.setFont(drawing_font_->Font());
    device_rect_ = QRect(0, 0, painter_.device()->width(), painter_.device()->height());
    limit_ = area_ = device_rect_;
    QPaintEngine* engine = painter_.paintEngine();
    QPaintDevice* pixels = engine ? engine->paintDevice() : nullptr;
    const QTransform to_pixels = painter_.deviceTransform();
    if (!direct_drawing.load() || !IsDirectImage(pixels) || to_pixels.type() > QTransform::TxTranslate) return;
    const int dx = static_cast<int>(to_pixels.dx()), dy = static_cast<int>(to_pixels.dy());
    auto* image = static_cast<QImage*>(pixels);
    if (dx != to_pixels.dx() || dy != to_pixels.dy() || !image->rect().contains(device_rect_.translated(dx, dy)))
        return;
    stride_ = image->bytesPerLine();
    image_rows_ = image->bits() + static_cast<qsizetype>(dy) * stride_ + static_cast<qsizetype>(dx) * 4;
    if (engine->systemClip().isEmpty()) paintable_ = QRegion();
    else paintable_ = engine->systemClip().translated(-dx, -dy);
    ApplyClip();
}

QtDeviceContext::~QtDeviceContext() {
    if (!own_painter_) painter_.restore();
}

void QtDeviceContext::LimitDrawingTo(const Rect& area) {
    limit_ = device_rect_ & QRect(area.left, area.top, area.Width(), area.Height());
    ApplyClip();
}

// The painter clips to what the limit and the clip rectangle leave.
void QtDeviceContext::ApplyClip() {
    area_ = clip_ ? (limit_ & *clip_) : limit_;
    // Lines written straight must stay where the painter may paint.
    pixels_ = image_rows_ && (paintable_.isEmpty() || (QRegion(area_) - paintable_).isEmpty()) ? image_rows_ : nullptr;
    if (limit_ == device_rect_) {
        if (clip_)
            painter_.setClipRect(*clip_);
        else
            painter_.setClipping(false);
    } else {
        painter_.setClipRect(area_);
    }
}

void QtDeviceContext::FillSolidRect(const Rect& rect, COLORREF colour) {
    if (rect.IsRectEmpty()) return;
    painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(colour));
}

Point QtDeviceContext::MoveTo(int x, int y) {
    Point before = position_;
    position_ = {x, y};
    return before;
}

// The pixels of a one-pixel line from `from` to `to` without the end point,
// stepped as the line has always been stepped.
template <class Plot>
static void StepLine(Point from, Point to, Plot&& plot) {
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    int x = from.x, y = from.y;
    while (x != to.x || y != to.y) {
        plot(x, y);
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// One-pixel lines written straight into the image's rows, cut to the area.
void QtDeviceContext::WriteLine(Point from, Point to, QRgb colour) {
    const QRect box = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                            QPoint(std::max(from.x, to.x), std::max(from.y, to.y)));
    if (!box.intersects(area_)) return;
    auto row = [this](int y) { return reinterpret_cast<QRgb*>(pixels_ + static_cast<qsizetype>(y) * stride_); };
    if (from.y == to.y) {
        // Across: every pixel from `from` up to, not including, `to`.
        int first = from.x < to.x ? from.x : to.x + 1;
        int last = from.x < to.x ? to.x - 1 : from.x;
        first = std::max(first, area_.left());
        last = std::min(last, area_.right());
        if (first <= last) std::fill(row(from.y) + first, row(from.y) + last + 1, colour);
        return;
    }
    if (from.x == to.x) {
        int first = from.y < to.y ? from.y : to.y + 1;
        int last = from.y < to.y ? to.y - 1 : from.y;
        first = std::max(first, area_.top());
        last = std::min(last, area_.bottom());
        for (int y = first; y <= last; ++y) row(y)[from.x] = colour;
        return;
    }
    const int left = area_.left(), top = area_.top(), right = area_.right(), bottom = area_.bottom();
    if (box.left() >= left && box.right() <= right && box.top() >= top && box.bottom() <= bottom) {
        StepLine(from, to, [&](int x, int y) { row(y)[x] = colour; });
        return;
    }
    StepLine(from, to, [&](int x, int y) {
        if (x >= left && x <= right && y >= top && y <= bottom) row(y)[x] = colour;
    });
}

// The pixels of one-pixel lines through the painter, gathered so that a
// whole polyline is one call.
void QtDeviceContext::GatherLine(Point from, Point to, QPolygon& pixels) {
    StepLine(from, to, [&pixels](int x, int y) { pixels.append(QPoint(x, y)); });
}

// Segments from each point to the next, without the last point. One-pixel
// lines are stepped pixel by pixel; wider pens draw with flat ends, which
// stop at the end point.
void QtDeviceContext::DrawSegments(const Point* points, int count) {
    if (pen_.style == PS_NULL || count < 2) return;
    const QColor colour = ToQColor(pen_.colour);
    if (pen_.width > 1) {
        painter_.setPen(QPen(colour, pen_.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (int i = 0; i + 1 < count; ++i)
            if (points[i] != points[i + 1])
                painter_.drawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
        return;
    }
    if (pixels_) {
        const QRgb rgb = colour.rgb();
        for (int i = 0; i + 1 < count; ++i) WriteLine(points[i], points[i + 1], rgb);
        return;
    }
    QPolygon pixels;
    for (int i = 0; i + 1 < count; ++i) GatherLine(points[i], points[i + 1], pixels);
    if (pixels.isEmpty()) return;
    painter_.setPen(QPen(colour, 1));
    painter_.drawPoints(pixels);
}

void QtDeviceContext::LineTo(int x, int y) {
    const Point segment[2] = {position_, {x, y}};
    DrawSegments(segment, 2);
    position_ = {x, y};
}

void QtDeviceContext::Polyline(const Point* points, int count) { DrawSegments(points, count); }

Pen QtDeviceContext::SelectPen(const Pen& pen) {
    Pen before = pen_;
    pen_ = pen;
    return before;
}

Font QtDeviceContext::SelectFont(const Font& font) {
    Font before = font_;
    font_ = font;
    // The painter takes the font when text is drawn with it: a font
    // selected only to measure never reaches the painter.
    drawing_font_ = FontFor(font.created ? &font.description : nullptr, device_);
    return before;
}

COLORREF QtDeviceContext::SetTextColor(COLORREF colour) {
    COLORREF before = text_colour_;
    text_colour_ = colour;
    return before;
}

int QtDeviceContext::SetBkMode(int mode) {
    int before = bk_mode_;
    bk_mode_ = mode;
    return before;
}

COLORREF QtDeviceContext::SetBkColor(COLORREF colour) {
    COLORREF before = bk_colour_;
    bk_colour_ = colour;
    return before;
}

unsigned QtDeviceContext::SetTextAlign(unsigned align) {
    unsigned before = text_align_;
    text_align_ = align;
    return before;
}

// A line whose cell has its top-left corner at origin.
// Before the painter's state is saved for a text: a restore then keeps it.
void QtDeviceContext::UsePainterFont() {
    if (painter_font_ == drawing_font_.get()) return;
    painter_.setFont(drawing_font_->Font());
    painter_font_ = drawing_font_.get();
    painter_font_keep_ = drawing_font_;
}

void QtDeviceContext::DrawTextLine(QPoint origin, const DrawingFont::Measured& line) {
    UsePainterFont();
    const QFontMetrics& metrics = drawing_font_->Metrics();
    if (bk_mode_ == OPAQUE)
        painter_.fillRect(QRect(origin.x(), origin.y(), line.advance, metrics.height()), ToQColor(bk_colour_));
    painter_.setPen(ToQColor(text_colour_));
    if (line.laidOut)
        painter_.drawStaticText(origin, *line.laidOut);
    else
        painter_.drawText(QPoint(origin.x(), origin.y() + metrics.ascent()), line.text);
}

void QtDeviceContext::TextOut(int x, int y, std::string_view text) {
    const DrawingFont::Measured line = drawing_font_->Measure(text);
    const QFontMetrics& metrics = drawing_font_->Metrics();
    const int width = line.advance;
    int left = 0;
    switch (text_align_ & TA_HORIZONTAL_MASK) {
        case TA_RIGHT: left = -width; break;
        case TA_CENTER: left = -width / 2; break;
        default: break;
    }
    int top = 0;
    switch (text_align_ & TA_VERTICAL_MASK) {
        case TA_BOTTOM: top = -metrics.height(); break;
        case TA_BASELINE: top = -metrics.ascent(); break;
        default: break;
    }
    const int escapement = font_.created ? font_.description.lfEscapement : 0;
    if (escapement == 0 &&
        !CellMayShow(QRect(x + left, y + top, width, metrics.height()), metrics.height(), area_))
        return;
    UsePainterFont();
    painter_.save();
    painter_.translate(x, y);
    if (escapement != 0) painter_.rotate(-escapement / 10.0);
    DrawTextLine(QPoint(left, top), line);
    painter_.restore();
}

Size QtDeviceContext::GetTextExtent(std::string_view text) const {
    return {drawing_font_->Measure(text).advance, drawing_font_->Metrics().height()};
}

int QtDeviceContext::DrawText(std::string_view text, const Rect& rect, unsigned format) {
    const std::shared_ptr<const DrawingFont::Lines> lines = drawing_font_->Layout(text, rect.Width(), format);
    const int line_height = drawing_font_->Metrics().height();
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    const QRect shown = format & DT_NOCLIP ? area_ : (area_ & box);
    bool clipped = false;
    int y = rect.top;
    for (const DrawingFont::Measured& line : *lines) {
        const QPoint at(AlignedLineLeft(rect, line.advance, format), y);
        y += line_height;
        if (!CellMayShow(QRect(at, QSize(line.advance, line_height)), line_height, shown)) continue;
        if (!clipped) {
            UsePainterFont();
            painter_.save();
            if (!(format & DT_NOCLIP))
                painter_.setClipRect(box, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            clipped = true;
        }
        DrawTextLine(at, line);
    }
    if (clipped) painter_.restore();
    return y - rect.top;
}

void QtDeviceContext::SetClipRect(const Rect& rect) {
    clip_ = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    ApplyClip();
}

void QtDeviceContext::RemoveClip() {
    clip_.reset();
    ApplyClip();
}

void QtDeviceContext::BitBlt(const Rect& dest, const Bitmap& bitmap) {
    int width = std::min(bitmap.width, dest.Width());
    int height = std::min(bitmap.height, dest.Height());
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            COLORREF c = bitmap.Pixel(x, y);
            row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    painter_.drawImage(QPoint(dest.left, dest.top), image);
}

PaintDeviceContext::PaintDeviceContext(QWidget* widget) : QtDeviceContext(widget) {}

}  // namespace platform
