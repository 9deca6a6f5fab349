// The main window's protocol commands: start (32808) and stop (32809) of the
// linked protocol library, and the blink timer of needed but missing values.
#include <QAction>
#include <QMenu>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>

#include "platform/qt/qt_text.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/host/protocol_host.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/shown/show_strings.h"

namespace {
constexpr int kBlinkTimerId = 102;
constexpr int kBlinkPeriodMs = 100;
constexpr int kStoppedRunCheckMs = 200;
}  // namespace

void CKavrelDlg::InitProtocolHost() {
    ReadAlgorithmName(LinkedProtocolLibrary());
    SetMenuItemText(ID_START_PROTOCOL, AlgorithmSlots[0].name.c_str());
    InstallProtocolServiceDialogs(client_area_);
    // The menu shows a stopped run's end as soon as it opens.
    for (QObject* menu : MenuItem(ID_START_PROTOCOL)->associatedObjects())
        if (auto* protocols = qobject_cast<QMenu*>(menu))
            connect(protocols, &QMenu::aboutToShow, this, [this] { WatchStoppedRun(); });
    // The number entry and the choice stand beside the information region
    // as the last paint laid it out, and the protocol's dialogs leave the
    // newest shown lines (the list's top) and the pump panels uncovered
    // while the screen has room; they are placed on the GUI thread.
    QPointer<CKavrelDlg> window(this);
    SetServiceDialogAnchor([window](QRect& info, QRect& list, std::vector<QRect>& keepClear) {
        if (!window || window->Regions().infoRegion.Width() <= 0) return false;
        auto to_screen = [&](const platform::Rect& r) {
            const QPoint origin = window->ClientArea()->mapToGlobal(QPoint(r.left, r.top));
            return QRect(origin, QSize(r.Width(), r.Height()));
        };
        info = to_screen(window->Regions().infoRegion);
        list = to_screen(window->InfoRegion().shownList);
        constexpr int kNewestLinesKept = 5;
        const int line = QFontMetrics(window->ClientArea()->font()).height() + 2;
        keepClear = {QRect(list.topLeft(), QSize(list.width(), std::min(list.height(), kNewestLinesKept * line)))};
        for (const platform::Rect& pump : window->Regions().pumpPanels)
            if (pump.Width() > 0) keepClear.push_back(to_screen(pump));
        return true;
    });
}

void CKavrelDlg::StartProtocol() {
    if (ConfirmAndStartProtocol(LinkedProtocolLibrary(), [this] { Sinks().SetCuffMeasurement(false); }) !=
        ProtocolStart::Started)
        return;
    MenuItem(ID_START_PROTOCOL)->setEnabled(false);
    MenuItem(ID_STOP_PROTOCOL)->setEnabled(true);
    if (!blink_timer_) {
        blink_timer_ = new QTimer(this);
        connect(blink_timer_, &QTimer::timeout, this, [this] { BlinkTimerProc(); });
    }
    blink_timer_->start(kBlinkPeriodMs);
    blink_timer_id_ = kBlinkTimerId;
}

void CKavrelDlg::StopProtocol() {
    if (blink_timer_) blink_timer_->stop();
    blink_timer_id_ = 0;
    StopProtocolRun();
    MenuItem(ID_STOP_PROTOCOL)->setEnabled(false);
    // The start item returns once every block of the run has ended.
    MenuItem(ID_START_PROTOCOL)->setEnabled(false);
    stopped_run_.Stopped();
    if (!stopped_run_timer_) {
        stopped_run_timer_ = new QTimer(this);
        connect(stopped_run_timer_, &QTimer::timeout, this, [this] { WatchStoppedRun(); });
    }
    stopped_run_timer_->start(kStoppedRunCheckMs);
    WatchStoppedRun();
}

void CKavrelDlg::WatchStoppedRun() {
    switch (stopped_run_.Check()) {
        case StoppedRunWatch::News::kEnded:
            stopped_run_timer_->stop();
            MenuItem(ID_START_PROTOCOL)->setEnabled(true);
            break;
        case StoppedRunWatch::News::kStillRuns:
            AddShowStr((std::string(1, kRedOpaqueMarker) + StopNotTakenLine(LinkedProtocolLibrary())).c_str());
            client_area_->update();
            break;
        case StoppedRunWatch::News::kNone: break;
    }
}

void CKavrelDlg::BlinkTimerProc() {
    SetBlinkPhase(BlinkTick());
    client_area_->update();
}
