// The pump-link command (32784) and the main window's pump operations, which
// the window's pump side carries out.
#include "platform/message_box.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/pumps/main_window_pumps.h"

namespace {

constexpr const char* kEndLinkQuestion =
    "С разрывом связи программа не сможет остановить эти насосы: стоп по времени будет отправлен, "
    "только когда связь будет установлена снова.\nРазорвать связь с инфузоматами?";

}  // namespace

int CKavrelDlg::StopPump(int pump) { return pumps_->Stop(pump); }

int CKavrelDlg::RunPump(int pump, int step, int seconds) { return pumps_->Run(pump, step, seconds); }

int CKavrelDlg::ReversePump(int pump) { return pumps_->Reverse(pump); }

int CKavrelDlg::SetPumpMotion(int index, int motion, int word, int value) {
    return pumps_->SetPumpMotion(index, motion, word, value);
}

void CKavrelDlg::EndPumpLink() {
    // The driver closes what it opened, whatever the pump kind is now.
    delete InfusomatLink;
    InfusomatLink = nullptr;
    SetMenuItemText(ID_PUMP_LINK, "Установить связь (^G)");
    pumps_->LinkClosed();
}

void CKavrelDlg::OnPumpLinkLost(int link) {
    // Only the link that went: a CAN link by its handle, the serial one by
    // its closed port.
    if (!InfusomatLink || !InfusomatLink->connected) return;
    const bool gone = link != 0 ? InfusomatLink->openedKind == kPumpKindCan && InfusomatLink->canHandle == link
                                : InfusomatLink->openedKind == kPumpKindSerial && !InfusomatLink->port.IsOpen();
    if (gone) EndPumpLink();
}

void CKavrelDlg::OnPumpLinkCommand() {
    if (InfusomatLink && InfusomatLink->connected) {
        // Pumps the program started, or owes a timed stop, lose their stop
        // with the link: the staff decide, "Нет" being the default.
        const std::string busy = pumps_->BusyPumpsText();
        const TInfusomat* asked = InfusomatLink;
        if (!busy.empty() &&
            platform::ShowMessageBox(busy + kEndLinkQuestion, AppName, platform::MB_YESNO | platform::MB_DEFBUTTON2) !=
                platform::IDYES)
            return;
        // A link that went by itself while the staff read the question is
        // not made again by their "Да".
        if (InfusomatLink != asked) return;
    }
    OnPumpLink();
}

void CKavrelDlg::OnPumpLink() {
    if (InfusomatLink) {
        EndPumpLink();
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
