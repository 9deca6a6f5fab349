#include "platform/qt/window_timer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "platform/qt/testing/window_timer_speed.h"

namespace platform {
namespace {

std::atomic<int> longest_piece_ms{INT_MAX};
std::atomic<double> time_scale{1.0};

}  // namespace

WindowTimer::WindowTimer(QObject* parent, std::function<void()> tick) : QObject(parent), tick_(std::move(tick)) {
    timer_.setSingleShot(true);
    // Stop timers of pump runs end hours later: to the millisecond, not to
    // the nearest second as Qt's coarse timers do for long intervals.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnPiece(); });
}

void SetWindowTimerLongestPieceForTests(int ms) { longest_piece_ms.store(ms > 0 ? ms : INT_MAX); }

void SetWindowTimerScaleForTests(double scale) { time_scale.store(scale > 0 ? scale : 1.0); }

void WindowTimer::Start(int64_t intervalMs) {
    interval_ = std::max<int64_t>(intervalMs, 0);
    const double scale = time_scale.load();
    scaled_ = scale == 1.0 ? interval_ : static_cast<int64_t>(std::llround(static_cast<double>(interval_) * scale));
    left_ = scaled_;
    StartPiece();
}

void WindowTimer::Stop() { timer_.stop(); }

void WindowTimer::StartPiece() {
    timer_.start(static_cast<int>(std::min<int64_t>(left_, longest_piece_ms.load())));
}

void WindowTimer::OnPiece() {
    left_ -= timer_.interval();
    if (left_ > 0) {
        StartPiece();
        return;
    }
    // The next interval runs before the tick, which may stop or restart it.
    left_ = scaled_;
    StartPiece();
    // A copy: the tick may give the timer another one.
    if (const std::function<void()> tick = tick_) tick();
}

}  // namespace platform
