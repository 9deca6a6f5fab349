// The main window's menu 130, its Ctrl accelerators and the command handlers
// of expert mode, the display toggles, the settings dialogs and the links.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_text.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/globals.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/links/monitor_link.h"
#include "workstation/main_window/patient_info_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/links/serial_routines.h"
#include "workstation/shown/show_strings.h"
#include "workstation/links/infusomat.h"
#include "workstation/pumps/main_window_pumps.h"

namespace {

// The Ctrl key of each accelerated menu command.
struct Accelerator {
    int command;
    Qt::Key key;
};
constexpr Accelerator kAccelerators[] = {
    {ID_EXPERT_MODE, Qt::Key_E},     {ID_SHOW_SPO2_CURVE, Qt::Key_S},
    {ID_SHOW_ECG_LEAD_1, Qt::Key_1}, {ID_SHOW_ECG_LEAD_1 + 1, Qt::Key_2},
    {ID_SHOW_ECG_LEAD_1 + 2, Qt::Key_3}, {ID_SHOW_ECG_LEAD_1 + 3, Qt::Key_4},
    {ID_SHOW_ECG_LEAD_1 + 4, Qt::Key_5}, {ID_SHOW_ECG_LEAD_1 + 5, Qt::Key_6},
    {ID_SHOW_ECG_LEAD_1 + 6, Qt::Key_7}, {ID_SHOW_ECG_LEAD_1 + 7, Qt::Key_8},
    {ID_MONITOR_REFRESH, Qt::Key_R}, {ID_MONITOR_LINK, Qt::Key_F},
    {ID_PUMPS_REFRESH, Qt::Key_T},   {ID_PUMP_LINK, Qt::Key_G},
};

const char* const kEcgLeadTexts[kEcgLeadsInUse] = {
    "Отведение ЭКГ №1 (^1)", "Отведение ЭКГ №2 (^2)", "Отведение ЭКГ №3 (^3)",
    "Отведение ЭКГ №4 (^4)", "Отведение ЭКГ №5 (^5)", "Отведение ЭКГ №6 (^6)",
    "Отведение ЭКГ №7 (^7)", "Отведение ЭКГ №8(^8)",
};
// How long a disconnect waits for the monitor link's thread to end.
constexpr int kMonitorStopWaitMs = 10000;
const char* const kMonitorLinkNotStarted =
    "Не удается установить связь с монитором: прежнее соединение еще не завершилось";
const char* const kMonitorLinkNotEnded =
    "\x01" "Связь с монитором разорвана, но соединение не завершилось за 10 с: новая связь станет возможной, "
    "когда оно завершится";

const char* const kTrendTexts[kTrendCount] = {
    "Тренд ЧСС", "Тренд ЧДД", "Тренд SpO2", "Тренд температуры", "Тренд давления",
};

// F10, or Alt pressed and released alone, opens the window's menu bar (its
// first menu), as every window with a menu bar does on the system the
// staff know; Left and Right then go from menu to menu.
class MenuBarKeys : public QObject {
public:
    MenuBarKeys(QWidget* window, QMenuBar* bar) : QObject(bar), window_(window), bar_(bar) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only widgets take keys. Looked at first: the events that other
        // threads post to a plain object (statuses handed to the GUI thread)
        // are then never read here, where the sanitizer cannot see Qt's
        // hand-over of them.
        if (!watched->isWidgetType()) return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // Once per key, where it is first delivered: the window's focus
        // widget, else the window.
        if (static_cast<QWidget*>(watched)->window() != window_) return false;
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
        if (watched != first) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) {
            alt_alone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat() &&
                         (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
                Open();
                return true;
            }
            return false;
        }
        if (key->key() == Qt::Key_Alt && alt_alone_ && !key->isAutoRepeat()) {
            alt_alone_ = false;
            Open();
            return true;
        }
        return false;
    }

private:
    void Open() {
        if (!window_->isActiveWindow() || bar_->actions().isEmpty()) return;
        bar_->setActiveAction(bar_->actions().first());
    }

    QWidget* window_;
    QMenuBar* bar_;
    bool alt_alone_ = false;
};

}  // namespace

QAction* CKavrelDlg::AddMenuItem(QMenu* menu, int command, const char* text, bool checkable) {
    QAction* item = menu->addAction(platform::ToQString(text));
    item->setObjectName(QString::number(command));
    item->setCheckable(checkable);
    connect(item, &QAction::triggered, this, [this, command] { OnCommand(command); });
    menu_items_[command] = item;
    return item;
}

void CKavrelDlg::BuildMenu() {
    QMenu* protocols = menu_bar_->addMenu(platform::ToQString("Алгоритмы"));
    AddMenuItem(protocols, ID_START_PROTOCOL, "Алг0");
    protocols->addSeparator();
    AddMenuItem(protocols, ID_STOP_PROTOCOL, "Остановить работу алгоритма");

    QMenu* settings = menu_bar_->addMenu(platform::ToQString("Установки"));
    AddMenuItem(settings, ID_EXPERT_MODE, "Экспертный режим (^E)", true);
    AddMenuItem(settings, ID_PARAMETERS, "Параметры");
    AddMenuItem(settings, ID_PATIENT_INFO, "Задать общую информацию по пациенту");

    QMenu* show = menu_bar_->addMenu(platform::ToQString("Показывать"));
    AddMenuItem(show, ID_SHOW_SPO2_CURVE, "Кривая SpO2 (^S)", true);
    for (int lead = 0; lead < kEcgLeadsInUse; ++lead)
        AddMenuItem(show, ID_SHOW_ECG_LEAD_1 + lead, kEcgLeadTexts[lead], true);
    for (int trend = 0; trend < kTrendCount; ++trend)
        AddMenuItem(show, ID_SHOW_TREND_HEART_RATE + trend, kTrendTexts[trend], true);

    QMenu* monitor = menu_bar_->addMenu(platform::ToQString("Прикр.монитор"));
    AddMenuItem(monitor, ID_MONITOR_LINK, "Установить связь (^F)");
    AddMenuItem(monitor, ID_MONITOR_REFRESH, "Обновить (^R)");
    AddMenuItem(monitor, ID_START_PRESSURE, "Измерить давление");
    AddMenuItem(monitor, ID_STOP_PRESSURE, "Остановить измерение давления");

    QMenu* pumps = menu_bar_->addMenu(platform::ToQString("Инфуз.насосы"));
    AddMenuItem(pumps, ID_PUMPS_REFRESH, "Обновить (^T)");
    AddMenuItem(pumps, ID_PUMP_LINK, "Установить связь (^G)");

    new MenuBarKeys(this, menu_bar_);

    // A menu closed with Escape leaves the bar holding the keyboard, so
    // that the next Escape only leaves the bar and the one after closes
    // nothing either (without a window manager nothing else takes it back).
    // Once no menu is open any more, the keyboard goes back to the window
    // itself, and Escape closes it again.
    for (QMenu* menu : {protocols, settings, show, monitor, pumps})
        connect(menu, &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                for (QMenu* open : menu_bar_->findChildren<QMenu*>())
                    if (open->isVisible()) return;
                if (QApplication::focusWidget() == menu_bar_) setFocus(Qt::OtherFocusReason);
            });
        });
}

void CKavrelDlg::BuildAccelerators() {
    for (const Accelerator& accelerator : kAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | accelerator.key), this);
        const int command = accelerator.command + kAcceleratorOffset;
        shortcut->setObjectName(QString::number(command));
        connect(shortcut, &QShortcut::activated, this, [this, command] { OnCommand(command); });
    }
}

void CKavrelDlg::AddCommand(int command, bool accelerated, std::function<void()> handler) {
    commands_.push_back({command, accelerated ? command + kAcceleratorOffset : 0, std::move(handler)});
}

void CKavrelDlg::BuildCommandTable() {
    AddCommand(ID_START_PROTOCOL, false, [this] { StartProtocol(); });
    AddCommand(ID_STOP_PROTOCOL, false, [this] { StopProtocol(); });
    AddCommand(ID_EXPERT_MODE, true, [this] { OnToggleExpertMode(); });
    AddCommand(ID_PARAMETERS, false, [this] { OnParameters(); });
    AddCommand(ID_PATIENT_INFO, false, [this] { OnPatientInfo(); });
    AddCommand(ID_SHOW_SPO2_CURVE, true, [this] { OnToggleSpO2Curve(); });
    for (int lead = 1; lead <= kEcgLeadsInUse; ++lead)
        AddCommand(ID_SHOW_ECG_LEAD_1 + lead - 1, true, [this, lead] { OnToggleEcgLead(lead); });
    for (int trend = 0; trend < kTrendCount; ++trend)
        AddCommand(ID_SHOW_TREND_HEART_RATE + trend, false, [this, trend] { OnToggleTrend(trend); });
    AddCommand(ID_MONITOR_LINK, true, [this] { OnMonitorLink(); });
    AddCommand(ID_MONITOR_REFRESH, true, [] {});
    AddCommand(ID_START_PRESSURE, false, [this] { OnStartPressure(); });
    AddCommand(ID_STOP_PRESSURE, false, [this] { OnStopPressure(); });
    AddCommand(ID_PUMPS_REFRESH, true, [] {});
    AddCommand(ID_PUMP_LINK, true, [this] { OnPumpLinkCommand(); });
}

bool CKavrelDlg::OnCommand(int command) {
    for (const CommandEntry& entry : commands_) {
        if (entry.command == command || (entry.accelerator != 0 && entry.accelerator == command)) {
            entry.handler();
            return true;
        }
    }
    return false;
}

QAction* CKavrelDlg::MenuItem(int command) const {
    auto found = menu_items_.find(command);
    return found == menu_items_.end() ? nullptr : found->second;
}

void CKavrelDlg::SetMenuItemText(int command, const char* text) {
    MenuItem(command)->setText(platform::ToQString(text));
}

void CKavrelDlg::Toggle(int& flag) {
    flag = flag ? 0 : 1;
    UpdateMenuChecks();
}

void CKavrelDlg::UpdateMenuChecks() {
    MenuItem(ID_EXPERT_MODE)->setChecked(expert_mode_ != 0);
    MenuItem(ID_SHOW_SPO2_CURVE)->setChecked(spo2_curve_visible != 0);
    for (int lead = 0; lead < kEcgLeadsInUse; ++lead)
        MenuItem(ID_SHOW_ECG_LEAD_1 + lead)->setChecked(ecg_visible[lead] != 0);
    for (int trend = 0; trend < kTrendCount; ++trend)
        MenuItem(ID_SHOW_TREND_HEART_RATE + trend)->setChecked(trend_visible[trend] != 0);
    client_area_->update();
}

void CKavrelDlg::OnToggleExpertMode() { Toggle(expert_mode_); }
void CKavrelDlg::OnToggleSpO2Curve() { Toggle(spo2_curve_visible); }
void CKavrelDlg::OnToggleEcgLead(int lead) { Toggle(ecg_visible[lead - 1]); }
void CKavrelDlg::OnToggleTrend(int trend) { Toggle(trend_visible[trend]); }

void CKavrelDlg::OnParameters() {
    QCDGlobalParameters parameters(this);
    parameters.onCurveScaleChanged = [this](DataTypeDisplay& record) {
        panels_->TakeScaleFrom(record);
        client_area_->update();
    };
    parameters.pumpKindChangeRefusal = [this](int kind) -> std::string {
        // A timed stop goes out on the link its run began on: the kind stays
        // while that link is open or a run of another kind goes on. It may go
        // back to the kind of the runs (a restart under another kind), so that
        // their stops can go out.
        std::string why;
        if (InfusomatLink && InfusomatLink->connected) why += "Установлена связь с инфузоматами: сначала разорвите ее (^G).\n";
        why += pumps_->BusyPumpsText(kind);
        if (why.empty()) return why;
        return "Вид инфузоматов не изменен.\n" + why;
    };
    platform::ExecWindowModal(parameters);
    client_area_->update();
}

void CKavrelDlg::OnPatientInfo() {
    QCD_CommonPatientInfoSet patient(PatientInfoLines, kPatientLineCount, this);
    if (platform::ExecWindowModal(patient) == QDialog::Accepted) SaveParams();
    client_area_->update();
}

void CKavrelDlg::OnMonitorLink() {
    if (MonitorLinkOn == 1) MonitorDisconnect();
    else MonitorConnect();
}

void CKavrelDlg::MonitorConnect() {
    panels_->Sinks().LinkStarted();
    if (!StartMonitorLink(&Sinks())) {
        panels_->Sinks().LinkStopped();
        platform::ShowMessageBox(kMonitorLinkNotStarted, AppName, platform::MB_OK);
        return;
    }
    MonitorLinkOn = 1;
    SetMenuItemText(ID_MONITOR_LINK, "Разорвать соединение");
    MenuItem(ID_START_PRESSURE)->setEnabled(true);
    MenuItem(ID_STOP_PRESSURE)->setEnabled(true);
}

void CKavrelDlg::MonitorDisconnect() {
    MonitorLinkOn = 0;
    panels_->Sinks().LinkStopped();
    // A thread that does not end within the wait keeps its stop request; the
    // link is counted as disconnected, the staff are told, and the next
    // connect waits for that thread or tells them that it cannot start.
    if (!StopMonitorLink(kMonitorStopWaitMs)) AddShowStr(kMonitorLinkNotEnded);
    SetMenuItemText(ID_MONITOR_LINK, "Установить связь (^F)");
    MenuItem(ID_START_PRESSURE)->setEnabled(false);
    MenuItem(ID_STOP_PRESSURE)->setEnabled(false);
}

// Also called by the monitor link thread for the command link's commands.
// The sinks follow the measurement until it gives a pressure.
void CKavrelDlg::OnStartPressure() {
    panels_->Sinks().CuffStartAsked(SendStartPressure(&MonitorPort) == 0);
    platform::InvalidateFromAnyThread(client_area_);
}

void CKavrelDlg::OnStopPressure() {
    SendStopPressure(&MonitorPort);
    panels_->Sinks().CuffStopAsked();
    platform::InvalidateFromAnyThread(client_area_);
}
