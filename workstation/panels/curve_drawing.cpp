// The window side of the curve panels: the raised panel, the title, the
// sweeping trace and the buttons.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "workstation/panels/curve_draw_data.h"
#include "workstation/display/qsetfont2.h"

using platform::DeviceContext;
using platform::Point;
using platform::Rect;

void CurveDrawData::Draw(DeviceContext& dc) { DrawCurve(dc, rect); }

void CurveDrawData::DrawCurve(DeviceContext& dc, Rect r) {
    if (samples.Capacity() == 0) return;
    DrawRaisedPanel(dc, r, kCurvePanelFill);
    dc.SetClipRect(r);

    {
        LOGFONT title_font = display ? display->labelFont : LOGFONT{};
        SelectFontScope font(title_font, 0xFFFFFF, dc, 0, 1);
        unsigned previous_align = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
        dc.TextOut(r.left + 3, r.top + dc.GetTextExtent(name).cy + 3, name);
        dc.SetTextAlign(previous_align);
    }

    // The trace, in storage order from index 0: the write position sweeps
    // through it from left to right. Scaling runs in 64 bits, so no sample
    // or scale can overflow it.
    Point points[kMaxTracePoints];
    int point_count = 0;
    // Where each piece of the trace begins: a gap ends one, and the next
    // sample begins another.
    int pieces[kMaxTracePoints];
    int piece_count = 0;
    bool piece_open = false;
    const int64_t range = static_cast<int64_t>(scaleMax) - scaleMin;
    samples.Read([&](const int* ring, int count, int window) {
        if (!ring || window <= 0) return;
        int first = std::max(0, count - window);
        int last = std::max(first + 1, count - 1);
        int x1 = std::max(r.left + 1, static_cast<int>(r.Width() * std::min(1.0, double(count) / window) + r.left));
        if (last <= first + 1 || r.Height() <= 1 || range <= 0) return;
        int previous_x = INT_MIN;
        for (int j = first; j <= last && point_count < kMaxTracePoints; ++j) {
            if (ring[j] == kCurveGap) {
                piece_open = false;
                continue;
            }
            int x = TraceColumn(j, first, last, x1, r.left) - r.left;
            if (x == previous_x && piece_open) continue;
            previous_x = x;
            if (!piece_open) {
                pieces[piece_count++] = point_count;
                piece_open = true;
            }
            int64_t y = r.bottom - static_cast<int64_t>(r.Height()) * (ring[j] - static_cast<int64_t>(scaleMin)) / range;
            // Far outside the panel a point only sets the slope of a clipped line.
            y = std::clamp<int64_t>(y, r.top - 64 * int64_t(r.Height()), r.bottom + 64 * int64_t(r.Height()));
            points[point_count++] = {r.left + x, static_cast<int>(y)};
        }
    });
    if (point_count > 0) {
        platform::Pen previous = dc.SelectPen({platform::PS_SOLID, 1, display ? display->valueColour : 0xFFFFFF});
        for (int k = 0; k < piece_count; ++k) {
            const int end = k + 1 < piece_count ? pieces[k + 1] : point_count;
            if (end - pieces[k] >= 2) dc.Polyline(points + pieces[k], end - pieces[k]);
        }
        dc.SelectPen(previous);
    }

    if (parent && parent->MsSinceMouseMove() < kButtonsShownMs) {
        for (int id = kNarrowWindowButton; id <= kDefaultViewButton; ++id) Button(id).Draw(dc);
        if (intervalMode) {
            PanelButton& button = Button(kTrendWindowButton);
            platform::Size caption;
            {
                SelectFontScope font(ButtonTextDisplay.labelFont, dc, 0);
                caption = dc.GetTextExtent(button.caption);
            }
            button.rect = {r.left + 4, r.bottom - 4 - (caption.cy + 6), r.left + 4 + caption.cx + 7,
                           r.bottom - 4};
            button.Draw(dc);
        } else {
            Button(kFreezeButton).Draw(dc);
        }
    }
    dc.RemoveClip();
}
