// The 3-D raised panels and the buttons that panels draw and hit-test
// themselves, without child windows.
#pragma once
#include <cstdint>
#include <string>

#include "platform/device_context.h"

using platform::COLORREF;

// The window that owns a panel, as its panels and buttons see it.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Invalidates the whole window without erasing it.
    virtual void Repaint() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Milliseconds since the window last saw the mouse move.
    virtual int64_t MsSinceMouseMove() = 0;
    // Opens the trend window dialog modally over the window.
    virtual void OpenTrendWindowDialog() = 0;
};

constexpr COLORREF kBevelLight = 0xE0E0E0;
constexpr COLORREF kBevelDark = 0x848484;
constexpr COLORREF kButtonFace = 0x323232;
constexpr COLORREF kButtonFacePressed = 0x191919;  // each channel halved

// The rectangle filled with `fill`, three light lines along its left and top
// edges and three dark ones along its right and bottom edges.
void DrawRaisedPanel(platform::DeviceContext& dc, platform::Rect rect, COLORREF fill);
// The pixels DrawRaisedPanel can touch: the rectangle, the outer dark lines
// on its right and bottom edges and the inner one that reaches a pixel above
// its top.
platform::Rect RaisedPanelExtent(const platform::Rect& rect);
// A button in kButtonFace (whatever `face` says) with a two-line bevel,
// inverted and darker when pressed.
void DrawButtonFace(platform::DeviceContext& dc, platform::Rect rect, COLORREF face, int pressed);
// The picture inside the bevel of DrawButtonFace, one pixel further right and
// down when pressed; a null picture leaves the inside as it was.
void DrawBitmapButton(platform::DeviceContext& dc, platform::Rect rect,
                      const platform::Bitmap* bitmap, int pressed);

// The program's button pictures by resource number (173 to 180), drawn by
// our own code; an empty bitmap for any other number.
platform::Bitmap ButtonPicture(int resource);

struct PanelButton {
    PanelHost* parent = nullptr;
    int pressed = 0;  // set by the owning panel while the mouse is held on it
    int id = -1;      // command number; -1 = none
    std::string caption;
    platform::Rect rect;
    int hasBitmap = 0;
    platform::Bitmap bitmap;

    // A non-zero bitmap resource gives the button its picture (hasBitmap
    // stays 1 even for a number without one); 0 gives it none.
    void Set(int id, int bitmapResource, int left, int top, int right, int bottom,
             const char* caption, PanelHost* parent);
    void Reset();
    // The face or picture in its pressed state and the caption centred on
    // it, in the label font of ButtonTextDisplay, white. Defined with the
    // window-side drawing (panel_drawing.cpp).
    void Draw(platform::DeviceContext& dc) const;
};
