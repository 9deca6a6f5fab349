// The pump operations of the panels and the control windows, the stop
// timers, the pump panels' status, and the main window's timers that the
// pump driver sets.
#include "workstation/pumps/main_window_pumps.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/window_timer.h"
#include "workstation/globals.h"
#include "workstation/host/protocol_host.h"
#include "workstation/panels/widget_panel_host.h"
#include "workstation/pumps/infus_manage_dlg.h"
#include "workstation/shown/show_strings.h"

namespace {

// A reverse without a link says so in these words.
constexpr const char* kReverseNotConnectedText =
    "Инфоузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.";
constexpr int kReverseStep = -20;
// What the AITECS and manual links cannot do (%d: the pump number).
constexpr const char* kStartByHandSerialText =
    "Инфузомат №%d запускается на самом насосе: связь с инфузоматами не передает пуск. "
    "По истечении времени введения программа остановит его.";
constexpr const char* kStartByHandManualText =
    "Запустите инфузомат №%d на самом насосе. "
    "По истечении времени введения программа напомнит остановить его.";
constexpr const char* kReverseByHandText =
    "Обратный ход инфузомата №%d включается на самом насосе: связь с инфузоматами не передает его.";
constexpr int64_t kMsPerSecond = 1000;
// A timed stop that falls due while no link can carry it (%d: the pump).
constexpr const char* kStopDueWithoutLinkText =
    "Время введения инфузомата №%d истекло, но связи с инфузоматами нет: насос продолжает вводить. "
    "Стоп будет отправлен при установке связи (^G)";
// A due stop the link just made cannot carry (%d: the pump; %s twice: the
// kind its run began on).
constexpr const char* kStopNeedsItsKindText =
    "Стоп инфузомата №%d не отправлен: насос запущен с видом инфузоматов \"%s\", и стоп уходит только по его "
    "связи. Выберите вид \"%s\" в параметрах и установите связь снова (^G)";
// The staff's "Стоп" of a run the program started, which cannot go out (%d:
// the pump; %s twice: the kind its run began on).
constexpr const char* kStaffStopWithoutLinkText =
    "Стоп инфузомата №%d не отправлен: связи с инфузоматами нет, насос продолжает работать. "
    "Стоп будет отправлен при установке связи (^G)";
constexpr const char* kStaffStopNeedsItsKindText =
    "Стоп инфузомата №%d не отправлен: насос запущен с видом инфузоматов \"%s\", и стоп уходит только по его "
    "связи; насос продолжает работать. Выберите вид \"%s\" в параметрах и установите связь (^G): стоп будет "
    "отправлен при ее установке";
constexpr const char* kRunsNotKeptText =
    "Не удается записать файл запущенных насосов %s: после перезапуска программа не будет знать о них";
constexpr const char* kRunsUnreadableText =
    "Файл запущенных насосов %s не читается: программа не знает, какие насосы она оставила работающими. "
    "Проверьте насосы на месте.";
constexpr const char* kRestartHead = "При прошлой работе программы остались запущенные насосы:\n";

void ShowBox(const char* text) { platform::ShowMessageBox(text, AppName, platform::MB_OK); }
// A box that holds nothing back: the main window opens, links and takes
// commands while it waits for its OK.
void ShowNotice(const char* text) { platform::ShowMessageBoxWithoutWaiting(text, AppName); }

void RedLine(const std::string& text) { AddShowStr((std::string(1, kRedTransparentMarker) + text).c_str()); }

std::time_t WallNow() { return platform::SystemClock().WallNow(); }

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
            if (latest[i]) mailbox->owner->StatusArrived(i, latest[i]->motion, latest[i]->word, latest[i]->value);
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
    // Beside the pump column, its top at the panel's top: over the panels
    // it would take the clicks meant for their buttons.
    platform::Rect column = panel.rect;
    for (const InfusDrawData& each : panels_) {
        column.left = std::min(column.left, each.rect.left);
        column.right = std::max(column.right, each.rect.right);
    }
    const QPoint origin = clientArea_->mapToGlobal(QPoint(0, 0));
    column.left += origin.x();
    column.right += origin.x();
    column.top += origin.y();
    column.bottom += origin.y();
    QScreen* screen = QGuiApplication::screenAt(QPoint(column.right, origin.y() + panel.rect.top));
    if (!screen) screen = window_->screen();
    const QRect area = screen->availableGeometry();
    const QRect frame = control->frameGeometry();
    const platform::Point place =
        ControlWindowPlace(column, origin.y() + panel.rect.top, {frame.width(), frame.height()},
                           {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    control->move(place.x, place.y);
}

void MainWindowPumps::CloseControlWindow(InfusDrawData& panel) {
    QCD_InfusManage* control = panel.controlWindow;
    panel.controlWindow = nullptr;
    if (control) control->EndWindow();
}

void PumpStopTimerProc(MainWindowPumps& pumps, int timerId) {
    for (int i = 0; i < kPumpPanelCount; ++i)
        if (kPumpStopTimerIds[i] == timerId) pumps.EndRun(i + 1);
}

void MainWindowPumps::EndRun(int pump) {
    if (pump < 1 || pump > kPumpPanelCount) return;
    stopDue_[pump - 1] = true;
    if (SendDueStop(pump) || dueTold_[pump - 1]) return;
    if (StopCanGoOut(runs_[pump - 1].linkKind)) return;  // written and failed: told as such
    // No link for it: the pump runs on past its time, which the staff
    // learn at once, once.
    dueTold_[pump - 1] = true;
    char text[320];
    std::snprintf(text, sizeof text, kStopDueWithoutLinkText, pump);
    RedLine(text);
    ShowBox(text);
}

bool MainWindowPumps::StopCanGoOut(int kind) const {
    if (kind == kPumpKindManual) return true;
    return InfusomatLink && InfusomatLink->connected && InfusomatLink->openedKind == kind;
}

bool MainWindowPumps::SendDueStop(int pump) {
    // The stop in the way of the pump kind: the stop frame, the speed step
    // 0, or the instruction to the staff. Without a driver object a USB-CAN
    // or AITECS stop waits for the next link; one that cannot go out has
    // been told and is tried again then. The timer stays armed until then.
    // It goes out on the link its run was started on, whatever the pump
    // kind says now; on no other.
    const int kind = runs_[pump - 1].Running() ? runs_[pump - 1].linkKind : PumpKind;
    auto disarm = [this, pump] {
        stopDue_[pump - 1] = false;
        dueTold_[pump - 1] = false;
        KillTimer(static_cast<uintptr_t>(kPumpStopTimerIds[pump - 1]));
        Record(pump, {PumpRun::kStopped, runs_[pump - 1].linkKind, 0, 0, 0, WallNow(), 0});
    };
    if (kind == kPumpKindManual) {
        // Handed to the staff: disarmed before the instruction waits for
        // their OK, so that no second turn of the timer repeats it.
        disarm();
        TInfusomat::ShowManualStop(pump);
        return true;
    }
    if (!StopCanGoOut(kind) || !InfusomatLink->Stop(pump, kind)) return false;
    disarm();
    return true;
}

void MainWindowPumps::LinkMade() {
    for (int pump = 1; pump <= kPumpPanelCount; ++pump) {
        if (!stopDue_[pump - 1] || SendDueStop(pump)) continue;
        const int kind = runs_[pump - 1].linkKind;
        if (StopCanGoOut(kind)) continue;  // written and failed: told as such
        // A link of another kind than the run's cannot carry its stop.
        char text[400];
        std::snprintf(text, sizeof text, kStopNeedsItsKindText, pump, PumpKindName(kind), PumpKindName(kind));
        RedLine(text);
    }
}

std::string MainWindowPumps::ArmedStopsText() const {
    std::string text;
    for (int pump = 1; pump <= kPumpPanelCount; ++pump) {
        char line[160];
        if (StopArmed(pump))
            std::snprintf(line, sizeof line, "Введение инфузомата №%d не будет остановлено программой по времени.\n", pump);
        else if (runs_[pump - 1].kind == PumpRun::kReversed)
            std::snprintf(line, sizeof line, "Обратный ход инфузомата №%d не будет остановлен программой.\n", pump);
        else
            continue;
        text += line;
    }
    return text;
}

std::string MainWindowPumps::BusyPumpsText(int except) const {
    std::string text;
    for (int pump = 1; pump <= kPumpPanelCount; ++pump) {
        if (!PumpBusy(pump) || (except >= 0 && runs_[pump - 1].linkKind == except)) continue;
        char head[64];
        std::snprintf(head, sizeof head, "Инфузомат №%d: ", pump);
        text += head + RunDescription(runs_[pump - 1], WallNow());
        if (stopDue_[pump - 1]) text += ", время стопа прошло, стоп не отправлен";
        text += ".\n";
    }
    return text;
}

bool MainWindowPumps::PumpBusy(int pump) const {
    return pump >= 1 && pump <= kPumpPanelCount && (runs_[pump - 1].Running() || StopArmed(pump));
}

bool MainWindowPumps::StopArmed(int pump) const {
    return pump >= 1 && pump <= kPumpPanelCount && (TimerActive(kPumpStopTimerIds[pump - 1]) || stopDue_[pump - 1]);
}

int MainWindowPumps::Stop(int pump) {
    // A run the program started stops as its timed stop would.
    if (pump >= 1 && pump <= kPumpPanelCount && runs_[pump - 1].Running()) return StopRun(pump);
    // A pump it did not start: the stop goes out in the way of the pump
    // kind. One that went out, or was handed to the staff, ends any timed
    // stop still owed; one that could not be written leaves it.
    auto disarm = [this, pump] {
        if (pump < 1 || pump > kPumpPanelCount) return;
        stopDue_[pump - 1] = false;
        dueTold_[pump - 1] = false;
        KillTimer(static_cast<uintptr_t>(kPumpStopTimerIds[pump - 1]));
        Record(pump, {PumpRun::kStopped, PumpKind, 0, 0, 0, WallNow(), 0});
    };
    if (PumpKind == kPumpKindManual) {
        disarm();  // before the instruction waits for the staff's OK
        return StopInfusomat(pump);
    }
    if (!PumpLinkExists()) return StopInfusomat(pump);  // says so: -1
    if (InfusomatLink->Stop(pump)) disarm();
    return 0;
}

int MainWindowPumps::StopRun(int pump) {
    // Due from now, by the timed stop's road: on the link the run began on,
    // whatever the pump kind says now, and on no other.
    stopDue_[pump - 1] = true;
    if (SendDueStop(pump)) return 0;
    const PumpRun run = runs_[pump - 1];
    if (StopCanGoOut(run.linkKind)) return 0;  // written and failed: told as such, and tried again
    // No link for it: the stop goes out when the link is made, and until
    // then the pump runs, which the staff learn at every press. The timer
    // has nothing left to do; the stop owed from now is kept in the file,
    // so that a restart still sends it.
    KillTimer(static_cast<uintptr_t>(kPumpStopTimerIds[pump - 1]));
    dueTold_[pump - 1] = true;
    const std::time_t owedAt = std::clamp<std::time_t>(WallNow(), run.since + 1, run.since + kMaxPumpRunSeconds);
    if (!run.stopAt || run.stopAt > owedAt) {
        PumpRun owed = run;
        owed.stopAt = owedAt;
        Record(pump, owed);
    }
    char text[480];
    if (run.linkKind == PumpKind)
        std::snprintf(text, sizeof text, kStaffStopWithoutLinkText, pump);
    else
        std::snprintf(text, sizeof text, kStaffStopNeedsItsKindText, pump, PumpKindName(run.linkKind),
                      PumpKindName(run.linkKind));
    RedLine(text);
    ShowBox(text);
    return -1;
}

int MainWindowPumps::Run(int pump, int step, int seconds) {
    if (!PumpLinkExists()) {
        ShowBox(kPumpsNotConnectedText);
        return -1;
    }
    const int amountUnit = pump >= 1 && pump <= kPumpPanelCount ? panels_[pump - 1].amountUnit : kUnitMl;
    const std::string refusal = SpeedStepRefusal(step, SpeedFactorK, amountUnit);
    if (!refusal.empty()) {
        // The pumps cannot take the step: nothing goes out, nothing is armed.
        ShowBox(refusal.c_str());
        return -1;
    }
    if (PumpKind == kPumpKindCan) {
        if (InfusomatLink->openedKind != kPumpKindCan) {
            ShowBox(kPumpsNotConnectedText);
            return -1;
        }
        // The step goes out as the pump's rate: a rate between two steps
        // would run at the nearer one, not at the rate the panel shows.
        if (pump >= 1 && pump <= kPumpPanelCount) {
            const std::string between =
                RateBetweenStepsRefusal(panels_[pump - 1].rate, step, SpeedFactorK, panels_[pump - 1].amountUnit);
            if (!between.empty()) {
                ShowBox(between.c_str());
                return -1;
            }
        }
        // The run is kept before its start goes out: a program that ends
        // between the two finds it at its restart and tells the staff to
        // look, where the other way round a pump would run that no restart
        // knows of. A start that cannot be written has been told; nothing
        // runs, and the run kept before is kept again.
        const PumpRun before = KeepStartBeforeItGoesOut(pump, seconds);
        if (!InfusomatLink->SetSpeedStep(pump, step)) {
            if (pump >= 1 && pump <= kPumpPanelCount) Record(pump, before);
            return -1;
        }
    } else {
        // An AITECS or manual link cannot start a pump: the staff start it
        // on the pump, and the program stops it, or tells them to, once the
        // run time has passed. Kept while the box waits for their OK; its
        // time counts from the OK.
        KeepStartBeforeItGoesOut(pump, seconds);
        char text[256];
        std::snprintf(text, sizeof text, PumpKind == kPumpKindManual ? kStartByHandManualText : kStartByHandSerialText,
                      pump);
        ShowBox(text);
    }
    if (pump >= 1 && pump <= kPumpPanelCount) {
        const int id = kPumpStopTimerIds[pump - 1];
        stopDue_[pump - 1] = false;
        dueTold_[pump - 1] = false;
        SetLongTimer(id, int64_t{seconds} * kMsPerSecond, [this, id] { PumpStopTimerProc(*this, id); });
        const InfusDrawData& panel = panels_[pump - 1];
        const std::time_t now = WallNow();
        const PumpRun started{PumpRun::kStarted, PumpKind, panel.rate, panel.amountUnit, panel.timeUnit, now, now + seconds};
        if (runs_[pump - 1] != started) Record(pump, started);
    }
    return 0;
}

PumpRun MainWindowPumps::KeepStartBeforeItGoesOut(int pump, int seconds) {
    if (pump < 1 || pump > kPumpPanelCount) return {};
    const PumpRun before = runs_[pump - 1];
    stopDue_[pump - 1] = false;
    dueTold_[pump - 1] = false;
    const InfusDrawData& panel = panels_[pump - 1];
    const std::time_t now = WallNow();
    Record(pump, {PumpRun::kStarted, PumpKind, panel.rate, panel.amountUnit, panel.timeUnit, now, now + seconds});
    return before;
}

int MainWindowPumps::Reverse(int pump) {
    if (!PumpLinkExists()) {
        ShowBox(kReverseNotConnectedText);
        return -1;
    }
    if (PumpKind != kPumpKindCan) {
        char text[256];
        std::snprintf(text, sizeof text, kReverseByHandText, pump);
        ShowBox(text);
        return 0;
    }
    if (pump < 1 || pump > kPumpPanelCount) {
        InfusomatLink->SetSpeedStep(pump, kReverseStep);
        return 0;
    }
    // Kept before it goes out, as a start is; a reverse that cannot be
    // written leaves the run kept before. A timed stop armed before still
    // falls due.
    const PumpRun before = runs_[pump - 1];
    const std::time_t stopAt = StopArmed(pump) ? before.stopAt : 0;
    Record(pump, {PumpRun::kReversed, kPumpKindCan, 0, 0, 0, WallNow(), stopAt});
    if (!InfusomatLink->SetSpeedStep(pump, kReverseStep)) Record(pump, before);
    return 0;
}

void MainWindowPumps::Record(int pump, const PumpRun& run) {
    runs_[pump - 1] = run;
    panels_[pump - 1].sentText = SentLine(run, WallNow());
    Repaint();
    RefreshControlWindows();
    if (SavePumpRuns(DataRoot, runs_)) {
        runsFileTold_ = false;
    } else if (!runsFileTold_) {
        runsFileTold_ = true;
        char text[512];
        std::snprintf(text, sizeof text, kRunsNotKeptText, PumpRunsPath(DataRoot).c_str());
        RedLine(text);
    }
}

void MainWindowPumps::RefreshControlWindows() {
    for (InfusDrawData& each : panels_)
        if (each.controlWindow) each.controlWindow->OnStatusChanged();
}

void MainWindowPumps::RestoreRuns() {
    if (!LoadPumpRuns(DataRoot, runs_)) {
        // A file there that cannot be read may name pumps left running.
        if (!platform::FileExists(PumpRunsPath(DataRoot))) return;
        char text[512];
        std::snprintf(text, sizeof text, kRunsUnreadableText, PumpRunsPath(DataRoot).c_str());
        RedLine(text);
        ShowNotice(text);
        return;
    }
    const std::time_t now = WallNow();
    for (int i = 0; i < kPumpPanelCount; ++i) panels_[i].sentText = SentLine(runs_[i], now);
    Repaint();
    const std::string report = RestartReport(runs_, now);
    if (report.empty()) return;
    std::vector<int> manualDue;
    for (int pump = 1; pump <= kPumpPanelCount; ++pump) {
        const PumpRun& run = runs_[pump - 1];
        if (!run.Running() || !run.stopAt) continue;
        const int id = kPumpStopTimerIds[pump - 1];
        if (run.stopAt > now) {
            SetLongTimer(id, int64_t{run.stopAt - now} * kMsPerSecond, [this, id] { PumpStopTimerProc(*this, id); });
        } else if (run.linkKind == kPumpKindManual) {
            manualDue.push_back(pump);
        } else {
            stopDue_[pump - 1] = true;  // goes out when the link is made
            dueTold_[pump - 1] = true;  // the report says so
        }
    }
    size_t from = 0;
    while (from < report.size()) {
        const size_t end = report.find('\n', from);
        RedLine(report.substr(from, end - from));
        from = end + 1;
    }
    ShowNotice((kRestartHead + report).c_str());
    for (int pump : manualDue) EndRun(pump);
}

void MainWindowPumps::PostLinkLost(int link) {
    platform::PostToGuiThread([mailbox = mailbox_, link] {
        if (mailbox->window && mailbox->owner && mailbox->owner->onLinkLost) mailbox->owner->onLinkLost(link);
    });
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
    RefreshControlWindows();
    return 0;
}

void MainWindowPumps::StatusArrived(int index, int motion, int word, int value) {
    SetPumpMotion(index, motion, word, value);
    const int id = kPumpStatusWatchIds[index];
    SetLongTimer(id, kPumpStatusSilenceMs, [this, id, index] {
        KillTimer(static_cast<uintptr_t>(id));
        StatusUnknown(index);
    });
}

void MainWindowPumps::StatusUnknown(int index) {
    InfusDrawData& panel = panels_[index];
    if (panel.statusText == kUnknownPumpStatus && panel.statusValue == UnsetValue) return;
    panel.statusText = kUnknownPumpStatus;
    panel.statusValue = UnsetValue;
    Repaint();
    for (InfusDrawData& each : panels_)
        if (each.controlWindow) each.controlWindow->OnStatusChanged();
}

void MainWindowPumps::LinkClosed() {
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->latest = {};
    }
    for (int i = 0; i < kPumpPanelCount; ++i) {
        KillTimer(static_cast<uintptr_t>(kPumpStatusWatchIds[i]));
        StatusUnknown(i);
    }
}

void MainWindowPumps::CloseControlWindows() {
    // The control windows go first: they show the panels' records.
    for (InfusDrawData& panel : panels_) {
        delete panel.controlWindow;
        panel.controlWindow = nullptr;
    }
}
