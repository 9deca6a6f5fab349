// Creating the fonts that painters draw with, from the descriptions of the
// display records, with Cyrillic letters where the face allows and the
// fall-backs below where it does not; and keeping one selected for a scope.
#pragma once
#include "platform/device_context.h"
#include "platform/qt/qt_device_context.h"

using platform::COLORREF;
using platform::LOGFONT;

// Makes `font` hold a created font. Tries the description; then the desktop's
// message font; then "Roman" (cell height 16), "Courier", "Times" and
// "Times new Roman" (15) with the Cyrillic character set; then those four with
// the default character set, which says so in a message box. When nothing
// can be made, says so and returns false, leaving `font` uncreated. Each of
// the two messages is shown at most six times in a run, after the paint
// that asked for it.
bool CreateFontRussian(platform::Font& font, const LOGFONT& description);

// Receives the code of a font that a scope could not create.
void FontErrorHook(const char* code);

// Keeps a font created from a description selected into a device context,
// and optionally a text colour and background mode set, for the life of the
// scope; the destructor gives back what the constructor changed.
//
// Rotation: 0 upright, 1 a quarter clockwise (escapement -900), -1 a quarter
// counter-clockwise (900), 2 upside down (1800); any other value leaves the
// description's own. Background request: below 0 leaves the mode, 0 sets
// OPAQUE, anything else TRANSPARENT. A font that cannot be made leaves the
// context's font in use.
class SelectFontScope {
public:
    SelectFontScope(const LOGFONT& description, platform::DeviceContext& dc, int rotation);
    SelectFontScope(const LOGFONT& description, COLORREF textColour, platform::DeviceContext& dc,
                    int rotation, int background);
    SelectFontScope(const LOGFONT& description, platform::PaintDeviceContext& dc, int rotation);
    ~SelectFontScope();

    SelectFontScope(const SelectFontScope&) = delete;
    SelectFontScope& operator=(const SelectFontScope&) = delete;

    // Whether the scope's own font is selected.
    bool FontSelected() const { return font_selected_; }

private:
    void SelectCreatedFont(const LOGFONT& description, int rotation, const char* failure_code);

    platform::DeviceContext& dc_;
    platform::Font font_;
    platform::Font previous_font_;
    bool font_selected_ = false;
    COLORREF previous_colour_ = 0;
    bool colour_set_ = false;
    int previous_bk_mode_ = 0;
    int background_ = -1;
};
