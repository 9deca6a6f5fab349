// The window side of the panel buttons: captions need the display fonts.
#include "workstation/display/data_type_display.h"
#include "workstation/panels/panel_button.h"
#include "workstation/display/qsetfont2.h"

// A button with a picture draws the picture; any other button draws a plain face. The caption goes
// on top of either.
void PanelButton::Draw(platform::DeviceContext& dc) const {
    if (hasBitmap)
        DrawBitmapButton(dc, rect, &bitmap, pressed);
    else
        DrawButtonFace(dc, rect, kButtonFace, pressed);
    if (caption.empty()) return;

    SelectFontScope font(ButtonTextDisplay.labelFont, 0xFFFFFF, dc, 0, 1);
    unsigned previous_align = dc.SetTextAlign(platform::TA_BOTTOM | platform::TA_CENTER);
    // The height is measured on a fixed sample text rather than the caption, so every caption sits
    // at the same height whatever its letters.
    int h = dc.GetTextExtent("AC99").cy;
    int shift = pressed ? 1 : 0;
    platform::Point centre = rect.CenterPoint();
    // Bottom-aligned at the centre plus half the height, the text is centred vertically. Pressed,
    // it moves one pixel with the face.
    dc.TextOut(centre.x + shift, centre.y + h / 2 + shift, caption);
    dc.SetTextAlign(previous_align);
}
