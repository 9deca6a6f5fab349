// The main window's curve panels: the SpO2 wave, ten ECG leads and five
// trends, the window side they share, and the monitor's data sinks that feed
// the wave and the first two leads.
#pragma once
#include <QWidget>
#include <array>
#include <memory>

#include "workstation/panels/curve_draw_data.h"
#include "workstation/panels/panel_counts.h"
#include "workstation/vitals/monitor_data_sinks.h"
#include "workstation/panels/widget_panel_host.h"

class KavrelPanels {
public:
    // `window` is the widget that draws the panels and gets the mouse. Lines
    // added to the shown-string list repaint it from now on.
    explicit KavrelPanels(QWidget* window);
    ~KavrelPanels();
    KavrelPanels(const KavrelPanels&) = delete;
    KavrelPanels& operator=(const KavrelPanels&) = delete;

    CurveDrawData& Spo2Wave() { return *spo2Wave_; }
    // Lead 1 to 10.
    CurveDrawData& Ecg(int lead) { return *ecg_[lead - 1]; }
    // 0 to 4, in the order of kTrendCount.
    CurveDrawData& Trend(int index) { return *trends_[index]; }

    // Every panel takes the curve scale of its display record again: the
    // window calls it once the records have read their settings files.
    void TakeScalesFromDisplays();
    // The panels of one data type take its record's curve scale again, as
    // when the staff changed that scale.
    void TakeScaleFrom(const DataTypeDisplay& display);

    MonitorDataSinks& Sinks() { return *sinks_; }
    WidgetPanelHost& Host() { return *host_; }

    // A click offered to the SpO2 wave and ECG leads 1 to 8 whether they are
    // visible or not, then to the visible trends; true when a panel took it.
    bool OnLButtonDown(platform::Point point);
    void OnLButtonUp(platform::Point point);

private:
    template <class F>
    void ForEachClickTaker(F&& f);

    WidgetPanelHost* host_;  // owned by the window
    std::unique_ptr<CurveDrawData> spo2Wave_;
    std::array<std::unique_ptr<CurveDrawData>, kEcgPanelCount> ecg_;
    std::array<std::unique_ptr<CurveDrawData>, kTrendCount> trends_;
    std::unique_ptr<MonitorDataSinks> sinks_;
};
