/*
 * Paints the ring with the newest line first. PaintShowStrings takes ShowStrMutex for at most a
 * short wait and hands the ring to DrawShowStrings, which walks backwards from the slot before end
 * down to start.
 */
#include "workstation/shown/show_strings_drawing.h"

#include <optional>
#include <string_view>

#include "workstation/display/data_type_display.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/shown/show_strings.h"

namespace {

// This is far shorter than the writers' 2000 ms wait, so a paint is never held up long by a slow
// writer.
constexpr int kPainterWaitMs = 100;

}  // namespace

void DrawShowStrings(platform::DeviceContext& dc, platform::Rect rect, const std::string* ring,
                     int start, int end) {
    dc.SetClipRect(rect);
    unsigned previous_align = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    if (start != end) {
        // When end is 0, the newest line is in slot 999.
        int slot = end == 0 ? kShowStrSlots - 1 : end - 1;
        int offset = 0;
        while (rect.top + offset < rect.bottom) {
            std::string_view line = ring[slot];
            std::optional<SelectFontScope> red;
            if (!line.empty() && (line[0] == kRedOpaqueMarker || line[0] == kRedTransparentMarker)) {
                // Switches to red (0x0000FF, as the tests check) in the label font; the last
                // argument gives an opaque background for marker 1 and a transparent one for
                // marker 2.
                red.emplace(PumpTextDisplay.labelFont, 0x0000FF, dc, 0,
                            line[0] == kRedOpaqueMarker ? 0 : 1);
                line.remove_prefix(1);
            }
            // The box reaches down to rect.bottom, and the clip cuts off a last line that does not
            // fit.
            platform::Rect box{rect.left + 3, rect.top + offset, rect.right - 3, rect.bottom};
            // DrawText returns the height it drew, so a wrapped line pushes the next older line
            // down by all its rows plus 2.
            offset += dc.DrawText(line, box, platform::DT_LEFT | platform::DT_WORDBREAK) + 2;
            // The red font is dropped before the next line is drawn.
            red.reset();
            if (slot == start) break;
            slot = slot == 0 ? kShowStrSlots - 1 : slot - 1;
        }
    }
    dc.SetTextAlign(previous_align);
    dc.RemoveClip();
}

void PaintShowStrings(platform::DeviceContext& dc, platform::Rect rect) {
    platform::SingleLock lock(ShowStrMutex);
    if (!lock.Lock(kPainterWaitMs)) return;
    DrawShowStrings(dc, rect, ShowStrList, ShowStrStart, ShowStrEnd);
}
