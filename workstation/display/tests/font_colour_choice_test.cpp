// The font and colour choice through the desktop's own dialogs: the font
// dialog, then the colour dialog, answered through their windows.
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/testing/font_choice_hooks.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>

#include "workstation/display/tests/dialog_input.h"

namespace {

using platform::COLORREF;
using platform::LOGFONT;

// Height -12 follows the LOGFONT sign rule: a negative height is the character height in pixels.
LOGFONT StartFont() {
    LOGFONT font;
    font.lfHeight = -12;
    font.lfCharSet = platform::RUSSIAN_CHARSET;
    platform::SetFaceName(font, "DejaVu Sans");
    return font;
}

// This is a 21-pixel font with underline and strike-out. After OK it should come back as lfHeight
// -21, lfUnderline 1 and lfStrikeOut 1.
QFont Chosen() {
    QFont font = QApplication::font();
    font.setPixelSize(21);
    font.setUnderline(true);
    font.setStrikeOut(true);
    return font;
}

TEST(FontColourChoice, FontThenColourBothTaken) {
    LOGFONT font = StartFont();
    // COLORREF packs red in its low byte, so 0x0000FF is red. The colour dialog should therefore
    // open on QColor(255, 0, 0), and QColor(0, 128, 0) should come back as 0x008000.
    COLORREF colour = 0x0000FF;
    bool colour_started_red = false;
    // The answers are registered before the blocking call, because ChooseFontAndColour does not
    // return until its modal dialogs close.
    dialog_input::WhenModal<QFontDialog>([&](QFontDialog* dialog) {
        dialog->setCurrentFont(Chosen());
        // This answer is registered only inside the font answer, so the 5 s wait for the colour
        // dialog begins once the font dialog has been answered.
        dialog_input::WhenModal<QColorDialog>([&](QColorDialog* colours) {
            colour_started_red = colours->currentColor() == QColor(255, 0, 0);
            colours->setCurrentColor(QColor(0, 128, 0));
            dialog_input::Press(Qt::Key_Return);
        });
        dialog_input::Press(Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseFontAndColour(nullptr, font, colour));
    EXPECT_TRUE(colour_started_red);
    EXPECT_EQ(font.lfHeight, -21);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    // The chosen QFont carries no character set, so the character set of the start font has to
    // survive the choice.
    EXPECT_EQ(font.lfCharSet, platform::RUSSIAN_CHARSET);
    EXPECT_EQ(colour, 0x008000u);
}

// OK in both dialogs without touching them keeps the font as it was: the
// font dialog opens on the font's own style (a family names its upright
// style "Book", which the dialog did not find: it marked the first style,
// "Oblique", and OK made the font slanted).
TEST(FontColourChoice, OkWithoutAChangeKeepsTheFont) {
    struct Case {
        const char* face;
        int weight;
        int italic;
    } const cases[] = {{"DejaVu Sans", 400, 0}, {"DejaVu Sans", 700, 0}, {"DejaVu Sans", 400, 1},
                       {"DejaVu Sans Mono", 400, 0}, {"DejaVu Serif", 700, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight) + (c.italic ? " italic" : ""));
        LOGFONT font = StartFont();
        platform::SetFaceName(font, c.face);
        font.lfWeight = c.weight;
        font.lfItalic = static_cast<uint8_t>(c.italic);
        // This is a copy taken before the choice, so each field can be compared after two
        // untouched OKs.
        const LOGFONT start = font;
        COLORREF colour = 0x0000FF;
        dialog_input::WhenModal<QFontDialog>([&](QFontDialog*) {
            dialog_input::WhenModal<QColorDialog>([&](QColorDialog*) { dialog_input::Press(Qt::Key_Return); });
            dialog_input::Press(Qt::Key_Return);
        });
        ASSERT_TRUE(ChooseFontAndColour(nullptr, font, colour));
        EXPECT_STREQ(font.lfFaceName, start.lfFaceName);
        EXPECT_EQ(font.lfHeight, start.lfHeight);
        EXPECT_EQ(font.lfWeight, start.lfWeight);
        EXPECT_EQ(font.lfItalic, start.lfItalic);
        EXPECT_EQ(colour, 0x0000FFu);
    }
}

// Font is cancelled first, then colour. In the colour-cancel case the font dialog already took
// Chosen(), yet the whole choice must still fail and leave both font and colour as they were.
TEST(FontColourChoice, CancelInEitherDialogChangesNothing) {
    const LOGFONT start = StartFont();
    for (bool cancel_font : {true, false}) {
        LOGFONT font = start;
        COLORREF colour = 0x0000FF;
        bool colour_dialog_came = false;
        dialog_input::WhenModal<QFontDialog>([&](QFontDialog* dialog) {
            dialog->setCurrentFont(Chosen());
            // No colour answer is registered on this path. The colour dialog never opens here, and
            // a waiting answer would fail the test after 5 s.
            if (cancel_font) {
                dialog_input::Press(Qt::Key_Escape);
                return;
            }
            dialog_input::WhenModal<QColorDialog>([&](QColorDialog* colours) {
                colour_dialog_came = true;
                colours->setCurrentColor(QColor(0, 128, 0));
                dialog_input::Press(Qt::Key_Escape);
            });
            dialog_input::Press(Qt::Key_Return);
        });
        EXPECT_FALSE(ChooseFontAndColour(nullptr, font, colour)) << cancel_font;
        EXPECT_EQ(font, start) << cancel_font;
        EXPECT_EQ(colour, 0x0000FFu) << cancel_font;
        EXPECT_EQ(colour_dialog_came, !cancel_font);
    }
}

// QColor(0, 0, 255) is blue, which becomes 0xFF0000 in COLORREF byte order. The second call is
// cancelled with Esc and must keep that value.
TEST(FontColourChoice, ColourAlone) {
    COLORREF colour = 0xFFFFFF;
    dialog_input::WhenModal<QColorDialog>([](QColorDialog* colours) {
        colours->setCurrentColor(QColor(0, 0, 255));
        dialog_input::Press(Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseColour(nullptr, colour));
    EXPECT_EQ(colour, 0xFF0000u);
    dialog_input::WhenModal<QColorDialog>([](QColorDialog*) { dialog_input::Press(Qt::Key_Escape); });
    EXPECT_FALSE(ChooseColour(nullptr, colour));
    EXPECT_EQ(colour, 0xFF0000u);
}

TEST(FontColourChoice, AStandInTakesThePlaceOfTheDialogs) {
    SetFontColourChooserForTests({[](LOGFONT& font, COLORREF& colour) {
                                      font.lfHeight = -30;
                                      colour = 0x123456;
                                      return true;
                                  },
                                  [](COLORREF&) { return false; }});
    LOGFONT font = StartFont();
    COLORREF colour = 0;
    EXPECT_TRUE(ChooseFontAndColour(nullptr, font, colour));
    EXPECT_EQ(font.lfHeight, -30);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_FALSE(ChooseColour(nullptr, colour));
    SetFontColourChooserForTests({});
}

}  // namespace
