#include "workstation/display/font_colour_choice.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>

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

bool RunColourDialog(QWidget* parent, platform::COLORREF& colour) {
    QColorDialog dialog(platform::ToQColor(colour), parent);
    if (platform::ExecWindowModal(dialog) != QDialog::Accepted) return false;
    colour = platform::FromQColor(dialog.selectedColor());
    return true;
}

}  // namespace

bool ChooseFontAndColour(QWidget* parent, platform::LOGFONT& font, platform::COLORREF& colour) {
    if (TestChooser().fontAndColour) return TestChooser().fontAndColour(font, colour);
    QFontDialog font_dialog(platform::LogFontToQFont(font), parent);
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
