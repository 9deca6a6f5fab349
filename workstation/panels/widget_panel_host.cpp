#include "workstation/panels/widget_panel_host.h"

#include <QEvent>

#include "platform/qt/gui_thread.h"
#include "platform/qt/modality.h"
#include "workstation/panels/qcd_segment_time_set.h"

WidgetPanelHost::WidgetPanelHost(QWidget* window) : QObject(window), window_(window) {
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

void WidgetPanelHost::Repaint() { platform::InvalidateFromAnyThread(window_); }

void WidgetPanelHost::CaptureMouse() {
    if (window_) window_->grabMouse();
}

void WidgetPanelHost::ReleaseMouse() {
    if (window_ && QWidget::mouseGrabber() == window_) window_->releaseMouse();
}

int64_t WidgetPanelHost::MsSinceMouseMove() {
    int64_t last = lastMouseMoveMs_.load();
    return last == INT64_MIN ? INT64_MAX : clock_.Get().NowMs() - last;
}

void WidgetPanelHost::OpenTrendWindowDialog() {
    ReleaseMouse();
    QCD_SegmentTimeSet dialog(window_);
    platform::ExecWindowModal(dialog);
}

bool WidgetPanelHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::MouseMove)
        lastMouseMoveMs_.store(clock_.Get().NowMs());
    return QObject::eventFilter(watched, event);
}
