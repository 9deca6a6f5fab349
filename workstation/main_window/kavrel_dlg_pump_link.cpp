// The pump-link command (32784) and the main window's pump operations, which
// the window's pump side carries out.
#include "platform/message_box.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/pumps/main_window_pumps.h"

int CKavrelDlg::StopPump(int pump) { return pumps_->Stop(pump); }

int CKavrelDlg::RunPump(int pump, int step, int seconds) { return pumps_->Run(pump, step, seconds); }

int CKavrelDlg::ReversePump(int pump) { return pumps_->Reverse(pump); }

int CKavrelDlg::SetPumpMotion(int index, int motion, int word, int value) {
    return pumps_->SetPumpMotion(index, motion, word, value);
}

void CKavrelDlg::OnPumpLink() {
    if (InfusomatLink) {
        // The driver closes what it opened, whatever the pump kind is now.
        delete InfusomatLink;
        InfusomatLink = nullptr;
        SetMenuItemText(ID_PUMP_LINK, "Установить связь (^G)");
        pumps_->LinkClosed();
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
    // The stops of runs that ended while there was no link.
    pumps_->LinkMade();
}

void CKavrelDlg::ClosePumpLink() {
    pumps_->CloseControlWindows();
    if (InfusomatLink) {
        // The window's timers go with the window: closing kills none.
        InfusomatLink->pollTimer = 0;
        delete InfusomatLink;
        InfusomatLink = nullptr;
    }
    if (CurrentPumpWindow() == pumps_.get()) SetPumpWindow(nullptr);
}
