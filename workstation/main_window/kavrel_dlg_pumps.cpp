// The pump-link command (32784), the pump panels' status, and the main
// window's timers that the pump driver sets.
#include "workstation/main_window/kavrel_dlg_pumps.h"

#include <QTimer>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "workstation/globals.h"
#include "workstation/main_window/kavrel_dlg.h"

MainWindowPumps::MainWindowPumps(CKavrelDlg* window)
    : window_(window), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->window = window;
}

uintptr_t MainWindowPumps::SetTimer(int id, int ms, void (*proc)()) {
    QTimer*& timer = timers_[id];
    if (!timer) timer = new QTimer(window_);
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, window_, [proc] { proc(); });
    timer->start(ms);
    return static_cast<uintptr_t>(id);
}

void MainWindowPumps::KillTimer(uintptr_t id) {
    auto found = timers_.find(static_cast<int>(id));
    if (found != timers_.end()) found->second->stop();
}

bool MainWindowPumps::TimerActive(int id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int MainWindowPumps::TimerInterval(int id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second->interval();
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

int CKavrelDlg::SetPumpMotion(int index, int motion, int /*word*/, int value) {
    if (index < 0 || index >= kPumpPanelCount) return 0;
    InfusDrawData& panel = InfusData[index];
    panel.statusText = motion == 0 ? "неподвижен" : motion > 0 ? "вводит" : "обратный ход";
    client_area_->update();
    panel.statusValue = value;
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
    if (InfusomatLink) {
        // The window's timers go with the window: closing kills none.
        InfusomatLink->pollTimer = 0;
        delete InfusomatLink;
        InfusomatLink = nullptr;
    }
    if (CurrentPumpWindow() == pumps_.get()) SetPumpWindow(nullptr);
}
