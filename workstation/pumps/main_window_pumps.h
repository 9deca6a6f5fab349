// The main window's pump side: the window's timers that the pump driver and
// the pump runs set, the road by which a pump status from the adapter
// library's thread reaches the panels, what the pump panels need of the
// window (repaints, the mouse, the control windows), and the pump operations
// of the panels and the control windows: stop, start with its stop timer,
// reverse, and a pump's reported state.
#pragma once
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "workstation/links/infusomat.h"
#include "workstation/panels/panel_counts.h"
#include "workstation/pumps/infus_draw_data.h"
#include "workstation/pumps/pump_runs.h"

class WidgetPanelHost;
namespace platform {
class WindowTimer;
}

// The stop timers of pumps 1 to 3: a run's end, beside the blink timer 102
// and the pump poll timer 103.
constexpr int kPumpStopTimerIds[kPumpPanelCount] = {101, 104, 105};
// The timers that watch each pump's statuses from the link: a status that
// no further one follows within kPumpStatusSilenceMs is no longer shown as
// the pump's state.
constexpr int kPumpStatusWatchIds[kPumpPanelCount] = {106, 107, 108};
constexpr int64_t kPumpStatusSilenceMs = 5000;

class MainWindowPumps : public PumpWindow, public InfusPanelOwner {
public:
    using Panels = std::array<InfusDrawData, kPumpPanelCount>;
    // `window` owns the timers and the control windows; `clientArea` is
    // where the panels lie, `host` repaints it and holds its mouse.
    MainWindowPumps(QWidget* window, QWidget* clientArea, WidgetPanelHost& host, Panels& panels,
                    std::function<bool()> expertMode);
    ~MainWindowPumps() override;

    uintptr_t SetTimer(int id, int ms, void (*proc)()) override;
    void KillTimer(uintptr_t timer) override;
    // Starts (or restarts) timer `id` with an interval of any length.
    uintptr_t SetLongTimer(int id, int64_t ms, std::function<void()> tick);
    // Keeps the latest status of each panel and queues one call to the GUI
    // thread, which hands what is there to SetPumpMotion. A flood
    // of statuses therefore costs the GUI thread one call per turn of its
    // event loop, and the caller never waits for it.
    void PostPumpMotion(int panel, int motion, int word, int value) override;
    // Hands the loss to onLinkLost on the GUI thread.
    void PostLinkLost(int link) override;

    // Whether timer `id` runs, its whole interval and the piece that runs.
    bool TimerActive(int id) const;
    int64_t TimerInterval(int id) const;
    int TimerPieceMs(int id) const;

    // The pump panels' window.
    void Repaint() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool ExpertMode() const override;
    // The manual mode's instruction: the shown messages and the doctor-call
    // window until the staff confirm it.
    void ShowPumpInstruction(const char* text, const char* header) override;
    // Gives up the mouse capture first, so that a box or the doctor-call
    // window the stop shows gets the mouse.
    int StopPump(int pump) override;
    void OpenControlWindow(InfusDrawData& panel) override;
    void CloseControlWindow(InfusDrawData& panel) override;

    InfusDrawData& Panel(int index) { return panels_[index]; }
    // The pump operations (pump 1 to 3): 0, or -1 with a box when there is
    // no link. Stop of a run the program started goes out on the link the
    // run began on, as its timed stop would (StopRun). Run sets speed step `step` and, with a USB-CAN or AITECS
    // link, arms the pump's stop timer for `seconds`.
    int Stop(int pump);
    int Run(int pump, int step, int seconds);
    int Reverse(int pump);
    // A pump's reported state for panel `index` (0 to 2): the status text
    // from the motion, the status value, every open control window's
    // status line. From another thread it goes by PostPumpMotion.
    int SetPumpMotion(int index, int motion, int word, int value);
    // Closes every open control window.
    void CloseControlWindows();
    // The pump link is gone: what it reported is no longer the pumps'
    // state, and statuses still on their way to the GUI thread are dropped.
    void LinkClosed();

    // A timed run of pump `pump` has ended: its stop goes out in the way of
    // the pump kind, or, when it cannot, as soon as the link is made again;
    // its timer stays armed until the stop went out or was handed to the
    // staff.
    void EndRun(int pump);
    // The pump link has been made: the stops that fell due meanwhile go out.
    void LinkMade();
    // Whether the program still has a stop to give pump `pump`: its stop
    // timer runs, or its run has ended and the stop has not gone out.
    bool StopArmed(int pump) const;
    // For the closing question: a line for each pump with a stop armed,
    // saying that the program will not stop its run, and for each pump
    // reversing untimed; empty when none is.
    std::string ArmedStopsText() const;
    // Whether the program started pump `pump` (a start or a reverse no stop
    // has ended) or still owes it a timed stop.
    bool PumpBusy(int pump) const;
    // For a question before the link ends or the pump kind changes: a line
    // per busy pump with its run, leaving out those whose run began on pump
    // kind `except` (-1: none left out); empty when none is.
    std::string BusyPumpsText(int except = -1) const;
    // What the program last told pump `pump` (1 to 3).
    const PumpRun& SentRecord(int pump) const { return runs_[pump - 1]; }
    // Start-up: the runs a former run of the program left in the data root
    // are shown, told to the staff (a box and red lines), and their timed
    // stops armed again; a stop already past goes out when the link is made.
    void RestoreRuns();
    // The link ended by itself (the bus or the line is gone): the driver
    // goes, as Ctrl+G would end it, and the staff are told in a red line.
    // Set by the main window, which owns the link command's menu item.
    std::function<void(int link)> onLinkLost;

private:
    struct Motion {
        int motion, word, value;
    };
    struct Mailbox {
        QPointer<QWidget> window;
        MainWindowPumps* owner = nullptr;  // GUI thread only
        std::mutex mutex;  // the fields below
        bool posted = false;
        std::array<std::optional<Motion>, kPumpPanelCount> latest;
    };

    QWidget* window_;
    QWidget* clientArea_;
    WidgetPanelHost& host_;
    Panels& panels_;
    std::function<bool()> expertMode_;
    std::map<int, platform::WindowTimer*> timers_;
    std::shared_ptr<Mailbox> mailbox_;
    // The runs whose time has ended while their stop could not go out.
    std::array<bool, kPumpPanelCount> stopDue_{};
    // A due stop that could not go out has been told to the staff.
    std::array<bool, kPumpPanelCount> dueTold_{};
    PumpRuns runs_{};
    bool runsFileTold_ = false;
    bool SendDueStop(int pump);
    // The staff's stop of pump `pump`'s run: it falls due at once and goes
    // out as the run's timed stop would (SendDueStop); where the run's link
    // is not open, the staff are told that the pump runs on until the link
    // is made, and the stop is owed (kept in the file): -1.
    int StopRun(int pump);
    // Whether a stop for a run started on `kind` can go out now.
    bool StopCanGoOut(int kind) const;
    // What was sent to pump `pump`: shown on its panel and control window,
    // and kept in the data root.
    void Record(int pump, const PumpRun& run);
    // Keeps pump `pump`'s start of `seconds` from now, before it goes out or
    // is handed to the staff; returns the run kept before it.
    PumpRun KeepStartBeforeItGoesOut(int pump, int seconds);
    void RefreshControlWindows();
    // A status from the link for panel `index`: shown, and watched for the
    // silence after it.
    void StatusArrived(int index, int motion, int word, int value);
    // Panel `index` shows its state as not known: "неизвестно", no value.
    void StatusUnknown(int index);
};

// A stop timer's tick: the run of the timer's pump ends (EndRun).
void PumpStopTimerProc(MainWindowPumps& pumps, int timerId);
