// The window side of the pump panels: their texts need the display fonts.
#include <algorithm>
#include <cstdio>

#include "workstation/display/data_type_display.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/pumps/infus_draw_data.h"

using platform::DeviceContext;
using platform::Size;

namespace {

constexpr COLORREF kPanelFill = 0x000000;  // the main window's background
constexpr COLORREF kPanelText = 0xFFFFFF;
constexpr int kTransparent = 1;  // SelectFontScope's background request
constexpr int kMinPanelWidth = 50;

// The width samples of the panel: they widen it for texts to come.
constexpr const char* kStatusWidthSample = "Статус: неизвестноооо";
constexpr const char* kAlarmWidthSample = "Тревога: неизвестноооо";
constexpr const char* kRateColumnSample = "9999.99мл/час  ";
constexpr const char* kDoseColumnSample = "9999.99мл   ";
constexpr const char* kTimeColumnSample = "555ч 99мин 99сек  ";

// A button of caption size plus 8 pixels each way, at (left, top).
void PlaceButton(PanelButton& button, DeviceContext& dc, int left, int top) {
    const Size caption = dc.GetTextExtent(button.caption);
    button.rect = {left, top, left + caption.cx + 8, top + caption.cy + 8};
}

}  // namespace

Size InfusDrawData::Draw(DeviceContext& dc, bool draw) {
    const unsigned previousAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    int width = kMinPanelWidth;
    // Measuring too, except a panel not placed yet: an empty rect would
    // leave bevel pixels in the window's corner.
    if (!rect.IsRectEmpty()) DrawRaisedPanel(dc, rect, kPanelFill);

    int titleHeight = 0;
    {
        SelectFontScope font(PumpHeaderDisplay.labelFont, kPanelText, dc, 0, kTransparent);
        char title[64];
        std::snprintf(title, sizeof title, "Инфузионный насос №%d", number);
        titleHeight = dc.GetTextExtent(title).cy;
        if (draw) dc.TextOut(rect.left + 4, rect.top + titleHeight + 4, title);
    }

    int y = rect.top + titleHeight + 6;
    {
        SelectFontScope font(ButtonTextDisplay.labelFont, kPanelText, dc, 0, kTransparent);
        PlaceButton(stopButton, dc, rect.left + 4, y + 1);
        y += stopButton.rect.Height() + 5;
        PlaceButton(controlButton, dc, rect.left + 4, y + 1);
    }

    {
        SelectFontScope font(PumpTextDisplay.labelFont, kPanelText, dc, 0, kTransparent);
        const int lineHeight = dc.GetTextExtent("AB99").cy;
        const int x = std::max(stopButton.rect.right, controlButton.rect.right) + 3;
        y = rect.top + titleHeight + 6 + lineHeight;

        const std::string status = PumpStatusLine(*this, false);
        if (draw) dc.TextOut(x, y, status);
        width = std::max(width, x + dc.GetTextExtent(kStatusWidthSample).cx - rect.left + 10);
        width = std::max(width, x + dc.GetTextExtent(status).cx - rect.left + 10);
        y += dc.GetTextExtent(status).cy + 3;

        const std::string alarm = "Тревога: " + alarmText;
        if (draw) dc.TextOut(x, y, alarm);
        width = std::max(width, x + dc.GetTextExtent(kAlarmWidthSample).cx - rect.left + 10);
        y += dc.GetTextExtent(alarm).cy + 3;

        if (draw) dc.TextOut(x, y, informationText);

        // Each column as wide as its sample, or its text and the sample's
        // blanks, so that no value runs into the next.
        auto column = [&dc](const char* sample, const std::string& value, const char* blanks) {
            Size size = dc.GetTextExtent(sample);
            size.cx = std::max(size.cx, dc.GetTextExtent(value + blanks).cx);
            return size;
        };
        const Size rateColumn = column(kRateColumnSample, rateText, "  ");
        const Size doseColumn = column(kDoseColumnSample, doseText, "   ");
        const Size timeColumn = column(kTimeColumnSample, timeText, "  ");
        y = std::max(y, controlButton.rect.bottom) +
            std::max({rateColumn.cy, doseColumn.cy, timeColumn.cy}) + 5;
        if (draw) {
            dc.TextOut(rect.left + 5, y, rateText);
            dc.TextOut(rect.left + 5 + rateColumn.cx, y, doseText);
            dc.TextOut(rect.left + 5 + rateColumn.cx + doseColumn.cx, y, timeText);
        }
        width = std::max(width, rateColumn.cx + doseColumn.cx + timeColumn.cx + 15);

        // What the program sent the pump, on a line of its own below.
        const Size sent = dc.GetTextExtent(sentText);
        y += sent.cy + 3;
        if (draw) dc.TextOut(rect.left + 5, y, sentText);
        width = std::max(width, sent.cx + 15);
    }

    dc.SetTextAlign(previousAlign);
    if (draw) {
        stopButton.Draw(dc);
        if (owner && owner->ExpertMode()) controlButton.Draw(dc);
    }
    return {width, y - rect.top + 10};
}
