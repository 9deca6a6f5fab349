// The main window's paint: every paint lays the regions out anew and draws
// the whole client area into the back buffer, which then reaches the screen
// in one copy.
#include <QPainter>
#include <QPushButton>

#include "platform/qt/qt_device_context.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/main_window/main_window_painting.h"

namespace {

// A placeholder button of the client area, in client coordinates.
Rect PlaceholderRect(const QWidget* clientArea, int id) {
    const auto* button = clientArea->findChild<QPushButton*>(QString::number(id));
    if (!button) return {};
    const QRect g = button->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

constexpr int kPumpPlaceholder = 142;
constexpr int kCurvePlaceholder = 143;
constexpr int kInfoPlaceholder = 145;

}  // namespace

void CKavrelDlg::OnPaint(QPainter& target) {
    {
        platform::QtDeviceContext dc(&back_buffer_);
        dc.FillSolidRect({0, 0, client_rect_.width(), client_rect_.height()}, kMainWindowBackground);
        LayoutRegions(dc);
        info_geometry_ = DrawInfoRegion(dc, layout_.infoRegion, PatientInfoLines);
        DrawValueBoxes(dc, layout_.valuePanel, layout_.valueRows, VitalValues);
        // Only the panels the layout placed are drawn.
        for (CurveDrawData* panel : placed_curves_) panel->Draw(dc);
    }
    if (client_rect_.width() > 5 && client_rect_.height() > 5)
        target.drawImage(QPoint(0, 0), back_buffer_, QRect(0, 0, client_rect_.width(), client_rect_.height()));
}

void CKavrelDlg::LayoutRegions(platform::DeviceContext& dc) {
    // The SpO2 wave, the first eight ECG leads and the trends, each when
    // visible, stacked in this order.
    SyncPanelVisibility();
    KavrelPanels& panels = Panels();
    placed_curves_.clear();
    if (panels.Spo2Wave().visible) placed_curves_.push_back(&panels.Spo2Wave());
    for (int lead = 1; lead <= kEcgLeadsInUse; ++lead)
        if (panels.Ecg(lead).visible) placed_curves_.push_back(&panels.Ecg(lead));
    for (int trend = 0; trend < kTrendCount; ++trend)
        if (panels.Trend(trend).visible) placed_curves_.push_back(&panels.Trend(trend));

    LayoutInput input;
    input.client = {0, 0, client_rect_.width(), client_rect_.height()};
    input.pumpPlaceholder = PlaceholderRect(client_area_, kPumpPlaceholder);
    input.infoPlaceholder = PlaceholderRect(client_area_, kInfoPlaceholder);
    input.curvePlaceholder = PlaceholderRect(client_area_, kCurvePlaceholder);
    input.visibleCurvePanels = static_cast<int>(placed_curves_.size());
    DeviceTextMeasurer measurer(dc);
    layout_ = LayoutMainWindow(input, measurer, MainWindowValueDisplays(), HeartRateDisplay.valueFont);

    for (size_t k = 0; k < placed_curves_.size(); ++k) {
        placed_curves_[k]->rect = layout_.curvePanels[k];
        placed_curves_[k]->LayoutButtons();
    }
}
