// The pump operations of the panels and the control windows, the stop
// timers, the pump panels' status, and the main window's timers that the
// pump driver sets.
#include "workstation/pumps/main_window_pumps.h"

#include <QWidget>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/window_timer.h"
#include "workstation/globals.h"
#include "workstation/host/protocol_host.h"
#include "workstation/panels/widget_panel_host.h"
#include "workstation/pumps/infus_manage_dlg.h"

namespace {

// A reverse without a link says so in these words.
constexpr const char* kReverseNotConnectedText =
    "Инфоузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.";
constexpr int kReverseStep = -20;
constexpr int64_t kMsPerSecond = 1000;

void ShowBox(const char* text) { platform::ShowMessageBox(text, AppName, platform::MB_OK); }

}  // namespace

MainWindowPumps::MainWindowPumps(QWidget* window, QWidget* clientArea, WidgetPanelHost& host, Panels& panels,
                                 std::function<bool()> expertMode)
    : window_(window),
      clientArea_(clientArea),
      host_(host),
      panels_(panels),
      expertMode_(std::move(expertMode)),
      mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->window = window;
    mailbox_->owner = this;
    for (int i = 0; i < kPumpPanelCount; ++i) {
        panels_[i].owner = this;
        panels_[i].number = i + 1;
    }
}

MainWindowPumps::~MainWindowPumps() { mailbox_->owner = nullptr; }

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
        if (!mailbox->window || !mailbox->owner) return;
        for (int i = 0; i < kPumpPanelCount; ++i)
            if (latest[i]) mailbox->owner->SetPumpMotion(i, latest[i]->motion, latest[i]->word, latest[i]->value);
    });
}

void MainWindowPumps::Repaint() { host_.Repaint(); }

void MainWindowPumps::CaptureMouse() { host_.CaptureMouse(); }

void MainWindowPumps::ReleaseMouse() { host_.ReleaseMouse(); }

bool MainWindowPumps::ExpertMode() const { return expertMode_(); }

void MainWindowPumps::ShowPumpInstruction(const char* text, const char* header) { ShowDoctorCall(0, text, header); }

int MainWindowPumps::StopPump(int pump) {
    ReleaseMouse();
    return Stop(pump);
}

void MainWindowPumps::OpenControlWindow(InfusDrawData& panel) {
    auto* control = new QCD_InfusManage(panel.number, this, window_);
    control->OnInitDialog();
    panel.controlWindow = control;
    control->show();
    // Its top-left corner 3 pixels right of and below the panel's.
    const QPoint corner(panel.rect.left + 3, panel.rect.top + 3);
    control->move(clientArea_->mapToGlobal(corner));
}

void MainWindowPumps::CloseControlWindow(InfusDrawData& panel) {
    QCD_InfusManage* control = panel.controlWindow;
    panel.controlWindow = nullptr;
    if (control) control->EndWindow();
}

void PumpStopTimerProc(MainWindowPumps& pumps, int timerId) {
    if (!InfusomatLink) return;
    for (int i = 0; i < kPumpPanelCount; ++i) {
        if (kPumpStopTimerIds[i] != timerId) continue;
        pumps.KillTimer(static_cast<uintptr_t>(timerId));
        InfusomatLink->SetSpeedStep(i + 1, 0);
    }
}

int MainWindowPumps::Stop(int pump) { return StopInfusomat(pump); }

int MainWindowPumps::Run(int pump, int step, int seconds) {
    if (!PumpLinkExists()) {
        ShowBox(kPumpsNotConnectedText);
        return -1;
    }
    // In manual mode there is a link without a driver object.
    if (InfusomatLink) InfusomatLink->SetSpeedStep(pump, step);
    if (PumpKind > 0 && pump >= 1 && pump <= kPumpPanelCount) {
        const int id = kPumpStopTimerIds[pump - 1];
        SetLongTimer(id, int64_t{seconds} * kMsPerSecond, [this, id] { PumpStopTimerProc(*this, id); });
    }
    return 0;
}

int MainWindowPumps::Reverse(int pump) {
    if (!PumpLinkExists()) {
        ShowBox(kReverseNotConnectedText);
        return -1;
    }
    if (InfusomatLink) InfusomatLink->SetSpeedStep(pump, kReverseStep);
    return 0;
}

int MainWindowPumps::SetPumpMotion(int index, int motion, int word, int value) {
    if (index < 0 || index >= kPumpPanelCount) return 0;
    if (!platform::IsGuiThread()) {
        // The adapter library's thread: the panels and control windows are
        // the GUI thread's, so the status goes there by a queued call.
        PostPumpMotion(index, motion, word, value);
        return 0;
    }
    InfusDrawData& panel = panels_[index];
    panel.statusText = motion == 0 ? "неподвижен" : motion > 0 ? "вводит" : "обратный ход";
    Repaint();
    panel.statusValue = value;
    // Every open control window rewrites its status line (message 101).
    for (InfusDrawData& each : panels_)
        if (each.controlWindow) each.controlWindow->OnStatusChanged();
    return 0;
}

void MainWindowPumps::CloseControlWindows() {
    // The control windows go first: they show the panels' records.
    for (InfusDrawData& panel : panels_) {
        delete panel.controlWindow;
        panel.controlWindow = nullptr;
    }
}
