// A window as the host of its panels: queued repaints, mouse capture, the
// time of the last mouse move over it, and the trend window dialog.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <climits>

#include "platform/clock.h"
#include "workstation/panels/panel_button.h"

class WidgetPanelHost : public QObject, public PanelHost {
public:
    // Watches the window's mouse moves from now on (it turns mouse tracking
    // on, so moves count without a pressed button).
    explicit WidgetPanelHost(QWidget* window);

    void Repaint() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    int64_t MsSinceMouseMove() override;
    // Gives up the mouse capture first, so the dialog gets the mouse.
    void OpenTrendWindowDialog() override;

    platform::ClockHook& Clock() { return clock_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    platform::ClockHook clock_;
    std::atomic<int64_t> lastMouseMoveMs_{INT64_MIN};
};
