/*
 * Records drawing calls instead of drawing. Each call starts from Begin, which stamps its kind and
 * the clip in force; text calls add the text state through TakeTextState; then the call is
 * appended to calls_. MoveTo, SelectPen and the text setters only change state that later calls
 * copy. Text is measured by a fixed metric, so DrawText's returned height depends only on the byte
 * counts and the font height.
 */
#include "platform/recording_device_context.h"

#include <cstdlib>

namespace platform {

// Each record copies the clip as it is at that moment, so a later SetClipRect or RemoveClip leaves
// earlier records unchanged.
DrawCall RecordingDeviceContext::Begin(DrawCall::Kind kind) const {
    DrawCall call;
    call.kind = kind;
    call.clip = clip_;
    return call;
}

void RecordingDeviceContext::TakeTextState(DrawCall& call) const {
    call.font = font_;
    call.textColour = text_colour_;
    call.bkMode = bk_mode_;
    call.bkColour = bk_colour_;
    call.textAlign = text_align_;
}

void RecordingDeviceContext::FillSolidRect(const Rect& rect, COLORREF colour) {
    DrawCall call = Begin(DrawCall::Fill);
    call.rect = rect;
    call.colour = colour;
    calls_.push_back(std::move(call));
}

Point RecordingDeviceContext::MoveTo(int x, int y) {
    Point before = position_;
    position_ = {x, y};
    return before;
}

// The line runs from the current position, which then moves to the end point: MoveTo(0,0),
// LineTo(5,0), LineTo(5,5) records (0,0)-(5,0) and then (5,0)-(5,5).
void RecordingDeviceContext::LineTo(int x, int y) {
    DrawCall call = Begin(DrawCall::Line);
    call.points = {position_, {x, y}};
    call.pen = pen_;
    calls_.push_back(std::move(call));
    position_ = {x, y};
}

void RecordingDeviceContext::Polyline(const Point* points, int count) {
    DrawCall call = Begin(DrawCall::Polyline);
    // A negative count records no points instead of handing assign a reversed range; a count of 0
    // or 1 is still recorded as a call.
    call.points.assign(points, points + (count > 0 ? count : 0));
    call.pen = pen_;
    calls_.push_back(std::move(call));
}

Pen RecordingDeviceContext::SelectPen(const Pen& pen) {
    Pen before = pen_;
    pen_ = pen;
    return before;
}

Font RecordingDeviceContext::SelectFont(const Font& font) {
    Font before = font_;
    font_ = font;
    return before;
}

COLORREF RecordingDeviceContext::SetTextColor(COLORREF colour) {
    COLORREF before = text_colour_;
    text_colour_ = colour;
    return before;
}

int RecordingDeviceContext::SetBkMode(int mode) {
    int before = bk_mode_;
    bk_mode_ = mode;
    return before;
}

COLORREF RecordingDeviceContext::SetBkColor(COLORREF colour) {
    COLORREF before = bk_colour_;
    bk_colour_ = colour;
    return before;
}

unsigned RecordingDeviceContext::SetTextAlign(unsigned align) {
    unsigned before = text_align_;
    text_align_ = align;
    return before;
}

void RecordingDeviceContext::TextOut(int x, int y, std::string_view text) {
    DrawCall call = Begin(DrawCall::Text);
    call.points = {{x, y}};
    call.text = std::string(text);
    TakeTextState(call);
    calls_.push_back(std::move(call));
}

Size RecordingDeviceContext::GetTextExtent(std::string_view text) const {
    // For example, lfHeight -12 gives height 12 and characters 6 wide, so "abc" measures 18 by 12;
    // a font not created, or one with height 0, uses 16.
    int height = font_.created && font_.description.lfHeight != 0
                     ? static_cast<int>(std::abs(static_cast<long long>(font_.description.lfHeight)))
                     : 16;
    // A height of 1 would give characters 0 wide, so each byte is kept at least 1 wide.
    int char_width = height / 2 > 0 ? height / 2 : 1;
    return {static_cast<int>(text.size()) * char_width, height};
}

int RecordingDeviceContext::DrawText(std::string_view text, const Rect& rect, unsigned format) {
    auto measure = [this](std::string_view s) { return GetTextExtent(s).cx; };
    auto lines = LayoutTextLines(text, rect.Width(), format, measure);
    DrawCall call = Begin(DrawCall::DrawText);
    call.rect = rect;
    call.text = std::string(text);
    call.format = format;
    TakeTextState(call);
    calls_.push_back(std::move(call));
    // Returns the number of laid-out lines times the cell height; the empty string gives the cell
    // height alone, since its width is 0.
    return static_cast<int>(lines.size()) * GetTextExtent("").cy;
}

// Only the destination rectangle is recorded; the bitmap's pixels are not kept.
void RecordingDeviceContext::BitBlt(const Rect& dest, const Bitmap&) {
    DrawCall call = Begin(DrawCall::Blit);
    call.rect = dest;
    calls_.push_back(std::move(call));
}

std::vector<DrawCall> RecordingDeviceContext::CallsOf(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : calls_)
        if (call.kind == kind) out.push_back(call);
    return out;
}

std::vector<std::string> RecordingDeviceContext::Texts() const {
    std::vector<std::string> out;
    for (const DrawCall& call : calls_)
        if (call.kind == DrawCall::Text || call.kind == DrawCall::DrawText) out.push_back(call.text);
    return out;
}

}  // namespace platform
