// The main window's side of the pump driver: its timers and the road by
// which a pump status from the adapter library's thread reaches the window.
#pragma once
#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "workstation/links/infusomat.h"
#include "workstation/main_window/main_layout.h"

class CKavrelDlg;
class QTimer;

class MainWindowPumps : public PumpWindow {
public:
    explicit MainWindowPumps(CKavrelDlg* window);

    uintptr_t SetTimer(int id, int ms, void (*proc)()) override;
    void KillTimer(uintptr_t timer) override;
    // Keeps the latest status of each panel and queues one call to the GUI
    // thread, which hands what is there to CKavrelDlg::SetPumpMotion. A flood
    // of statuses therefore costs the GUI thread one call per turn of its
    // event loop, and the caller never waits for it.
    void PostPumpMotion(int panel, int motion, int word, int value) override;

    // Whether timer `id` runs, and its interval.
    bool TimerActive(int id) const;
    int TimerInterval(int id) const;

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
    std::map<int, QTimer*> timers_;
    std::shared_ptr<Mailbox> mailbox_;
};
