/*
 * Tests QtDeviceContext, which offers a Win32-style drawing interface (COLORREF colours, LOGFONT
 * fonts, pens, alignment flags) on top of a QImage or an existing QPainter. Most cases draw on a
 * black image inside a scope, so the context's destructor has run before pixels are read. At and
 * Painted then turn the image into COLORREF values and the bounding box of everything not black.
 * The cases cover edges left out of rectangles and lines, text placement, turning and wrapping,
 * clipping, bitmap copies, the font mapping and its cache, and drawing through a widget's own
 * painter in both drawing modes. The tests rely on a running QApplication.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "platform/qt/qt_device_context.h"

using namespace platform;

namespace {

// Every test image starts black, so Painted treats any other colour as drawn.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;   // 0x00BBGGRR
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Format_RGB32 has no alpha, so colours read back exactly as they were filled.
QImage BlackImage(int w = 100, int h = 100) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

COLORREF At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// The bounding box of every pixel that is not black.
QRect Painted(const QImage& image) {
    // A default QRect is null and each |= with a 1×1 rectangle grows it; an image with nothing
    // drawn gives a null rectangle, equal to QRect().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != kBlack) box |= QRect(x, y, 1, 1);
    return box;
}

Font PixelFont(int height) {
    // A negative lfHeight asks for a character height in pixels, as the pixelSize check for -17
    // confirms.
    Font font{LOGFONT{}, true};
    font.description.lfHeight = -height;
    SetFaceName(font.description, "DejaVu Sans");
    return font;
}

}  // namespace

TEST(QtDeviceContext, ColoursAreBlueGreenRed) {
    EXPECT_EQ(ToQColor(kRed), QColor(255, 0, 0));
    // A colour with all three channels distinct survives conversion in both directions.
    EXPECT_EQ(ToQColor(RGB(255, 100, 100)), QColor(255, 100, 100));
    EXPECT_EQ(FromQColor(QColor(0, 0, 255)), kBlue);
}

TEST(QtDeviceContext, FilledRectangleLeavesOutRightAndBottomEdges) {
    QImage image = BlackImage();
    {
        QtDeviceContext dc(&image);
        // Rect is left, top, right, bottom: the fill covers x 2..5 and y 3..4, leaving out the
        // right and bottom edges; a zero-width rectangle draws nothing.
        dc.FillSolidRect(Rect{2, 3, 6, 5}, kWhite);
        dc.FillSolidRect(Rect{20, 20, 20, 30}, kWhite);  // empty: nothing
    }
    EXPECT_EQ(Painted(image), QRect(QPoint(2, 3), QPoint(5, 4)));
}

TEST(QtDeviceContext, LinesLeaveOutTheirEndPoint) {
    struct Case {
        Point from, to;
        QRect painted;  // bounding box of the drawn pixels
    };
    // From (2,5) to (8,5) covers x 2..7, and reversed it covers 3..8: the start is always drawn
    // and the end never, and a zero-length line draws nothing.
    const Case cases[] = {
        {{2, 5}, {8, 5}, QRect(QPoint(2, 5), QPoint(7, 5))},
        {{8, 5}, {2, 5}, QRect(QPoint(3, 5), QPoint(8, 5))},
        {{4, 1}, {4, 9}, QRect(QPoint(4, 1), QPoint(4, 8))},
        {{0, 0}, {4, 4}, QRect(QPoint(0, 0), QPoint(3, 3))},
        {{10, 10}, {10, 10}, QRect()},
    };
    for (const Case& c : cases) {
        QImage image = BlackImage(20, 20);
        {
            QtDeviceContext dc(&image);
            dc.SelectPen(Pen{PS_SOLID, 1, kWhite});
            dc.MoveTo(c.from);
            dc.LineTo(c.to);
        }
        EXPECT_EQ(Painted(image), c.painted) << c.from.x << "," << c.from.y;
    }
}

TEST(QtDeviceContext, PolylineDrawsItsCornersButNotItsLastPoint) {
    QImage image = BlackImage(20, 20);
    {
        QtDeviceContext dc(&image);
        dc.SelectPen(Pen{PS_SOLID, 1, kRed});
        Point points[] = {{1, 1}, {10, 1}, {10, 10}};
        // Each segment leaves out its own end, but the next one starts there, so the corner (10,1)
        // is drawn and only the last point (10,10) is not.
        dc.Polyline(points, 3);
    }
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 10, 1), kRed);
    EXPECT_EQ(At(image, 10, 9), kRed);
    EXPECT_EQ(At(image, 10, 10), kBlack);
}

TEST(QtDeviceContext, WidePenStopsAtTheEndPoint) {
    QImage image = BlackImage(20, 20);
    {
        QtDeviceContext dc(&image);
        dc.SelectPen(Pen{PS_SOLID, 2, kWhite});
        dc.MoveTo(2, 10);
        dc.LineTo(12, 10);
    }
    QRect painted = Painted(image);
    // A 2-pixel pen still covers only x 2..11 and spans two rows, so its width adds nothing past
    // the end point or before the start.
    EXPECT_EQ(painted.left(), 2);
    EXPECT_EQ(painted.right(), 11);
    EXPECT_EQ(painted.height(), 2);
}

// The opaque cell of a text shows where the alignment put it.
TEST(QtDeviceContext, TextCellIsPlacedByTheAlignment) {
    Font font = PixelFont(14);
    QImage probe = BlackImage();
    Size extent;
    {
        QtDeviceContext dc(&probe);
        dc.SelectFont(font);
        // The cell size is measured on a probe image with the same font, and the cell is taller
        // than the requested 14 pixels.
        extent = dc.GetTextExtent("Wg");
    }
    ASSERT_GT(extent.cx, 0);
    ASSERT_GT(extent.cy, 14);
    struct Case {
        unsigned align;
        QRect cell;
    };
    const int x = 50, y = 50;
    // With the background mode left as it is, the blue cell is filled whole, so its box is the
    // cell: for example, a 30×17 extent with TA_RIGHT|TA_BOTTOM gives QRect(20,33,30,17), ending
    // one pixel before x and one pixel above y.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, QRect(x, y, extent.cx, extent.cy)},
        {TA_LEFT | TA_BOTTOM, QRect(x, y - extent.cy, extent.cx, extent.cy)},
        {TA_RIGHT | TA_BOTTOM, QRect(x - extent.cx, y - extent.cy, extent.cx, extent.cy)},
        {TA_CENTER | TA_TOP, QRect(x - extent.cx / 2, y, extent.cx, extent.cy)},
    };
    for (const Case& c : cases) {
        QImage image = BlackImage();
        {
            QtDeviceContext dc(&image);
            dc.SelectFont(font);
            dc.SetBkColor(kBlue);
            dc.SetTextColor(kWhite);
            dc.SetTextAlign(c.align);
            dc.TextOut(x, y, "Wg");
        }
        EXPECT_EQ(Painted(image), c.cell) << "align " << c.align;
        // The bottom-left pixel must be background blue, not glyph white, which shows the cell is
        // filled beyond the glyphs.
        EXPECT_EQ(At(image, c.cell.left(), c.cell.bottom()), kBlue);
    }
}

TEST(QtDeviceContext, BottomAlignedTextStaysAboveItsLine) {
    QImage image = BlackImage();
    {
        QtDeviceContext dc(&image);
        dc.SelectFont(PixelFont(20));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kWhite);
        dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
        dc.TextOut(10, 60, "Агу");
    }
    QRect painted = Painted(image);
    ASSERT_FALSE(painted.isEmpty());
    // With bottom alignment the cell ends at row 59, just above y = 60, and the descender reaches
    // into the last rows.
    EXPECT_LE(painted.bottom(), 59);
    EXPECT_GE(painted.bottom(), 55);  // the descender of "у" reaches near the line
    EXPECT_GE(painted.left(), 10);
}

TEST(QtDeviceContext, EscapementTurnsText) {
    Font upright = PixelFont(12);
    Font turned = upright;
    // The escapement is in tenths of a degree, so 900 is 90°.
    turned.description.lfEscapement = 900;  // a quarter counter-clockwise
    QImage image = BlackImage();
    Size extent;
    {
        QtDeviceContext dc(&image);
        dc.SelectFont(turned);
        extent = dc.GetTextExtent("ABCDEF");
        dc.SetBkColor(kBlue);
        dc.TextOut(50, 80, "ABCDEF");
    }
    QRect painted = Painted(image);
    // The cell turns about the reference point (50,80): it then spans x 50..50+cy and rises to y
    // 79, so height and width swap.
    EXPECT_NEAR(painted.height(), extent.cx, 1);
    EXPECT_NEAR(painted.width(), extent.cy, 1);
    EXPECT_NEAR(painted.bottom(), 79, 1);
    EXPECT_NEAR(painted.left(), 50, 1);
}

TEST(QtDeviceContext, DrawTextWrapsInsideItsRectangleAndClips) {
    QImage image = BlackImage(200, 200);
    int height = 0, line = 0;
    {
        QtDeviceContext dc(&image);
        dc.SelectFont(PixelFont(12));
        line = dc.GetTextExtent("x").cy;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kWhite);
        // The returned height counts every wrapped line, at least three and a whole number of
        // lines, while the drawing is clipped to the two-line rectangle ending at right edge 90.
        height = dc.DrawText("слово слово слово слово слово", Rect{10, 10, 90, 10 + 2 * line},
                             DT_LEFT | DT_WORDBREAK);
    }
    EXPECT_GE(height, 3 * line);
    EXPECT_EQ(height % line, 0);
    QRect painted = Painted(image);
    EXPECT_GE(painted.left(), 10);
    EXPECT_LE(painted.right(), 89);
    EXPECT_LE(painted.bottom(), 10 + 2 * line - 1);  // later lines are clipped away
    EXPECT_GT(painted.bottom(), 10 + line);          // the second line is drawn
}

TEST(QtDeviceContext, ClippingLimitsEveryDrawingUntilRemoved) {
    QImage image = BlackImage(40, 40);
    {
        QtDeviceContext dc(&image);
        // The clip of 5..15 limits the fill to pixels 5..14 on each axis; after RemoveClip the
        // fill at 30..31 lands outside the old clip.
        dc.SetClipRect(Rect{5, 5, 15, 15});
        dc.FillSolidRect(Rect{0, 0, 40, 40}, kRed);
        dc.RemoveClip();
        dc.FillSolidRect(Rect{30, 30, 32, 32}, kWhite);
    }
    EXPECT_EQ(At(image, 5, 5), kRed);
    EXPECT_EQ(At(image, 14, 14), kRed);
    EXPECT_EQ(At(image, 15, 14), kBlack);
    EXPECT_EQ(At(image, 4, 5), kBlack);
    EXPECT_EQ(At(image, 31, 31), kWhite);
}

TEST(QtDeviceContext, BitmapIsCopiedUnscaledAndCutToTheRectangle) {
    Bitmap bitmap(6, 6, kRed);
    bitmap.SetPixel(0, 0, kWhite);
    QImage image = BlackImage(20, 20);
    {
        QtDeviceContext dc(&image);
        // 4 columns are copied because the rectangle is 4 wide, and 6 rows because the bitmap is
        // only 6 high, though the rectangle is 16; the white pixel at (3,4) shows the bitmap is
        // not flipped.
        dc.BitBlt(Rect{3, 4, 7, 20}, bitmap);  // 4 wide: the bitmap is cut
    }
    EXPECT_EQ(At(image, 3, 4), kWhite);
    EXPECT_EQ(Painted(image), QRect(3, 4, 4, 6));
}

TEST(QtDeviceContext, FontHeightsWeightsAndEffectsMapToQFont) {
    LOGFONT lf;
    SetFaceName(lf, "DejaVu Sans");
    lf.lfHeight = -17;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    // A negative height becomes a pixel size, FW_BOLD becomes Bold, and NONANTIALIASED_QUALITY
    // sets NoAntialias.
    QFont font = LogFontToQFont(lf);
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    lf = LOGFONT{};
    // A positive height is the whole cell, so the metrics height comes out near 30; weight 0 maps
    // to Normal.
    lf.lfHeight = 30;  // a cell height
    EXPECT_NEAR(QFontMetrics(LogFontToQFont(lf)).height(), 30, 1);
    EXPECT_EQ(LogFontToQFont(lf).weight(), QFont::Normal);

    lf.lfHeight = -2000000000;  // from a damaged file
    lf.lfWeight = 5000000;
    // Out-of-range values are clamped to kMaxFontPixels and to weight 1000 instead of being passed
    // on.
    EXPECT_EQ(LogFontToQFont(lf).pixelSize(), kMaxFontPixels);
    EXPECT_EQ(LogFontToQFont(lf).weight(), 1000);
}

TEST(QtDeviceContext, WindowsFacesReachInstalledCyrillicFaces) {
    for (const char* face : {"Roman", "Courier", "Times", "Times new Roman", "MS Sans Serif", ""}) {
        LOGFONT lf;
        SetFaceName(lf, face);
        lf.lfCharSet = RUSSIAN_CHARSET;
        // These face names and an empty face must resolve with the Cyrillic character set; an
        // unknown name fails with either character set, so it gets no fallback.
        EXPECT_TRUE(CanCreateFont(lf)) << face;
    }
    LOGFONT unknown;
    SetFaceName(unknown, "No Such Face Anywhere");
    EXPECT_FALSE(CanCreateFont(unknown));
    unknown.lfCharSet = DEFAULT_CHARSET;
    EXPECT_FALSE(CanCreateFont(unknown));
}

TEST(QtDeviceContext, SystemMessageFontDescribesTheApplicationFont) {
    LOGFONT lf = SystemMessageFont();
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_NE(lf.lfFaceName[0], '\0');
    EXPECT_TRUE(CanCreateFont(lf));
    // The negative height maps back to the same pixel size.
    EXPECT_EQ(LogFontToQFont(lf).pixelSize(), -lf.lfHeight);
}

// Fonts are made once per description and forgotten when the installed fonts
// or the application font change; after that they are made from what is
// installed and set then.
TEST(QtDeviceContext, KeptFontsAreForgottenWhenTheFontsChange) {
    QImage image = BlackImage();
    LOGFONT lf;
    SetFaceName(lf, "DejaVu Sans");
    lf.lfHeight = -14;
    // FontFor returns one cached object per description until fontDatabaseChanged is emitted;
    // after that a new object is made that holds an equal QFont.
    const auto kept = FontFor(&lf, &image);
    EXPECT_EQ(FontFor(&lf, &image), kept) << "one font per description";

    emit qApp->fontDatabaseChanged();
    const auto remade = FontFor(&lf, &image);
    EXPECT_NE(remade, kept) << "fonts were added or removed";
    EXPECT_EQ(remade->Font(), kept->Font());

    const QFont before = QGuiApplication::font();
    // size is negative, so the bigger font is five pixels larger: size -13 gives pixel size 18 and
    // lfHeight -18. FontFor with no description follows the application font, which is restored so
    // later tests see the original.
    const int size = SystemMessageFont().lfHeight;
    QFont bigger = before;
    bigger.setPixelSize(-size + 5);
    QGuiApplication::setFont(bigger);
    EXPECT_EQ(SystemMessageFont().lfHeight, size - 5);
    EXPECT_EQ(FontFor(nullptr, &image)->Font().pixelSize(), -size + 5);
    QGuiApplication::setFont(before);
    EXPECT_EQ(SystemMessageFont().lfHeight, size);
    EXPECT_EQ(FontFor(nullptr, &image)->Font().pixelSize(), -size);
}

namespace {

// A scene with one-pixel lines across and slanting, a wide line, a filled
// rectangle and text, in `colour`.
void DrawScene(DeviceContext& dc, COLORREF colour) {
    // The scene starts by filling the whole 100×80 black, so an image and a widget begin
    // identical; the fill colour depends on the scene colour, so a red repaint changes the fill as
    // well.
    dc.FillSolidRect(Rect{0, 0, 100, 80}, kBlack);
    dc.FillSolidRect(Rect{5, 5, 60, 30}, colour == kWhite ? kBlue : kRed);
    // SelectPen returns the previous pen, which is selected again at the end so the context's pen
    // is as it was.
    const Pen pen = dc.SelectPen(Pen{PS_SOLID, 1, colour});
    const Point zigzag[] = {{2, 40}, {30, 70}, {50, 45}, {90, 78}, {90, 2}};
    dc.Polyline(zigzag, 5);
    dc.MoveTo(0, 60);
    dc.LineTo(100, 60);
    dc.SelectPen(Pen{PS_SOLID, 3, colour});
    dc.MoveTo(10, 75);
    dc.LineTo(70, 75);
    dc.SelectPen(pen);
    dc.SelectFont(PixelFont(14));
    dc.SetTextColor(colour);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(8, 8, "Проба 123");
}

// A child of a window, at an offset inside it, that draws the scene through
// the painter of its paint event.
class SceneWidget : public QWidget {
public:
    using QWidget::QWidget;
    // Read by paintEvent on each paint; the test changes it before repainting.
    COLORREF colour = kWhite;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Green is set on the painter before the context exists, so state_kept shows whether the
        // context gave the painter's pen back when it ended.
        painter.setPen(Qt::green);  // the painter's own state, given back afterwards
        {
            QtDeviceContext dc(painter);
            DrawScene(dc, colour);
        }
        state_kept = painter.pen().color() == Qt::green;
    }

public:
    bool state_kept = false;
};

// Pixels whose colours differ.
int Differences(const QImage& a, const QImage& b) {
    // A size mismatch gives -1, so a comparison against 0 fails instead of counting pixels out of
    // range.
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += At(a, x, y) != At(b, x, y);
    return count;
}

QImage ChildPixels(QWidget& window, QWidget& child) {
    // The cast is valid only because the test asserts that the backing store paints into an image;
    // the child's rectangle is copied at its position mapped into window coordinates.
    const auto* image = static_cast<const QImage*>(window.backingStore()->paintDevice());
    return image->copy(QRect(child.mapTo(&window, QPoint()), child.size()));
}

}  // namespace

// A widget's paint drawn through its painter lands in the toolkit's back
// buffer of the window as the same scene drawn on an image of its own, lines
// written straight or point by point; a repaint of a part changes nothing
// outside that part, straight lines included.
TEST(QtDeviceContext, ThroughAWidgetsPainterDrawsAsOnAnImageAndOnlyWhereAsked) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "lines written straight" : "lines point by point");
        // SetDirectDrawing is a setting shared by all contexts, so both modes must give identical
        // pixels; it is set back to true after the loop for later tests.
        SetDirectDrawing(direct);
        QWidget window;
        window.resize(160, 130);
        SceneWidget child(&window);
        // With WA_OpaquePaintEvent the toolkit does not clear the background first, so every pixel
        // comes from the scene.
        child.setAttribute(Qt::WA_OpaquePaintEvent);
        child.setGeometry(30, 20, 100, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Pending paint events are processed so the backing store holds the first full paint
        // before it is read.
        QApplication::processEvents();
        ASSERT_EQ(window.backingStore()->paintDevice()->devType(), QInternal::Image);

        QImage expected = BlackImage(100, 80);
        {
            QtDeviceContext dc(&expected);
            DrawScene(dc, kWhite);
        }
        EXPECT_EQ(Differences(ChildPixels(window, child), expected), 0);
        EXPECT_TRUE(child.state_kept);

        const QImage before = ChildPixels(window, child);
        child.colour = kRed;
        const QRect part(40, 50, 30, 20);
        // repaint paints synchronously, so the red scene is already in the backing store when the
        // pixels are copied.
        child.repaint(part);
        const QImage after = ChildPixels(window, child);
        int changed_inside = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool differs = At(after, x, y) != At(before, x, y);
                // Pixels outside the part must not change, and at least one inside must, which
                // shows the repaint drew and stayed within its region.
                if (part.contains(x, y)) changed_inside += differs;
                else EXPECT_FALSE(differs) << x << "," << y;
            }
        EXPECT_GT(changed_inside, 0) << "the part was drawn";
    }
    SetDirectDrawing(true);
}
