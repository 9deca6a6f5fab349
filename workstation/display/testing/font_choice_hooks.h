// Tests decide which fonts can be made and what the font and colour
// dialogs choose.
#pragma once
#include <functional>

#include "platform/colour.h"
#include "platform/logfont.h"

// Which descriptions yield a font (CreateFontRussian); {} goes back to the
// installed fonts.
void SetFontCreatorForTests(std::function<bool(const platform::LOGFONT&)> creator);

// Gives each font message its six showings of a run again, as at the start
// of the program.
void ResetFontMessagesForTests();

// A stand-in chooser in place of the font and colour dialogs
// (ChooseFontAndColour, ChooseColour); {} goes back to the dialogs.
struct FontColourChooser {
    std::function<bool(platform::LOGFONT& font, platform::COLORREF& colour)> fontAndColour;
    std::function<bool(platform::COLORREF& colour)> colour;
};
void SetFontColourChooserForTests(FontColourChooser chooser);
