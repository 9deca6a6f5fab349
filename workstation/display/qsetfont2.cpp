/*
 * Creates fonts for painting, trying the given description, then the desktop message font, then
 * fixed faces, and keeps a font, text colour and background mode on a device context for a scope.
 * CreateFontRussian asks Creates about each description in turn and stores the first one that
 * succeeds. Creates uses a creator installed by tests, or else the platform. Fallback messages go
 * through ShowFontMessage, which spends a budget per message and posts the box to the GUI thread.
 * SelectFontScope builds a rotated copy of the description, creates it through CreateFontRussian,
 * selects it into the context and records what it replaced, so its destructor can put that back.
 */
#include "workstation/display/qsetfont2.h"

#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "workstation/display/testing/font_choice_hooks.h"

namespace {

// A function-local static, so the hook exists before any caller whatever order globals start in;
// an empty function hands the decision to platform::CanCreateFont.
std::function<bool(const LOGFONT&)>& FontCreatorForTests() {
    static std::function<bool(const LOGFONT&)> creator;
    return creator;
}

bool Creates(const LOGFONT& description) {
    const auto& creator = FontCreatorForTests();
    return creator ? creator(description) : platform::CanCreateFont(description);
}

// Each message may be shown six times in a run.
constexpr int kFontMessageBudget = 5;
// Counts down at each showing: ShowFontMessage shows while the count is 0 or above, so 5, 4, 3, 2,
// 1, 0 give six showings before it reaches -1 and stops. ResetFontMessagesForTests restores both
// counts.
int DefaultCharsetMessageBudget = kFontMessageBudget;
int NoFontMessageBudget = kFontMessageBudget;

// Message boxes are never shown from inside a paint: the box waits in the
// GUI thread's queue until the paint is over.
void ShowFontMessage(int& budget, const char* format, const char* face) {
    if (budget < 0) return;
    --budget;
    char text[256];
    // The face is formatted into a fixed 256-byte buffer; snprintf truncates a longer text rather
    // than overrun it.
    std::snprintf(text, sizeof text, format, face);
    // The lambda owns a std::string copy, so the text outlives this call until the GUI thread runs
    // the box.
    platform::PostToGuiThread([message = std::string(text)] { platform::ShowMessageBox(message); });
}

struct FallbackFace {
    const char* face;
    int height;
};
// Tried in this order, first with the Cyrillic set and then with the default one; the last entry
// is the face named in the final failure message.
constexpr FallbackFace kFallbackFaces[] = {
    {"Roman", 16}, {"Courier", 15}, {"Times", 15}, {"Times new Roman", 15}};

// Only the height, character set and face are set here; every other field is whatever a
// default-constructed LOGFONT holds.
LOGFONT Fallback(const FallbackFace& face, std::uint8_t charset) {
    LOGFONT description;
    description.lfHeight = face.height;
    description.lfCharSet = charset;
    platform::SetFaceName(description, face.face);
    return description;
}

}  // namespace

bool CreateFontRussian(platform::Font& font, const LOGFONT& description) {
    // take stores a font only when Creates accepts the description, so `font` is written once, by
    // the first success.
    auto take = [&font](const LOGFONT& d) {
        if (!Creates(d)) return false;
        font = platform::Font{d, true};
        return true;
    };
    // Reset first, so that when every attempt fails the caller's font is left uncreated rather
    // than holding an older font.
    font = platform::Font{};
    if (take(description)) return true;
    if (take(platform::SystemMessageFont())) return true;
    for (const FallbackFace& face : kFallbackFaces)
        if (take(Fallback(face, platform::RUSSIAN_CHARSET))) return true;
    // Only this second pass reports a success: a face taken here has no Cyrillic set, and the
    // message names that face.
    for (const FallbackFace& face : kFallbackFaces) {
        if (take(Fallback(face, platform::DEFAULT_CHARSET))) {
            ShowFontMessage(DefaultCharsetMessageBudget,
                            "(107261030)Can't set russian charset; use default charset for font %s",
                            face.face);
            return true;
        }
    }
    // The failure message names the last fallback face, the one tried last.
    ShowFontMessage(NoFontMessageBudget,
                    "(107261029)Не удается установить фонт %s (charset=DEFAULT_CHARSET)",
                    kFallbackFaces[std::size(kFallbackFaces) - 1].face);
    return false;
}

void FontErrorHook(const char*) {}

void SetFontCreatorForTests(std::function<bool(const LOGFONT&)> creator) {
    FontCreatorForTests() = std::move(creator);
}

void ResetFontMessagesForTests() {
    DefaultCharsetMessageBudget = kFontMessageBudget;
    NoFontMessageBudget = kFontMessageBudget;
}

void SelectFontScope::SelectCreatedFont(const LOGFONT& description, int rotation,
                                        const char* failure_code) {
    // Works on a copy so the caller's description keeps its own escapement; LOGFONT angles are in
    // tenths of a degree, so -900 is a quarter turn.
    LOGFONT turned = description;
    int angle = 0;
    bool rotate = true;
    switch (rotation) {
        case 0: rotate = false; break;
        case 1: angle = -900; break;
        case -1: angle = 900; break;
        case 2: angle = 1800; break;
        default: rotate = false; break;
    }
    // Escapement and orientation are set together, so the baseline and each character turn by the
    // same angle; for 0 and any unlisted value both keep the description's values.
    if (rotate) turned.lfEscapement = turned.lfOrientation = angle;
    if (CreateFontRussian(font_, turned)) {
        // The replaced font is kept and font_selected_ set only on success, so the destructor
        // selects back only what was actually replaced.
        previous_font_ = dc_.SelectFont(font_);
        font_selected_ = true;
    } else {
        // On failure the context keeps its current font and the scope only reports the code.
        FontErrorHook(failure_code);
    }
}

SelectFontScope::SelectFontScope(const LOGFONT& description, platform::DeviceContext& dc,
                                 int rotation)
    : dc_(dc) {
    SelectCreatedFont(description, rotation, "(86461)");
}

SelectFontScope::SelectFontScope(const LOGFONT& description, COLORREF textColour,
                                 platform::DeviceContext& dc, int rotation, int background)
    : dc_(dc), background_(background) {
    // The colour is set before the font is tried, and it is restored by the destructor even when
    // no font could be made.
    previous_colour_ = dc_.SetTextColor(textColour);
    colour_set_ = true;
    SelectCreatedFont(description, rotation, "(86461)");
    // previous_bk_mode_ is filled only when a mode was requested, the same test the destructor
    // uses before restoring it.
    if (background_ >= 0)
        previous_bk_mode_ = dc_.SetBkMode(background_ != 0 ? platform::TRANSPARENT : platform::OPAQUE);
}

SelectFontScope::SelectFontScope(const LOGFONT& description, platform::PaintDeviceContext& dc,
                                 int rotation)
    : dc_(dc) {
    // Paint contexts report a failure with their own code, (86462), unlike the other two
    // constructors.
    SelectCreatedFont(description, rotation, "(86462)");
}

// Restores in the order font, colour, background mode, each only when the constructor changed it.
SelectFontScope::~SelectFontScope() {
    if (font_selected_) dc_.SelectFont(previous_font_);
    if (colour_set_) dc_.SetTextColor(previous_colour_);
    if (background_ >= 0) dc_.SetBkMode(previous_bk_mode_);
}
