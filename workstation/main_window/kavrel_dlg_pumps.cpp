// The pump-link command (32784), the pump operations of the panels and the
// control windows, the stop timers, the pump panels' status, and the main
// window's timers that the pump driver sets.
#include "workstation/main_window/kavrel_dlg_pumps.h"

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/window_timer.h"
#include "workstation/globals.h"
#include "workstation/main_window/infus_manage_dlg.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"

namespace {

// A reverse without a link says so in these words.
constexpr const char* kReverseNotConnectedText =
    "Инфоузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.";
constexpr int kReverseStep = -20;
constexpr int64_t kMsPerSecond = 1000;

void ShowBox(const char* text) { platform::ShowMessageBox(text, AppName, platform::MB_OK); }

}  // namespace

MainWindowPumps::MainWindowPumps(CKavrelDlg* window)
    : window_(window), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->window = window;
}

uintptr_t MainWindowPumps::SetTimer(int id, int ms, void (*proc)()) {
    return SetLongTimer(id, ms, [proc] { proc(); });
}

uintptr_t MainWindowPumps::SetLongTimer(int id, int64_t ms, std::function<void()> tick) {
    platform::WindowTimer*& timer = timers_[id];
    if (!timer) timer = new platform::WindowTimer(window_, {});
    timer->SetTick(std::move(tick));
    timer->Start(ms);
    return static_cast<uintptr_t>(id);
}

void MainWindowPumps::KillTimer(uintptr_t id) {
    auto found = timers_.find(static_cast<int>(id));
    if (found != timers_.end()) found->second->Stop();
}

bool MainWindowPumps::TimerActive(int id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->IsActive();
}

int64_t MainWindowPumps::TimerInterval(int id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second->Interval();
}

int MainWindowPumps::TimerPieceMs(int id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second->PieceMs();
}

void MainWindowPumps::PostPumpMotion(int panel, int motion, int word, int value) {
    if (panel < 0 || panel >= kPumpPanelCount) return;
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->latest[panel] = Motion{motion, word, value};
        if (mailbox_->posted) return;
        mailbox_->posted = true;
    }
    platform::PostToGuiThread([mailbox = mailbox_] {
        std::array<std::optional<Motion>, kPumpPanelCount> latest;
        {
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            latest.swap(mailbox->latest);
            mailbox->posted = false;
        }
        if (!mailbox->window) return;
        for (int i = 0; i < kPumpPanelCount; ++i)
            if (latest[i]) mailbox->window->SetPumpMotion(i, latest[i]->motion, latest[i]->word, latest[i]->value);
    });
}

void MainWindowPumps::Repaint() { window_->Panels().Host().Repaint(); }

void MainWindowPumps::CaptureMouse() { window_->Panels().Host().CaptureMouse(); }

void MainWindowPumps::ReleaseMouse() { window_->Panels().Host().ReleaseMouse(); }

bool MainWindowPumps::ExpertMode() const { return window_->ExpertMode() != 0; }

int MainWindowPumps::StopPump(int pump) {
    ReleaseMouse();
    return window_->StopPump(pump);
}

void MainWindowPumps::OpenControlWindow(InfusDrawData& panel) {
    auto* control = new QCD_InfusManage(panel.number, window_, window_);
    control->OnInitDialog();
    panel.controlWindow = control;
    control->show();
    // Its top-left corner 3 pixels right of and below the panel's.
    const QPoint corner(panel.rect.left + 3, panel.rect.top + 3);
    control->move(window_->ClientArea()->mapToGlobal(corner));
}

void MainWindowPumps::CloseControlWindow(InfusDrawData& panel) {
    QCD_InfusManage* control = panel.controlWindow;
    panel.controlWindow = nullptr;
    if (control) control->EndWindow();
}

void PumpStopTimerProc(CKavrelDlg& window, int timerId) {
    if (!InfusomatLink) return;
    for (int i = 0; i < kPumpPanelCount; ++i) {
        if (kPumpStopTimerIds[i] != timerId) continue;
        window.Pumps().KillTimer(static_cast<uintptr_t>(timerId));
        InfusomatLink->SetSpeedStep(i + 1, 0);
    }
}

int CKavrelDlg::StopPump(int pump) { return StopInfusomat(pump); }

int CKavrelDlg::RunPump(int pump, int step, int seconds) {
    if (!PumpLinkExists()) {
        ShowBox(kPumpsNotConnectedText);
        return -1;
    }
    // In manual mode there is a link without a driver object.
    if (InfusomatLink) InfusomatLink->SetSpeedStep(pump, step);
    if (PumpKind > 0 && pump >= 1 && pump <= kPumpPanelCount) {
        const int id = kPumpStopTimerIds[pump - 1];
        pumps_->SetLongTimer(id, int64_t{seconds} * kMsPerSecond, [this, id] { PumpStopTimerProc(*this, id); });
    }
    return 0;
}

int CKavrelDlg::ReversePump(int pump) {
    if (!PumpLinkExists()) {
        ShowBox(kReverseNotConnectedText);
        return -1;
    }
    if (InfusomatLink) InfusomatLink->SetSpeedStep(pump, kReverseStep);
    return 0;
}

int CKavrelDlg::SetPumpMotion(int index, int motion, int word, int value) {
    if (index < 0 || index >= kPumpPanelCount) return 0;
    if (!platform::IsGuiThread()) {
        // The adapter library's thread: the panels and control windows are
        // the GUI thread's, so the status goes there by a queued call.
        pumps_->PostPumpMotion(index, motion, word, value);
        return 0;
    }
    InfusDrawData& panel = InfusData[index];
    panel.statusText = motion == 0 ? "неподвижен" : motion > 0 ? "вводит" : "обратный ход";
    pumps_->Repaint();
    panel.statusValue = value;
    // Every open control window rewrites its status line (message 101).
    for (InfusDrawData& each : InfusData)
        if (each.controlWindow) each.controlWindow->OnStatusChanged();
    return 0;
}

void CKavrelDlg::OnPumpLink() {
    if (InfusomatLink) {
        // The driver closes what it opened, whatever the pump kind is now.
        delete InfusomatLink;
        InfusomatLink = nullptr;
        SetMenuItemText(ID_PUMP_LINK, "Установить связь (^G)");
        return;
    }
    InfusomatLink = new TInfusomat(OnInfusomatStatus);
    if (PumpKind > 0) {
        std::string error;  // not shown: the box below says it for every kind
        if (InfusomatLink->Open(error)) {
            InfusomatLink->SendInit(1);
        } else {
            platform::ShowMessageBox("Не удается установить соединение с инфузоматом", AppName, platform::MB_OK);
            delete InfusomatLink;
            InfusomatLink = nullptr;
            SetMenuItemText(ID_PUMP_LINK, "Установить связь (^G)");
            return;
        }
    }
    SetMenuItemText(ID_PUMP_LINK, "Отключить соединение (^G)");
}

void CKavrelDlg::ClosePumpLink() {
    // The control windows go first: they show the panels' records.
    for (InfusDrawData& panel : InfusData) {
        delete panel.controlWindow;
        panel.controlWindow = nullptr;
    }
    if (InfusomatLink) {
        // The window's timers go with the window: closing kills none.
        InfusomatLink->pollTimer = 0;
        delete InfusomatLink;
        InfusomatLink = nullptr;
    }
    if (CurrentPumpWindow() == pumps_.get()) SetPumpWindow(nullptr);
}
