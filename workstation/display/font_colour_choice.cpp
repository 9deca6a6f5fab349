#include "workstation/display/font_colour_choice.h"
#include "workstation/display/testing/font_choice_hooks.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <cstdlib>
#include <limits>

#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"

namespace {

FontColourChooser& TestChooser() {
    static FontColourChooser chooser;
    return chooser;
}

// The font a font dialog chose, over the description it started from.
platform::LOGFONT LogFontFromQFont(const QFont& font, platform::LOGFONT description) {
    QFontInfo info(font);
    description.lfHeight = -info.pixelSize();
    description.lfWeight = info.weight();
    description.lfItalic = info.italic() ? 1 : 0;
    description.lfUnderline = font.underline() ? 1 : 0;
    description.lfStrikeOut = font.strikeOut() ? 1 : 0;
    platform::SetFaceName(description, platform::FromQString(info.family()).c_str());
    return description;
}

// The font under the family's own name for its style ("Book", "Bold
// Oblique"): the font dialog opens on that style. Without it the dialog
// looks for a name of its own making ("Normal"), does not find it in a
// family that says "Book", and marks the family's first style, which OK
// then takes: a regular font came back slanted.
QFont WithTheFamilysStyleName(QFont font) {
    const QString family = QFontInfo(font).family();
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, 12);
        int distance = std::abs(candidate.weight() - font.weight());
        if (candidate.italic() != font.italic()) distance += 10000;
        if (candidate.stretch() != QFont::AnyStretch && candidate.stretch() != QFont::Unstretched) distance += 5000;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = style;
        }
    }
    if (!best.isEmpty()) {
        font.setFamily(family);
        font.setStyleName(best);
    }
    return font;
}

bool RunColourDialog(QWidget* parent, platform::COLORREF& colour) {
    QColorDialog dialog(platform::ToQColor(colour), parent);
    if (platform::ExecWindowModal(dialog) != QDialog::Accepted) return false;
    colour = platform::FromQColor(dialog.selectedColor());
    return true;
}

}  // namespace

bool ChooseFontAndColour(QWidget* parent, platform::LOGFONT& font, platform::COLORREF& colour) {
    if (TestChooser().fontAndColour) return TestChooser().fontAndColour(font, colour);
    QFontDialog font_dialog(WithTheFamilysStyleName(platform::LogFontToQFont(font)), parent);
    if (platform::ExecWindowModal(font_dialog) != QDialog::Accepted) return false;
    platform::COLORREF chosen_colour = colour;
    if (!RunColourDialog(parent, chosen_colour)) return false;
    font = LogFontFromQFont(font_dialog.selectedFont(), font);
    colour = chosen_colour;
    return true;
}

bool ChooseColour(QWidget* parent, platform::COLORREF& colour) {
    if (TestChooser().colour) return TestChooser().colour(colour);
    return RunColourDialog(parent, colour);
}

void SetFontColourChooserForTests(FontColourChooser chooser) { TestChooser() = std::move(chooser); }
