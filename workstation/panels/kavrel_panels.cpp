/*
 * Builds and owns the main window's curve panels. They all share one WidgetPanelHost over the
 * window, and each has a ring of kSamples with kWindow samples shown at first. The sample rings of
 * the SpO2 wave and the first two leads go to MonitorDataSinks, whose repaint callback asks the
 * host to redraw parts of the window. The constructor registers the host as the repaint target of
 * the shown-string list, and the destructor clears it under the same mutex. Clicks walk the panels
 * through ForEachClickTaker, which stops at the first panel that reports taking them.
 */
#include "workstation/panels/kavrel_panels.h"

#include <atomic>
#include <cstdio>

#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

// The window that lines of the shown-string list repaint. Written under
// ShowStrMutex, which writers hold while they call the hook, so the window
// is never repainted while it goes away.
std::atomic<WidgetPanelHost*> shown_list_window{nullptr};

// Writers call this hook while they hold ShowStrMutex. A null pointer means there is no window, so
// nothing is repainted.
void RepaintShownListWindow() {
    if (WidgetPanelHost* host = shown_list_window.load()) host->Repaint();
}

// The pointer and the hook change together under the mutex, so a writer already inside the hook
// finishes first. Passing null clears both.
void SetShownListWindow(WidgetPanelHost* host) {
    platform::SingleLock lock(ShowStrMutex);
    lock.Lock();
    shown_list_window.store(host);
    SetShowStrRepaint(host ? RepaintShownListWindow : nullptr);
}

// The ring capacity of every panel, and the number of samples each one shows at first.
constexpr int kSamples = 1000;
constexpr int kWindow = 512;

}  // namespace

KavrelPanels::KavrelPanels(QWidget* window) : host_(new WidgetPanelHost(window)) {
    spo2Wave_ = std::make_unique<CurveDrawData>("SpO2", &SpO2Display, kSamples, kWindow, host_);
    // The leads are named "ЭКГ#1" to "ЭКГ#10". snprintf truncates rather than overruns if a name
    // outgrows the buffer.
    for (int lead = 1; lead <= kEcgPanelCount; ++lead) {
        char name[16];
        std::snprintf(name, sizeof name, "ЭКГ#%d", lead);
        ecg_[lead - 1] = std::make_unique<CurveDrawData>(name, &HeartRateDisplay, kSamples, kWindow, host_);
    }
    // Only these panels are made visible here: the wave and the two leads that the monitor sinks
    // feed.
    spo2Wave_->visible = 1;
    ecg_[0]->visible = ecg_[1]->visible = 1;

    struct TrendPanel {
        const char* name;
        DataTypeDisplay* display;
    } trends[kTrendCount] = {
        {"ЧСС", &HeartRateDisplay}, {"ЧДД", &RespirationDisplay}, {"Тренд SpO2", &SpO2Display},
        {"T", &TemperatureDisplay}, {"Давление", &PressureDisplay},
    };
    // Interval mode makes a trend draw and take the interval button in place of freeze. While a
    // trend is hidden, ForEachClickTaker skips it.
    for (int i = 0; i < kTrendCount; ++i) {
        trends_[i] = std::make_unique<CurveDrawData>(trends[i].name, trends[i].display, kSamples, kWindow, host_);
        trends_[i]->intervalMode = 1;
        trends_[i]->visible = 0;
    }

    // The rings are handed over in the order wave, lead 1, lead 2. The callback captures the host
    // pointer by value, not this.
    sinks_ = std::make_unique<MonitorDataSinks>(
        VitalValues,
        MonitorDataSinks::Curves{&spo2Wave_->samples, &ecg_[0]->samples, &ecg_[1]->samples},
        [host = host_](unsigned parts) { host->RepaintParts(parts); });
    // The host is registered last, once every panel exists.
    SetShownListWindow(host_);
}

// Unregisters under ShowStrMutex, so no writer repaints through the host once the panels are gone.
KavrelPanels::~KavrelPanels() { SetShownListWindow(nullptr); }

// Every panel is reset, including hidden trends and leads 9 and 10.
void KavrelPanels::TakeScalesFromDisplays() {
    spo2Wave_->ScaleFromDisplay();
    for (auto& lead : ecg_) lead->ScaleFromDisplay();
    for (auto& trend : trends_) trend->ScaleFromDisplay();
}

// Panels match by the address of their record, not by its contents. For example, HeartRateDisplay
// reaches all ten leads and the heart-rate trend.
void KavrelPanels::TakeScaleFrom(const DataTypeDisplay& display) {
    auto take = [&display](CurveDrawData& panel) {
        if (panel.display == &display) panel.ScaleFromDisplay();
    };
    take(*spo2Wave_);
    for (auto& lead : ecg_) take(*lead);
    for (auto& trend : trends_) take(*trend);
}

// Leads 9 and 10 are never offered a click. A true result from f ends the walk.
template <class F>
void KavrelPanels::ForEachClickTaker(F&& f) {
    if (f(*spo2Wave_)) return;
    for (int lead = 1; lead <= kEcgLeadsInUse; ++lead)
        if (f(Ecg(lead))) return;
    for (auto& trend : trends_)
        if (trend->visible && f(*trend)) return;
}

// taken holds the answer of the last panel asked, which is true only when the walk stopped at a
// panel that took the press.
bool KavrelPanels::OnLButtonDown(platform::Point point) {
    bool taken = false;
    ForEachClickTaker([&](CurveDrawData& panel) { return taken = panel.OnLButtonDown(point) != 0; });
    return taken;
}

// The release follows the same order. Unless a panel returns non-zero, every panel in that order
// sees it, so the panel holding a pressed button can bring it up.
void KavrelPanels::OnLButtonUp(platform::Point point) {
    ForEachClickTaker([&](CurveDrawData& panel) { return panel.OnLButtonUp(point) != 0; });
}

