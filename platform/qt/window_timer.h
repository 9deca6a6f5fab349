// A window's timer (SetTimer) on the GUI thread: it fires every interval
// until it is stopped, and starting it again restarts it. Intervals are
// milliseconds of any length: a QTimer holds at most INT_MAX ms (about 24.8
// days), so a longer interval runs in pieces of at most that, and the timer
// fires once the pieces of one whole interval have passed.
#pragma once
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace platform {

class WindowTimer : public QObject {
public:
    WindowTimer(QObject* parent, std::function<void()> tick);

    // What the timer calls from now on (also from within a tick).
    void SetTick(std::function<void()> tick) { tick_ = std::move(tick); }
    void Start(int64_t intervalMs);
    void Stop();
    bool IsActive() const { return timer_.isActive(); }
    // The whole interval, as started.
    int64_t Interval() const { return interval_; }
    // The piece that runs now.
    int PieceMs() const { return timer_.interval(); }

private:
    void StartPiece();
    void OnPiece();

    QTimer timer_;
    std::function<void()> tick_;
    int64_t interval_ = 0;  // as started
    int64_t scaled_ = 0;    // as it runs
    int64_t left_ = 0;      // of the running interval, the current piece included
};

}  // namespace platform
