#include "platform/qt/qt_device_context.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPolygon>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/qt/qt_text.h"

namespace platform {
namespace {

// Installed faces that stand in for the faces of Windows that settings files
// and the system's own fall-backs name.
void InstallFaceSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList serif = {QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"), QStringLiteral("FreeSerif")};
        const QStringList mono = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("FreeMono")};
        const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")};
        for (const QString& face : {QStringLiteral("Roman"), QStringLiteral("Times"), QStringLiteral("Times New Roman"), QStringLiteral("MS Serif")})
            QFont::insertSubstitutions(face, serif);
        for (const QString& face : {QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Lucida Console"),
                                    QStringLiteral("Fixedsys"), QStringLiteral("Terminal")})
            QFont::insertSubstitutions(face, mono);
        for (const QString& face : {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"), QStringLiteral("System"),
                                    QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI")})
            QFont::insertSubstitutions(face, sans);
    });
}

QFont DefaultFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(QFontInfo(font).pixelSize());
    return font;
}

int ClampedPixels(std::int32_t height) {
    long long pixels = std::llabs(static_cast<long long>(height));
    return static_cast<int>(std::min<long long>(pixels, kMaxFontPixels));
}

}  // namespace

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF FromQColor(const QColor& colour) {
    return RGB(colour.red(), colour.green(), colour.blue());
}

QFont LogFontToQFont(const LOGFONT& description) {
    InstallFaceSubstitutions();
    QFont font = DefaultFont();
    if (description.lfFaceName[0] != '\0') font.setFamily(ToQString(description.lfFaceName));
    int pixels = ClampedPixels(description.lfHeight);
    if (pixels > 0) {
        font.setPixelSize(pixels);
        if (description.lfHeight > 0) {
            // A cell height: scale the character height so that ascent plus
            // descent comes to the asked height.
            int cell = QFontMetrics(font).height();
            if (cell > 0) font.setPixelSize(std::max(1, (pixels * pixels + cell / 2) / cell));
        }
    }
    if (description.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::min<std::int32_t>(description.lfWeight, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    if (description.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (description.lfQuality >= ANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(false);
    return font;
}

bool CanCreateFont(const LOGFONT& description) {
    InstallFaceSubstitutions();
    if (description.lfFaceName[0] == '\0') return true;
    QString face = ToQString(description.lfFaceName);
    QStringList candidates = QFont::substitutes(face);
    candidates.prepend(face);
    for (const QString& family : candidates) {
        if (!QFontDatabase::hasFamily(family)) continue;
        if (description.lfCharSet != RUSSIAN_CHARSET) return true;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic)) return true;
    }
    return false;
}

LOGFONT SystemMessageFont() {
    QFont font = QGuiApplication::font();
    QFontInfo info(font);
    LOGFONT description;
    description.lfHeight = -info.pixelSize();
    description.lfWeight = info.weight();
    description.lfItalic = info.italic() ? 1 : 0;
    description.lfCharSet =
        QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic)
            ? RUSSIAN_CHARSET
            : DEFAULT_CHARSET;
    SetFaceName(description, FromQString(info.family()).c_str());
    return description;
}

QtDeviceContext::QtDeviceContext(QPaintDevice* device)
    : device_(device), painter_(device), qfont_(DefaultFont()) {
    painter_.setFont(qfont_);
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

// One segment without its end point. One-pixel lines are stepped here pixel
// by pixel; wider pens draw with flat ends, which stop at the end point.
void QtDeviceContext::DrawSegment(Point from, Point to) {
    if (pen_.style == PS_NULL || from == to) return;
    QColor colour = ToQColor(pen_.colour);
    if (pen_.width > 1) {
        painter_.setPen(QPen(colour, pen_.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter_.drawLine(from.x, from.y, to.x, to.y);
        return;
    }
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    QPolygon pixels;
    pixels.reserve(std::max(dx, -dy));
    int x = from.x, y = from.y;
    while (x != to.x || y != to.y) {
        pixels.append(QPoint(x, y));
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
    painter_.setPen(QPen(colour, 1));
    painter_.drawPoints(pixels);
}

void QtDeviceContext::LineTo(int x, int y) {
    DrawSegment(position_, {x, y});
    position_ = {x, y};
}

void QtDeviceContext::Polyline(const Point* points, int count) {
    for (int i = 0; i + 1 < count; ++i) DrawSegment(points[i], points[i + 1]);
}

Pen QtDeviceContext::SelectPen(const Pen& pen) {
    Pen before = pen_;
    pen_ = pen;
    return before;
}

Font QtDeviceContext::SelectFont(const Font& font) {
    Font before = font_;
    font_ = font;
    qfont_ = font.created ? LogFontToQFont(font.description) : DefaultFont();
    painter_.setFont(qfont_);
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
void QtDeviceContext::DrawTextLine(QPoint origin, const QString& text, int width,
                                   const QFontMetrics& metrics) {
    if (bk_mode_ == OPAQUE)
        painter_.fillRect(QRect(origin.x(), origin.y(), width, metrics.height()), ToQColor(bk_colour_));
    painter_.setPen(ToQColor(text_colour_));
    painter_.drawText(QPoint(origin.x(), origin.y() + metrics.ascent()), text);
}

void QtDeviceContext::TextOut(int x, int y, std::string_view text) {
    QString line = ToQString(text);
    QFontMetrics metrics(qfont_, device_);
    int width = metrics.horizontalAdvance(line);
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
    int escapement = font_.created ? font_.description.lfEscapement : 0;
    painter_.save();
    painter_.translate(x, y);
    if (escapement != 0) painter_.rotate(-escapement / 10.0);
    DrawTextLine(QPoint(left, top), line, width, metrics);
    painter_.restore();
}

Size QtDeviceContext::GetTextExtent(std::string_view text) const {
    QFontMetrics metrics(qfont_, device_);
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

int QtDeviceContext::DrawText(std::string_view text, const Rect& rect, unsigned format) {
    QFontMetrics metrics(qfont_, device_);
    auto measure = [&metrics](std::string_view s) { return metrics.horizontalAdvance(ToQString(s)); };
    std::vector<std::string> lines = LayoutTextLines(text, rect.Width(), format, measure);
    painter_.save();
    if (!(format & DT_NOCLIP)) {
        QRect box(rect.left, rect.top, rect.Width(), rect.Height());
        painter_.setClipRect(box, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    int y = rect.top;
    for (const std::string& line : lines) {
        QString shown = ToQString(line);
        int width = metrics.horizontalAdvance(shown);
        DrawTextLine(QPoint(AlignedLineLeft(rect, width, format), y), shown, width, metrics);
        y += metrics.height();
    }
    painter_.restore();
    return y - rect.top;
}

void QtDeviceContext::SetClipRect(const Rect& rect) {
    painter_.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void QtDeviceContext::RemoveClip() {
    painter_.setClipping(false);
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
