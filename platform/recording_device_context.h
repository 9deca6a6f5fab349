// A device context that draws nothing and records every drawing call with
// the state it was made in, so tests can check what a painter drew.
//
// Text is measured with a simple fixed metric, so layouts come out the same
// on every machine: the cell height is the font's |lfHeight| (16 for the
// default font or a height of 0), and every byte is half that wide (at
// least 1).
#pragma once
#include <optional>
#include <vector>

#include "platform/device_context.h"

namespace platform {

struct DrawCall {
    enum Kind { Fill, Line, Polyline, Text, DrawText, Blit };
    Kind kind = Fill;
    Rect rect;                  // Fill, DrawText, Blit: the rectangle
    std::vector<Point> points;  // Line: from, to; Polyline: all points; Text: the reference point
    std::string text;           // Text, DrawText
    unsigned format = 0;        // DrawText
    COLORREF colour = 0;        // Fill: the fill colour
    Pen pen;                    // Line, Polyline
    Font font;                  // Text, DrawText
    COLORREF textColour = 0;    // Text, DrawText
    int bkMode = OPAQUE;        // Text, DrawText
    COLORREF bkColour = 0;      // Text, DrawText
    unsigned textAlign = 0;     // Text
    std::optional<Rect> clip;   // the clipping in force
};

class RecordingDeviceContext : public DeviceContext {
public:
    void FillSolidRect(const Rect& rect, COLORREF colour) override;
    Point MoveTo(int x, int y) override;
    using DeviceContext::LineTo;
    using DeviceContext::MoveTo;
    void LineTo(int x, int y) override;
    void Polyline(const Point* points, int count) override;
    Pen SelectPen(const Pen& pen) override;
    Font SelectFont(const Font& font) override;
    Font GetCurrentFont() const override { return font_; }
    COLORREF SetTextColor(COLORREF colour) override;
    COLORREF GetTextColor() const override { return text_colour_; }
    int SetBkMode(int mode) override;
    int GetBkMode() const override { return bk_mode_; }
    COLORREF SetBkColor(COLORREF colour) override;
    COLORREF GetBkColor() const override { return bk_colour_; }
    unsigned SetTextAlign(unsigned align) override;
    unsigned GetTextAlign() const override { return text_align_; }
    void TextOut(int x, int y, std::string_view text) override;
    Size GetTextExtent(std::string_view text) const override;
    int DrawText(std::string_view text, const Rect& rect, unsigned format) override;
    void SetClipRect(const Rect& rect) override { clip_ = rect; }
    void RemoveClip() override { clip_.reset(); }
    void BitBlt(const Rect& dest, const Bitmap& bitmap) override;

    const std::vector<DrawCall>& Calls() const { return calls_; }
    std::vector<DrawCall> CallsOf(DrawCall::Kind kind) const;
    // The texts of TextOut and DrawText calls, in order.
    std::vector<std::string> Texts() const;
    void Clear() { calls_.clear(); }
    std::optional<Rect> ClipRect() const { return clip_; }
    Point CurrentPosition() const { return position_; }
    Pen CurrentPen() const { return pen_; }

private:
    DrawCall Begin(DrawCall::Kind kind) const;
    void TakeTextState(DrawCall& call) const;

    std::vector<DrawCall> calls_;
    Point position_;
    Pen pen_;
    Font font_;
    COLORREF text_colour_ = 0x000000;
    int bk_mode_ = OPAQUE;
    COLORREF bk_colour_ = 0xFFFFFF;
    unsigned text_align_ = TA_LEFT | TA_TOP;
    std::optional<Rect> clip_;
};

}  // namespace platform
