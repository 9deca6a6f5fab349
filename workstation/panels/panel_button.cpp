#include "workstation/panels/panel_button.h"

#include <utility>

using platform::Bitmap;
using platform::DeviceContext;
using platform::Pen;
using platform::Rect;

namespace {

// Selects a 1-pixel solid pen for its scope.
class PenScope {
public:
    PenScope(DeviceContext& dc, COLORREF colour) : dc_(dc), previous_(dc.SelectPen({platform::PS_SOLID, 1, colour})) {}
    ~PenScope() { dc_.SelectPen(previous_); }
    void Colour(COLORREF colour) { dc_.SelectPen({platform::PS_SOLID, 1, colour}); }

private:
    DeviceContext& dc_;
    Pen previous_;
};

// Lines k = 0 .. lines-1 from (left + k, bottom) up to (left + k, top + k)
// and across to (right, top + k).
void TopLeftBevel(DeviceContext& dc, const Rect& r, int lines) {
    for (int k = 0; k < lines; ++k) {
        dc.MoveTo(r.left + k, r.bottom);
        dc.LineTo(r.left + k, r.top + k);
        dc.LineTo(r.right, r.top + k);
    }
}

// The outer line along the bottom and right edges, then lines k = 1 ..
// lines-1 stepping inside.
void BottomRightBevel(DeviceContext& dc, const Rect& r, int lines) {
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.right, r.top);
    for (int k = 1; k < lines; ++k) {
        dc.MoveTo(r.left + k, r.bottom - k);
        dc.LineTo(r.right - k, r.bottom - k);
        dc.LineTo(r.right - k, r.top - k);
    }
}

void ButtonBevel(DeviceContext& dc, const Rect& r, int pressed) {
    PenScope pen(dc, pressed ? kBevelDark : kBevelLight);
    TopLeftBevel(dc, r, pressed ? 3 : 2);
    pen.Colour(pressed ? kBevelLight : kBevelDark);
    BottomRightBevel(dc, r, 2);
}

// Pictures fill the 13 x 13 area inside a button's bevel: light strokes on
// the button face, centred on (6, 6) with a margin of one pixel.
constexpr int kPictureSize = 13;
constexpr int kMid = kPictureSize / 2;
constexpr int kFirst = 1, kLast = kPictureSize - 2;

class Picture {
public:
    Picture() : bitmap_(kPictureSize, kPictureSize, kButtonFace) {}
    void Dot(int x, int y) { bitmap_.SetPixel(x, y, kBevelLight); }
    void Row(int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) Dot(x, y);
    }
    void Column(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) Dot(x, y);
    }
    // The picture mirrored on its diagonal: a horizontal one made vertical.
    Bitmap Take(bool vertical) {
        if (!vertical) return std::move(bitmap_);
        Bitmap turned(kPictureSize, kPictureSize);
        for (int y = 0; y < kPictureSize; ++y)
            for (int x = 0; x < kPictureSize; ++x) turned.SetPixel(y, x, bitmap_.Pixel(x, y));
        return turned;
    }

private:
    Bitmap bitmap_;
};

// A horizontal bar across the middle with arrow heads pointing outward,
// inward, or stops at its ends.
enum class BarEnds { Outward, Inward, Stops };

Bitmap HorizontalBar(BarEnds ends, bool vertical) {
    Picture p;
    p.Row(kMid, kFirst, kLast);
    switch (ends) {
        case BarEnds::Outward:
            for (int k = 1; k <= 3; ++k) {
                p.Dot(kFirst + k, kMid - k), p.Dot(kFirst + k, kMid + k);
                p.Dot(kLast - k, kMid - k), p.Dot(kLast - k, kMid + k);
            }
            break;
        case BarEnds::Inward:
            for (int k = 1; k <= 3; ++k) {
                p.Dot(kMid - 1 - k, kMid - k), p.Dot(kMid - 1 - k, kMid + k);
                p.Dot(kMid + 1 + k, kMid - k), p.Dot(kMid + 1 + k, kMid + k);
            }
            break;
        case BarEnds::Stops:
            p.Column(kFirst, kMid - 3, kMid + 3);
            p.Column(kLast, kMid - 3, kMid + 3);
            break;
    }
    return p.Take(vertical);
}

Bitmap CrossWithStops() {
    Picture p;
    p.Row(kMid, kFirst + 1, kLast - 1);
    p.Column(kMid, kFirst + 1, kLast - 1);
    p.Column(kFirst + 1, kMid - 2, kMid + 2);
    p.Column(kLast - 1, kMid - 2, kMid + 2);
    p.Row(kFirst + 1, kMid - 2, kMid + 2);
    p.Row(kLast - 1, kMid - 2, kMid + 2);
    return p.Take(false);
}

Bitmap Pause() {
    Picture p;
    for (int x : {kMid - 2, kMid - 1, kMid + 1, kMid + 2}) p.Column(x, kFirst + 2, kLast - 2);
    return p.Take(false);
}

}  // namespace

void DrawRaisedPanel(DeviceContext& dc, Rect rect, COLORREF fill) {
    dc.FillSolidRect(rect, fill);
    PenScope pen(dc, kBevelLight);
    TopLeftBevel(dc, rect, 3);
    pen.Colour(kBevelDark);
    BottomRightBevel(dc, rect, 3);
}

Rect RaisedPanelExtent(const Rect& rect) {
    return {rect.left, rect.top - 1, rect.right + 1, rect.bottom + 1};
}

void DrawButtonFace(DeviceContext& dc, Rect rect, COLORREF /*face*/, int pressed) {
    dc.FillSolidRect(rect, pressed ? kButtonFacePressed : kButtonFace);
    ButtonBevel(dc, rect, pressed);
}

void DrawBitmapButton(DeviceContext& dc, Rect rect, const Bitmap* bitmap, int pressed) {
    int inset = pressed ? 1 : 0;
    // The picture's face under it too: pressed, the picture moves one pixel
    // and would leave a strip of what lies below the button.
    if (bitmap && pressed) dc.FillSolidRect(rect, kButtonFace);
    if (bitmap)
        dc.BitBlt({rect.left + 2 + inset, rect.top + 2 + inset, rect.right - 1 - inset,
                   rect.bottom - 1 - inset},
                  *bitmap);
    ButtonBevel(dc, rect, pressed);
}

Bitmap ButtonPicture(int resource) {
    switch (resource) {
        case 173: return Pause();
        case 174: return HorizontalBar(BarEnds::Inward, false);
        case 175: return HorizontalBar(BarEnds::Outward, false);
        case 176: return HorizontalBar(BarEnds::Stops, false);
        case 177: return CrossWithStops();
        case 178: return HorizontalBar(BarEnds::Inward, true);
        case 179: return HorizontalBar(BarEnds::Outward, true);
        case 180: return HorizontalBar(BarEnds::Stops, true);
        default: return {};
    }
}

void PanelButton::Set(int new_id, int bitmapResource, int left, int top, int right, int bottom,
                      const char* new_caption, PanelHost* new_parent) {
    id = new_id;
    rect = {left, top, right, bottom};
    caption = new_caption ? new_caption : "";
    parent = new_parent;
    hasBitmap = bitmapResource != 0 ? 1 : 0;
    bitmap = hasBitmap ? ButtonPicture(bitmapResource) : Bitmap();
}

void PanelButton::Reset() {
    parent = nullptr;
    pressed = 0;
    id = -1;
    caption.clear();
    rect = {};
}
