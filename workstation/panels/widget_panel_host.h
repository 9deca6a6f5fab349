// A window as the host of its panels: queued repaints, mouse capture, the
// time of the last mouse move over it, and the trend window dialog.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <climits>
#include <functional>

#include "platform/clock.h"
#include "workstation/panels/panel_button.h"

class WidgetPanelHost : public QObject, public PanelHost {
public:
    // Watches the window's mouse moves from now on (it turns mouse tracking
    // on, so moves count without a pressed button).
    explicit WidgetPanelHost(QWidget* window);

    // The whole window: at once on the GUI thread, else as RepaintParts.
    void Repaint() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    int64_t MsSinceMouseMove() override;
    // Gives up the mouse capture first, so the dialog gets the mouse.
    void OpenTrendWindowDialog() override;

    // Asks, from any thread, for a repaint of the window's parts (ShownPart
    // flags). The requests are gathered and handed to the part repaint on
    // the GUI thread, at most once per display frame and at most 25 times a
    // second; without one the whole window is repainted.
    void RepaintParts(unsigned parts);
    // The window's part repaint, called on the GUI thread.
    void SetPartRepaint(std::function<void(unsigned parts)> repaint) { part_repaint_ = std::move(repaint); }

    platform::ClockHook& Clock() { return clock_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleFlush();
    void Flush();

    QPointer<QWidget> window_;
    platform::ClockHook clock_;
    std::atomic<int64_t> lastMouseMoveMs_{INT64_MIN};
    std::atomic<unsigned> pendingParts_{0};
    std::function<void(unsigned parts)> part_repaint_;  // GUI thread
    int64_t lastFlushMs_ = INT64_MIN;                   // GUI thread
};
