/*
 * Checks the font helpers. CreateFontRussian fills a Font from a LOGFONT, falling back through
 * other faces and charsets when needed, and reports failures as message boxes queued to the GUI
 * thread. SelectFontScope selects a font, which can be rotated, plus an optional text colour and
 * background mode into a device context, and gives them back when it ends. The fixture catches box
 * texts through a message-box hook and pumps the event queue before reading them. Tests that swap
 * in a fake font creator rely on TearDown clearing it before the next test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/recording_device_context.h"
#include "platform/testing/message_box_hook.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/display/testing/font_choice_hooks.h"

using namespace platform;

namespace {

// Builds a LOGFONT with only height, charset and face set. The charset defaults to Russian so that
// a fallback which switches to DEFAULT_CHARSET shows up when descriptions are compared.
LOGFONT Face(const char* face, int height, std::uint8_t charset = RUSSIAN_CHARSET) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfCharSet = charset;
    SetFaceName(lf, face);
    return lf;
}

class FontHelpers : public testing::Test {
protected:
    void SetUp() override {
        ResetFontMessagesForTests();  // an earlier run of a test in this process used them
        // Records each box text and answers IDOK, so no real box blocks the test. Caption and type
        // are ignored here.
        SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            shown_.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        // Drops any fake creator a test installed, so its accept-or-refuse rule does not reach the
        // next test.
        SetFontCreatorForTests({});
        // A font message the test caused and did not look at still waits in
        // the queue: it goes to this test's hook, not as a real box into a
        // later test.
        QCoreApplication::processEvents();
        SetMessageBoxTestHook({});
    }
    // Font messages wait in the GUI thread's queue.
    const std::vector<std::string>& Shown() {
        // Pumping first lets posted font messages reach the hook. A test that must prove nothing
        // was shown during a call reads shown_ directly instead.
        QCoreApplication::processEvents();
        return shown_;
    }

    std::vector<std::string> shown_;
};

}  // namespace

// With the real creator an installed face is kept exactly as asked, and no box is queued.
TEST_F(FontHelpers, InstalledFaceIsCreatedAsDescribed) {
    Font font;
    LOGFONT lf = Face("DejaVu Serif", -20);
    EXPECT_TRUE(CreateFontRussian(font, lf));
    EXPECT_TRUE(font.created);
    EXPECT_EQ(font.description, lf);
    EXPECT_TRUE(Shown().empty());
}

// A face the real creator cannot find turns into the system message font, again without any box.
TEST_F(FontHelpers, UnknownFaceBecomesTheMessageFontSilently) {
    Font font;
    EXPECT_TRUE(CreateFontRussian(font, Face("Nowhere Grotesque", -20)));
    EXPECT_EQ(font.description, SystemMessageFont());
    EXPECT_TRUE(Shown().empty());
}

// The fake creator accepts only Times in the Russian charset. The recorded order of tries is: the
// asked face, the message font's face, Roman, Courier, then Times. The result carries height 15,
// not the -20 that was asked for.
TEST_F(FontHelpers, FallsBackThroughTheCyrillicFaces) {
    std::vector<std::string> tried;
    SetFontCreatorForTests([&tried](const LOGFONT& lf) {
        tried.push_back(lf.lfFaceName);
        return std::string(lf.lfFaceName) == "Times" && lf.lfCharSet == RUSSIAN_CHARSET;
    });
    Font font;
    EXPECT_TRUE(CreateFontRussian(font, Face("Nowhere", -20)));
    EXPECT_EQ(font.description, Face("Times", 15));
    EXPECT_EQ(tried, (std::vector<std::string>{"Nowhere", SystemMessageFont().lfFaceName, "Roman",
                                               "Courier", "Times"}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FontHelpers, DefaultCharsetIsUsedAndSaidAfterThePaint) {
    SetFontCreatorForTests([](const LOGFONT& lf) {
        return lf.lfCharSet == DEFAULT_CHARSET && std::string(lf.lfFaceName) == "Roman";
    });
    Font font;
    EXPECT_TRUE(CreateFontRussian(font, Face("Nowhere", -20)));
    EXPECT_EQ(font.description, Face("Roman", 16, DEFAULT_CHARSET));
    EXPECT_TRUE(shown_.empty());  // not from inside the call
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "(107261030)Can't set russian charset; use default charset for font Roman"});
}

// Every creation fails. All nine calls return false with no font created, yet only six boxes
// appear. That count is kept across calls, which is why SetUp resets it.
TEST_F(FontHelpers, NoFontAtAllIsSaidAtMostSixTimes) {
    SetFontCreatorForTests([](const LOGFONT&) { return false; });
    for (int i = 0; i < 9; ++i) {
        Font font;
        EXPECT_FALSE(CreateFontRussian(font, Face("Nowhere", -20)));
        EXPECT_FALSE(font.created);
    }
    ASSERT_EQ(Shown().size(), 6u);
    EXPECT_EQ(Shown()[0], "(107261029)Не удается установить фонт Times new Roman (charset=DEFAULT_CHARSET)");
}

TEST_F(FontHelpers, ScopeGivesBackFontColourAndBackgroundMode) {
    RecordingDeviceContext dc;
    Font before{Face("DejaVu Sans", -11), true};
    dc.SelectFont(before);
    dc.SetTextColor(0x00ABCDEF);
    dc.SetBkMode(OPAQUE);
    LOGFONT lf = Face("DejaVu Serif", -30);
    struct Case {
        int background;
        int mode_inside;
    };
    for (Case c : {Case{1, TRANSPARENT}, Case{0, OPAQUE}, Case{-1, OPAQUE}}) {
        {
            SelectFontScope scope(lf, 0x0000FF, dc, 0, c.background);
            EXPECT_TRUE(scope.FontSelected());
            EXPECT_EQ(dc.GetCurrentFont(), (Font{lf, true}));
            EXPECT_EQ(dc.GetTextColor(), 0x0000FFu);
            EXPECT_EQ(dc.GetBkMode(), c.mode_inside) << c.background;
            if (c.background == -1) dc.SetBkMode(TRANSPARENT);  // the painter's own change stays
        }
        EXPECT_EQ(dc.GetCurrentFont(), before);
        EXPECT_EQ(dc.GetTextColor(), 0x00ABCDEFu);
        EXPECT_EQ(dc.GetBkMode(), c.background == -1 ? TRANSPARENT : OPAQUE) << c.background;
        dc.SetBkMode(OPAQUE);
    }
    {
        // The form without a colour and background gives back only the font.
        SelectFontScope plain(lf, dc, 0);
        dc.SetTextColor(0x111111);  // a plain scope leaves colours to the painter
    }
    EXPECT_EQ(dc.GetCurrentFont(), before);
    EXPECT_EQ(dc.GetTextColor(), 0x111111u);
}

// Each scope restores what was current when it began. The inner one brings back the outer font,
// colour and mode. The outer one then returns the fresh context's state: no created font, colour 0
// and OPAQUE.
TEST_F(FontHelpers, ScopesNestAndGiveBackInTurn) {
    RecordingDeviceContext dc;
    LOGFONT outer = Face("DejaVu Sans", -12), inner = Face("DejaVu Serif", -24);
    {
        SelectFontScope a(outer, 0x0000FF, dc, 0, 1);
        {
            SelectFontScope b(inner, 0x00FF00, dc, 0, 0);
            EXPECT_EQ(dc.GetCurrentFont().description, inner);
        }
        EXPECT_EQ(dc.GetCurrentFont().description, outer);
        EXPECT_EQ(dc.GetTextColor(), 0x0000FFu);
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    }
    EXPECT_FALSE(dc.GetCurrentFont().created);
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST_F(FontHelpers, RotationTurnsOnlyTheCreatedFont) {
    struct Case {
        int rotation;
        int angle;
    };
    LOGFONT lf = Face("DejaVu Sans", -12);
    lf.lfEscapement = lf.lfOrientation = 450;
    for (Case c : {Case{0, 450}, Case{1, -900}, Case{-1, 900}, Case{2, 1800}, Case{3, 450}}) {
        RecordingDeviceContext dc;
        SelectFontScope scope(lf, dc, c.rotation);
        EXPECT_EQ(dc.GetCurrentFont().description.lfEscapement, c.angle) << c.rotation;
        EXPECT_EQ(dc.GetCurrentFont().description.lfOrientation, c.angle) << c.rotation;
    }
    EXPECT_EQ(lf.lfEscapement, 450);
}

// When no font can be made, FontSelected is false and the context keeps its own font. The colour
// is still set and then given back, here to the fresh context's 0.
TEST_F(FontHelpers, ScopeWithoutAFontKeepsTheContextsFont) {
    SetFontCreatorForTests([](const LOGFONT&) { return false; });
    RecordingDeviceContext dc;
    Font before{Face("DejaVu Sans", -11), true};
    dc.SelectFont(before);
    {
        SelectFontScope scope(Face("Nowhere", -30), 0x0000FF, dc, 0, 1);
        EXPECT_FALSE(scope.FontSelected());
        EXPECT_EQ(dc.GetCurrentFont(), before);
        EXPECT_EQ(dc.GetTextColor(), 0x0000FFu);
    }
    EXPECT_EQ(dc.GetCurrentFont(), before);
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

// Text drawn after a scope shows the context's own font and colour again.
TEST_F(FontHelpers, TextAfterAScopeIsDrawnInTheRestoredFontAndColour) {
    // Draws into a real image. Colours are written as 0x00BBGGRR, so the scope's 0x0000FF paints
    // qRgb(255,0,0). Non-antialiased text keeps pixels at exact colours so they can be counted.
    // The top band must hold red and the lower band only white, and the larger extent inside the
    // scope shows the big font was really selected and then dropped.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Counts pixels of exactly this colour in rows from top up to, but not including, bottom,
    // across the full width.
    auto count = [&image](QRgb colour, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
        return n;
    };
    Size inside, after;
    {
        QtDeviceContext dc(&image);
        dc.SetTextColor(0xFFFFFF);
        dc.SetBkMode(TRANSPARENT);
        LOGFONT big = Face("DejaVu Sans", -30);
        big.lfQuality = NONANTIALIASED_QUALITY;
        {
            SelectFontScope scope(big, 0x0000FF, dc, 0, 1);
            inside = dc.GetTextExtent("Пульс");
            dc.TextOut(0, 0, "Пульс");
        }
        after = dc.GetTextExtent("Пульс");
        dc.TextOut(0, 60, "Пульс");
    }
    EXPECT_GT(inside.cy, after.cy);
    EXPECT_GT(count(qRgb(255, 0, 0), 0, 50), 0);
    EXPECT_EQ(count(qRgb(255, 0, 0), 50, 100), 0);
    EXPECT_GT(count(qRgb(255, 255, 255), 50, 100), 0);
}

namespace {

// A window that paints itself through the paint form of the scope.
class PaintedWindow : public QWidget {
protected:
    // Fills black, then draws green text bottom-aligned on y=40 and stores its extent for the test
    // to read.
    void paintEvent(QPaintEvent*) override {
        PaintDeviceContext dc(this);
        dc.FillSolidRect(Rect{0, 0, width(), height()}, 0x000000);
        LOGFONT lf = Face("DejaVu Sans", -24);
        lf.lfQuality = NONANTIALIASED_QUALITY;
        SelectFontScope scope(lf, dc, 0);
        dc.SetTextColor(0x00FF00);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
        dc.TextOut(5, 40, "ЧСС");
        extent = dc.GetTextExtent("ЧСС");
    }

public:
    Size extent;
};

}  // namespace

// With TA_BOTTOM the glyphs sit above y=40, so green must end by row 39 and start no higher than
// 40 minus the text height. A black far corner shows the fill covered the whole widget.
TEST_F(FontHelpers, WindowPaintsThroughItsPaintContext) {
    PaintedWindow window;
    window.resize(120, 60);
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    window.render(&image);
    EXPECT_GT(window.extent.cy, 24);
    QRect green;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 255, 0)) green |= QRect(x, y, 1, 1);
    ASSERT_FALSE(green.isEmpty());
    EXPECT_LE(green.bottom(), 39);
    EXPECT_GE(green.top(), 40 - window.extent.cy);
    EXPECT_EQ(image.pixel(119, 59), qRgb(0, 0, 0));
}
