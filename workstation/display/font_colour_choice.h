// The font and colour choice of the display-settings dialogs. The desktop's
// font dialog offers the effects (underline, strike-out) but no colour, so a
// colour dialog follows it; Cancel in either changes nothing.
#pragma once
#include "platform/colour.h"
#include "platform/logfont.h"

class QWidget;

// Starts from `font` and `colour`; on OK in both dialogs stores the choice
// and returns true. The chosen font keeps the fields the dialog does not
// choose (such as the character set).
bool ChooseFontAndColour(QWidget* parent, platform::LOGFONT& font, platform::COLORREF& colour);
// The colour dialog alone.
bool ChooseColour(QWidget* parent, platform::COLORREF& colour);
