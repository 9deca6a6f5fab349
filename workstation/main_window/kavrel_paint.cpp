// The main window's paint: every paint lays the regions out anew and draws
// into the toolkit's back buffer of the window (the painter of the paint
// event paints there), which then reaches the screen in one step. A whole
// paint draws the whole client area. When the monitor's readings change only
// some parts (a curve panel, the value boxes), the window invalidates just
// those parts, and the paint redraws everything that reaches into them, in
// the order of a whole paint, with drawing limited to them: the pixels there
// come out as a whole paint would make them, and no others change.
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/qt_device_context.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/main_window_painting.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/panels/panel_button.h"

namespace {

// A placeholder button of the client area, in client coordinates.
Rect PlaceholderRect(const QWidget* clientArea, int id) {
    const auto* button = clientArea->findChild<QPushButton*>(QString::number(id));
    if (!button) return {};
    const QRect g = button->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

bool Meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr int kPumpPlaceholder = 142;
constexpr int kCurvePlaceholder = 143;
constexpr int kInfoPlaceholder = 145;
// INT_TYPE numbers run from 1; the flags of all seven are part of what a
// paint shows.
constexpr int kValueNeededFlags = 7;

}  // namespace

void CKavrelDlg::OnPaint(QPainter& target) { OnPaint(target, QRegion()); }

void CKavrelDlg::OnPaint(QPainter& target, const QRegion& asked) {
    const QRect client(0, 0, client_rect_.width(), client_rect_.height());
    const QRegion region = asked.isEmpty() ? QRegion(client) : asked.intersected(client);
    platform::QtDeviceContext dc(target);
    // The layout measures without drawing a pixel (the pump panel that
    // gives the panels' size draws as it measures).
    dc.LimitDrawingTo({});
    LayoutRegions(dc);
    // A client area 5 pixels wide or high, or smaller, is not drawn.
    if (client_rect_.width() <= 5 || client_rect_.height() <= 5) return;
    const PaintState state = CurrentPaintState();
    const bool whole = region == QRegion(client) || !whole_paint_.valid || state != whole_paint_.state ||
                       layout_ != whole_paint_.layout || placed_curves_ != whole_paint_.placedCurves;
    if (whole) {
        // On the screen only the asked region is drawn now (the painter of
        // a paint event paints nowhere else); the rest follows.
        DrawClientArea(dc, FromQRect(client));
        whole_paint_ = {true, state, layout_, placed_curves_, value_band_};
        if (region != QRegion(client)) client_area_->update();
    } else {
        for (const QRect& part : region) DrawClientArea(dc, FromQRect(part));
    }
}

void CKavrelDlg::DrawClientArea(platform::QtDeviceContext& dc, const Rect& area) {
    dc.LimitDrawingTo(area);
    // Every pixel is filled once: the background only where no panel lies,
    // as each panel fills its own rectangle whole before it draws on it.
    QRegion background(ToQRect(area));
    background -= ToQRect(layout_.infoRegion);
    background -= ToQRect(layout_.valuePanel);
    for (const InfusDrawData& pump : InfusData) background -= ToQRect(pump.rect);
    for (const CurveDrawData* panel : placed_curves_)
        if (panel->samples.Capacity() > 0) background -= ToQRect(panel->rect);
    for (const QRect& part : background) dc.FillSolidRect(FromQRect(part), kMainWindowBackground);
    const bool wholeArea = area == Rect{0, 0, client_rect_.width(), client_rect_.height()};
    // The information region draws inside its raised panel, but for the
    // patient lines, which are not cut at its right edge: they may run on
    // to the right across the window. A part of the window outside both (a
    // curve's columns) leaves it as the last whole paint drew it, and its
    // geometry with it.
    Rect patientRows = layout_.infoRegion;
    patientRows.right = client_rect_.width();
    patientRows.bottom = std::max(patientRows.top, info_geometry_.separatorY + 2);
    if (wholeArea || !whole_paint_.valid || Meet(RaisedPanelExtent(layout_.infoRegion), area) ||
        Meet(patientRows, area))
        info_geometry_ = DrawInfoRegion(dc, layout_.infoRegion, PatientInfoLines);
    // A part of the window that lies outside the rows of the value boxes
    // (a curve's columns) leaves them as the last whole paint placed them.
    Rect valueRows = whole_paint_.valueBand;
    valueRows.right = client_rect_.width();
    if (wholeArea || !whole_paint_.valid || Meet(valueRows, area)) {
        DrawValueBoxes(dc, layout_.valuePanel, layout_.valueRows, VitalValues, &value_band_,
                       Panels().Sinks().PressureOutdated());
        DrawValueMarks(dc, layout_.valueMarks, value_marks_);
    }
    for (InfusDrawData& pump : InfusData)
        if (Meet(RaisedPanelExtent(pump.rect), area)) pump.Draw(dc, true);
    // Only the panels the layout placed are drawn; each stays inside its
    // raised panel.
    for (CurveDrawData* panel : placed_curves_)
        if (Meet(RaisedPanelExtent(panel->rect), area)) panel->Draw(dc);
}

CKavrelDlg::PaintState CKavrelDlg::CurrentPaintState() {
    PaintState state;
    state.buttonsShown = Panels().Host().MsSinceMouseMove() < CurveDrawData::kButtonsShownMs;
    state.protocolRunning = IsProtocolRunning();
    state.blinkOn = IsBlinkPhaseOn();
    for (int type = 1; type <= kValueNeededFlags; ++type) state.valueNeeded[type - 1] = IsValueNeeded(type);
    return state;
}

void CKavrelDlg::InvalidateParts(unsigned parts) {
    const QRegion region = RegionOfParts(parts);
    if (!region.isEmpty()) client_area_->update(region);
}

QRegion CKavrelDlg::RegionOfParts(unsigned parts) {
    // A part repaint shows what the last whole paint showed elsewhere; when
    // anything else it depends on has changed, the whole window follows.
    const QRegion client(0, 0, client_rect_.width(), client_rect_.height());
    if (parts == kShownWholeWindow || !whole_paint_.valid || CurrentPaintState() != whole_paint_.state)
        return client;
    QRegion region;
    if (parts & kShownValueBoxes) {
        // Value texts may run on to the right past the value panel.
        Rect band = whole_paint_.valueBand;
        band.right = client_rect_.width();
        region += ToQRect(band);
    }
    // A curve panel repaints the columns its new samples changed.
    KavrelPanels& panels = Panels();
    auto curve = [&](unsigned part, CurveDrawData& panel) {
        const auto& placed = whole_paint_.placedCurves;
        if ((parts & part) && std::find(placed.begin(), placed.end(), &panel) != placed.end())
            region += ToQRect(panel.TakeChangedArea());
    };
    curve(kShownSpo2Wave, panels.Spo2Wave());
    curve(kShownEcgLead1, panels.Ecg(1));
    curve(kShownEcgLead2, panels.Ecg(2));
    return region.intersected(client);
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
    // All three pump panels take one size: the first one's height and the
    // widest one's width, as each shows texts of its own.
    input.pumpPanelSize = InfusData[0].Draw(dc, false);
    for (int i = 1; i < kPumpPanelCount; ++i)
        input.pumpPanelSize.cx = std::max(input.pumpPanelSize.cx, InfusData[i].Draw(dc, false).cx);
    DeviceTextMeasurer measurer(dc);
    // The marks are taken once a paint: the layout makes room for those
    // that are drawn.
    value_marks_ = panels.Sinks().ValueMarks();
    input.valueMarksHeight = static_cast<int>(value_marks_.size()) * ValueMarkLineHeight(measurer);
    layout_ = LayoutMainWindow(input, measurer, MainWindowValueDisplays(), HeartRateDisplay.valueFont);
    for (int i = 0; i < kPumpPanelCount; ++i) InfusData[i].rect = layout_.pumpPanels[i];

    for (size_t k = 0; k < placed_curves_.size(); ++k) {
        placed_curves_[k]->rect = layout_.curvePanels[k];
        placed_curves_[k]->LayoutButtons();
    }
}
