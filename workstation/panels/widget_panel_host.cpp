#include "workstation/panels/widget_panel_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/qt/gui_thread.h"
#include "platform/qt/modality.h"
#include "workstation/panels/qcd_segment_time_set.h"
#include "workstation/vitals/monitor_data_sinks.h"

namespace {

// The display's frame, where the screen does not tell its refresh rate.
constexpr double kFallbackRefreshHz = 60;
// Part repaints come at most 25 times a second, however fast the display:
// the monitor's frames come every 20 ms, so a sweeping trace takes two
// frames a step, 25 steps a second, for half the repaints of one a frame.
constexpr int64_t kShortestFlushMs = 40;

int64_t FlushPeriodMs() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : kFallbackRefreshHz;
    return std::max(kShortestFlushMs, static_cast<int64_t>(1000 / hz));
}

// Frames are paced on the real monotonic clock, whatever clock the panels'
// buttons are timed on.
int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

WidgetPanelHost::WidgetPanelHost(QWidget* window) : QObject(window), window_(window) {
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

void WidgetPanelHost::Repaint() {
    if (!platform::IsGuiThread()) {
        RepaintParts(kShownWholeWindow);
        return;
    }
    if (window_) window_->update();
}

// The first request after a flush queues the next flush; later ones only
// add their parts to it. The flush goes through the GUI thread's hand-over,
// whose lock orders the asking thread before the GUI thread; a host that is
// gone by then is left alone.
void WidgetPanelHost::RepaintParts(unsigned parts) {
    if (parts == 0 || pendingParts_.fetch_or(parts) != 0) return;
    QPointer<WidgetPanelHost> self(this);
    platform::PostToGuiThread([self] {
        if (self) self->ScheduleFlush();
    });
}

void WidgetPanelHost::ScheduleFlush() {
    const int64_t frame = FlushPeriodMs();
    const int64_t wait = lastFlushMs_ == INT64_MIN ? 0 : std::min(frame, lastFlushMs_ + frame - SteadyNowMs());
    if (wait <= 0)
        Flush();
    else
        QTimer::singleShot(static_cast<int>(wait), this, [this] { Flush(); });
}

void WidgetPanelHost::Flush() {
    lastFlushMs_ = SteadyNowMs();
    const unsigned parts = pendingParts_.exchange(0);
    if (parts == 0 || !window_) return;
    if (part_repaint_ && parts != kShownWholeWindow)
        part_repaint_(parts);
    else
        window_->update();
}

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
