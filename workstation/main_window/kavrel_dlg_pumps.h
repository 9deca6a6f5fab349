// The main window's pump side: the window's timers that the pump driver and
// the pump runs set, the road by which a pump status from the adapter
// library's thread reaches the window, and what the pump panels need of the
// window (repaints, the mouse, the control windows).
#pragma once
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "workstation/links/infusomat.h"
#include "workstation/panels/infus_draw_data.h"
#include "workstation/panels/panel_counts.h"

class CKavrelDlg;
namespace platform {
class WindowTimer;
}

// The stop timers of pumps 1 to 3: a run's end, beside the blink timer 102
// and the pump poll timer 103.
constexpr int kPumpStopTimerIds[kPumpPanelCount] = {101, 104, 105};

class MainWindowPumps : public PumpWindow, public InfusPanelOwner {
public:
    explicit MainWindowPumps(CKavrelDlg* window);

    uintptr_t SetTimer(int id, int ms, void (*proc)()) override;
    void KillTimer(uintptr_t timer) override;
    // Starts (or restarts) timer `id` with an interval of any length.
    uintptr_t SetLongTimer(int id, int64_t ms, std::function<void()> tick);
    // Keeps the latest status of each panel and queues one call to the GUI
    // thread, which hands what is there to CKavrelDlg::SetPumpMotion. A flood
    // of statuses therefore costs the GUI thread one call per turn of its
    // event loop, and the caller never waits for it.
    void PostPumpMotion(int panel, int motion, int word, int value) override;

    // Whether timer `id` runs, its whole interval and the piece that runs.
    bool TimerActive(int id) const;
    int64_t TimerInterval(int id) const;
    int TimerPieceMs(int id) const;

    // The pump panels' window.
    void Repaint() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool ExpertMode() const override;
    // Gives up the mouse capture first, so that a box or the doctor-call
    // window the stop shows gets the mouse.
    int StopPump(int pump) override;
    void OpenControlWindow(InfusDrawData& panel) override;
    void CloseControlWindow(InfusDrawData& panel) override;

private:
    struct Motion {
        int motion, word, value;
    };
    struct Mailbox {
        QPointer<CKavrelDlg> window;
        std::mutex mutex;  // the fields below
        bool posted = false;
        std::array<std::optional<Motion>, kPumpPanelCount> latest;
    };

    CKavrelDlg* window_;
    std::map<int, platform::WindowTimer*> timers_;
    std::shared_ptr<Mailbox> mailbox_;
};

// A stop timer's tick: with a driver object, the timer ends and the pump of
// the timer gets speed step 0; without one the timer keeps running, so the
// stop goes out at the first tick after a link has been made again.
void PumpStopTimerProc(CKavrelDlg& window, int timerId);
