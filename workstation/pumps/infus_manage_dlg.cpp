/*
 * Control window for one pump. It builds its fields and buttons from a dialog template, copies the
 * panel record's texts into string members, shows them, and routes each button either to
 * MainWindowPumps or to an entry dialog. Accepted entries go through TakeEntry, which writes the
 * panel record, rebuilds its texts, refreshes the fields and warns when an armed run keeps its old
 * rate and time. Every handler holds a HandlerScope, so EndWindow can end the window while an
 * entry dialog or box still waits, and deletion waits until the last handler returns. After each
 * ShowFields, FitValueFields sizes the value fields to their texts.
 */
#include "workstation/pumps/infus_manage_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/message_box.h"
#include "platform/qt/owner_modal.h"
#include "platform/qt/qt_text.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/pumps/dialog_template.h"
#include "workstation/pumps/infus_entry_dlgs.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/pumps/infus_draw_data.h"

// Counts running handlers in handlers_. If EndWindow runs while a velocity entry is open,
// handlers_ is 1 and nothing is deleted; this scope's destructor later takes it to 0 and calls
// deleteLater.
class QCD_InfusManage::HandlerScope {
public:
    explicit HandlerScope(QCD_InfusManage* window) : window_(window) { ++window_->handlers_; }
    ~HandlerScope() {
        // deleteLater defers the deletion to the event loop, so the handler that owned this scope
        // finishes before the window goes.
        if (--window_->handlers_ == 0 && window_->ending_) window_->deleteLater();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    QCD_InfusManage* window_;
};

namespace {

// QLineEdit keeps this much room beside its text, inside its frame.
constexpr int kFieldTextMargin = 6;
// Shown by OnBnClickedUp whenever PumpKind is not the CAN kind.
constexpr const char* kUpNotForThisKindText =
    "Команда «^» передается только инфузоматам на шине CAN: в ручном режиме и с инфузоматами AITECS она не действует.";
// Takes one %d, the 1-based pump number, and is formatted into a 320-byte buffer by
// TellIfTheRunKeepsOldValues.
constexpr const char* kRunKeepsOldValuesText =
    "Инфузомат №%d продолжает введение с прежними скоростью и временем. "
    "Новые значения вступят в силу после нажатия «Старт».";

std::string Text(const QLineEdit* edit) { return platform::FromQString(edit->text()); }
void Show(QLineEdit* edit, const std::string& text) {
    const QString shown = platform::ToQString(text);
    // Unchanged text is not set again, so the field keeps its cursor and scroll position.
    if (edit->text() == shown) return;
    edit->setText(shown);
    // A read-only field shows its text from the start: a value too long for
    // it loses its last characters, never its leading digits.
    if (edit->isReadOnly()) edit->setCursorPosition(0);
}

// An entry dialog that is deleted when its handler returns, unless the
// window it stood over took it along already.
template <class Dialog>
struct EntryDialog {
    explicit EntryDialog(Dialog* made) : dialog(made) {}
    // If the entry dialog was already deleted along with its parent window, the QPointer gives
    // null and this delete does nothing.
    ~EntryDialog() { delete dialog.data(); }
    QPointer<Dialog> dialog;
};

}  // namespace

// index_ is zero-based: pump number 1 gives index 0.
QCD_InfusManage::QCD_InfusManage(int pumpNumber, MainWindowPumps* pumps, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      pumps_(pumps),
      index_(pumpNumber - 1) {
    setWindowTitle(platform::ToQString("Управление инфузионным насосом"));
    DialogTemplate t(this, 277, 95);
    // Creates a template button and connects its click to the member handler only when one is
    // given.
    auto button = [&](int id, const char* text, int x, int y, int w, int h, void (QCD_InfusManage::*handler)()) {
        QPushButton* b = t.Button(id, text, x, y, w, h);
        if (handler) connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    button(145, "Стоп", 0, 0, 50, 14, &QCD_InfusManage::OnBnClickedStop);
    button(146, "Откл.Тревогу", 0, 14, 64, 14, nullptr);
    button(147, "Старт", 0, 29, 50, 14, &QCD_InfusManage::OnBnClickedStart);
    statusEdit_ = t.Edit(136, 66, 0, 211, 14, true);
    alarmEdit_ = t.Edit(137, 66, 14, 211, 14, true);
    button(148, "Скорость", 54, 31, 50, 14, &QCD_InfusManage::OnBnClickedVelocity);
    button(149, "Доза", 105, 31, 50, 14, &QCD_InfusManage::OnBnClickedVolume);
    button(150, "Время", 156, 31, 50, 14, &QCD_InfusManage::OnBnClickedTime);
    // The hidden default button: Enter reaches it (keyPressEvent).
    QPushButton* ok = button(1, "OK", 244, 31, 33, 14, &QCD_InfusManage::OnBnClickedOk);
    // Made default yet hidden; keyPressEvent also sends a plain Enter straight to OnBnClickedOk.
    ok->setDefault(true);
    ok->hide();
    button(151, ">>>", 0, 47, 22, 14, &QCD_InfusManage::OnBnClickedReverse);
    button(152, "^", 23, 47, 22, 14, &QCD_InfusManage::OnBnClickedUp);
    rateEdit_ = t.Edit(138, 52, 49, 52, 14, true);
    doseEdit_ = t.Edit(139, 107, 49, 48, 14, true);
    timeEdit_ = t.Edit(140, 157, 49, 48, 14, true);
    closeButton_ = button(2, "Закрыть", 227, 49, 50, 14, &QCD_InfusManage::OnBnClickedCancel);
    informationEdit_ = t.Edit(141, 0, 66, 277, 14, true);
    // What the program last sent the pump: not its state.
    sentEdit_ = t.Edit(142, 0, 80, 277, 14, true);
    // These template places must be taken before the first ShowFields, because FitValueFields
    // measures the gaps and least widths from them.
    templateRow_ = {rateEdit_->geometry(), doseEdit_->geometry(), timeEdit_->geometry(), closeButton_->geometry()};
    templateSize_ = size();
}

void QCD_InfusManage::FitValueFields() {
    // Each value field takes the width its whole text needs, at least its
    // template's; what stands right of it moves along, and the window
    // widens with them, so that no accepted value loses its end.
    QWidget* row[] = {rateEdit_, doseEdit_, timeEdit_, closeButton_};
    int x = templateRow_[0].left();
    for (int i = 0; i < 4; ++i) {
        const QRect& t = templateRow_[i];
        // Keeps the template's spacing. With the rate field spanning 80..159 and the dose field
        // starting at 165, the gap is 165-159-1 = 5. If rate widens to 110, x becomes 190 and dose
        // moves to 195.
        if (i > 0) x += t.left() - templateRow_[i - 1].right() - 1;  // the template's gap
        int width = t.width();
        if (auto* edit = dynamic_cast<QLineEdit*>(row[i])) {
            // The width the frame takes from both sides together, added back so the text fits
            // inside it.
            const int frame = edit->width() - edit->contentsRect().width();
            width = std::max(width, edit->fontMetrics().horizontalAdvance(edit->text()) + frame + kFieldTextMargin);
        }
        // A field never starts left of its template place, even if the one before it is narrower.
        x = std::max(x, t.left());
        row[i]->setGeometry(x, t.top(), width, t.height());
        x += width;
    }
    // The window is never narrower than its template, keeps its template height, and is resized
    // only when the width changes.
    const int windowWidth = std::max(templateSize_.width(), x);
    if (windowWidth != width()) setFixedSize(windowWidth, templateSize_.height());
}

// The panel record is held by MainWindowPumps and reached by the zero-based index.
InfusDrawData& QCD_InfusManage::Panel() { return pumps_->Panel(index_); }

// Called once after construction by OpenControlWindow. It fills the members from the panel and
// shows them. snprintf cuts a title longer than the 96-byte buffer.
bool QCD_InfusManage::OnInitDialog() {
    InfusDrawData& panel = Panel();
    rateText_ = panel.rateText;
    doseText_ = panel.doseText;
    timeText_ = panel.timeText;
    statusLine_ = PumpStatusLine(panel, false);
    sentLine_ = panel.sentText;
    alarmLine_ = "Тревога: " + panel.alarmText;
    informationText_ = panel.informationText;
    ShowFields();
    char title[96];
    std::snprintf(title, sizeof title, "%sУправление инфузионным насосом №%d",
                  ShowDialogIds ? "(ID=IDD_INFUS_MANAGE) " : "", index_ + 1);
    setWindowTitle(platform::ToQString(title));
    return true;
}

// Copies back what the fields show, so a later ShowFields rewrites only the members the caller
// replaced.
void QCD_InfusManage::TakeFields() {
    rateText_ = Text(rateEdit_);
    doseText_ = Text(doseEdit_);
    timeText_ = Text(timeEdit_);
    statusLine_ = Text(statusEdit_);
    alarmLine_ = Text(alarmEdit_);
    informationText_ = Text(informationEdit_);
    sentLine_ = Text(sentEdit_);
}

void QCD_InfusManage::ShowFields() {
    Show(rateEdit_, rateText_);
    Show(doseEdit_, doseText_);
    Show(timeEdit_, timeText_);
    Show(statusEdit_, statusLine_);
    Show(alarmEdit_, alarmLine_);
    Show(informationEdit_, informationText_);
    Show(sentEdit_, sentLine_);
    FitValueFields();
}

// Always returns 0. Both RefreshControlWindows and StatusUnknown call it when a pump's status or
// sent line changes.
int QCD_InfusManage::OnStatusChanged() {
    UpdateStatus();
    return 0;
}

void QCD_InfusManage::UpdateStatus() {
    // Taken first, so the fields other than status and sent keep the text they show now.
    TakeFields();
    const InfusDrawData& panel = Panel();
    statusLine_ = PumpStatusLine(panel, true);
    sentLine_ = panel.sentText;
    ShowFields();
}

// Rebuilds the panel's texts from its numbers and repaints the panels. The fields themselves
// change only at the caller's ShowFields.
void QCD_InfusManage::UpdateTexts() {
    InfusDrawData& panel = Panel();
    panel.rateText = RateText(panel.rate, panel.amountUnit, panel.timeUnit);
    panel.doseText = DoseText(panel.dose, panel.amountUnit);
    panel.timeText = TimeText(panel.runTime);
    rateText_ = panel.rateText;
    doseText_ = panel.doseText;
    timeText_ = panel.timeText;
    pumps_->Repaint();
}

// entryDialog_ lets EndWindow reject the dialog during the nested exec. std::nullopt means the
// window was destroyed or ended meanwhile.
std::optional<int> QCD_InfusManage::RunEntryDialog(QDialog& dialog) {
    QPointer<QCD_InfusManage> self(this);
    entryDialog_ = &dialog;
    const int result = platform::ExecOverOwner(dialog);
    // Checked before any member is written, since the window may have been deleted during exec.
    if (!self) return std::nullopt;
    entryDialog_ = nullptr;
    if (ending_) return std::nullopt;
    return result;
}

void QCD_InfusManage::OnBnClickedVelocity() {
    HandlerScope scope(this);
    TakeFields();
    // Parented to this window, so deleting the window also deletes the dialog, and the QPointer in
    // entry then turns null.
    EntryDialog<QCDInfus_SetVelocity> entry(new QCDInfus_SetVelocity(index_, pumps_, this));
    entry.dialog->OnInitDialog();
    const std::optional<int> result = RunEntryDialog(*entry.dialog);
    // The window has ended, so the fields are left untouched. A rejected entry still goes on to
    // ShowFields.
    if (!result) return;
    if (*result == QDialog::Accepted) {
        TakeEntry([&](InfusDrawData& panel) {
            panel.timeUnit = entry.dialog->timeUnit;
            panel.amountUnit = entry.dialog->amountUnit;
            panel.SetRate(entry.dialog->rate);
        });
    }
    ShowFields();
}

void QCD_InfusManage::OnBnClickedVolume() {
    HandlerScope scope(this);
    TakeFields();
    EntryDialog<QCDInfus_SetVolume> entry(new QCDInfus_SetVolume(index_, pumps_, this));
    entry.dialog->OnInitDialog();
    const std::optional<int> result = RunEntryDialog(*entry.dialog);
    if (!result) return;
    if (*result == QDialog::Accepted) {
        TakeEntry([&](InfusDrawData& panel) {
            panel.amountUnit = entry.dialog->amountUnit;
            panel.SetVolume(entry.dialog->dose);
        });
    }
    ShowFields();
}

void QCD_InfusManage::OnBnClickedTime() {
    HandlerScope scope(this);
    TakeFields();
    // The time entry opens on the panel's current run time.
    EntryDialog<QCDInfus_SetTime> entry(new QCDInfus_SetTime(index_, pumps_, Panel().runTime, this));
    entry.dialog->OnInitDialog();
    const std::optional<int> result = RunEntryDialog(*entry.dialog);
    if (!result) return;
    if (*result == QDialog::Accepted) TakeEntry([&](InfusDrawData& panel) { panel.SetTime(entry.dialog->runTime); });
    ShowFields();
}

void QCD_InfusManage::TakeEntry(const std::function<void(InfusDrawData&)>& set) {
    // Must be read before set runs, or the comparison would never see a change.
    const Values before = CurrentValues();
    set(Panel());
    UpdateTexts();
    ShowFields();
    TellIfTheRunKeepsOldValues(before);
}

void QCD_InfusManage::Box(const char* text) { platform::ShowMessageBox(text, AppName, platform::MB_OK); }

QCD_InfusManage::Values QCD_InfusManage::CurrentValues() {
    const InfusDrawData& panel = Panel();
    return {panel.rate, panel.runTime};
}

void QCD_InfusManage::TellIfTheRunKeepsOldValues(const Values& before) {
    // A run the program started goes on as it was started: the rate and the
    // run time the panel shows now reach the pump only with the next start.
    const Values now = CurrentValues();
    // Tells only when rate or run time changed and this pump's stop is armed. For example, rate 5
    // changed to 7 while pump 2's timer runs gives the box for pump 2.
    if (now.rate == before.rate && now.runTime == before.runTime) return;
    if (!pumps_->StopArmed(index_ + 1)) return;
    char text[320];
    std::snprintf(text, sizeof text, kRunKeepsOldValuesText, index_ + 1);
    Box(text);
}

void QCD_InfusManage::OnBnClickedStart() {
    HandlerScope scope(this);
    TakeFields();
    const InfusDrawData& panel = Panel();
    // Yields either a refusal text or the speed step for the panel's run time and rate. On a
    // refusal nothing is sent.
    const PumpStartDecision start = CheckPumpStart(panel.runTime, panel.rate, SpeedFactorK);
    if (start.refusal) {
        Box(start.refusal);
        return;
    }
    // A step the pumps cannot take is refused there, arming nothing.
    pumps_->Run(index_ + 1, start.step, panel.runTime);
}

void QCD_InfusManage::OnBnClickedStop() {
    HandlerScope scope(this);
    // MainWindowPumps takes 1-based pump numbers.
    pumps_->Stop(index_ + 1);
}

void QCD_InfusManage::OnBnClickedReverse() {
    HandlerScope scope(this);
    pumps_->Reverse(index_ + 1);
}

// Three outcomes: a non-CAN kind gets the box, a CAN kind with a link object sends "^", and a CAN
// kind without one is told there is no connection.
void QCD_InfusManage::OnBnClickedUp() {
    HandlerScope scope(this);
    // Only the CAN link carries "^".
    if (PumpKind != kPumpKindCan) Box(kUpNotForThisKindText);
    else if (InfusomatLink) InfusomatLink->SendUp(index_ + 1);
    else Box("Нет соединения с инфузоматом");
}

void QCD_InfusManage::OnBnClickedOk() {
    HandlerScope scope(this);
    EndWindow();
}

// The header routes QDialog's reject(), which Escape and the close button reach, to this handler.
void QCD_InfusManage::OnBnClickedCancel() {
    HandlerScope scope(this);
    EndWindow();
}

// Running it twice does nothing, because of ending_. From OK or Cancel, the handler's own scope
// has handlers_ at 1, so deletion falls to that scope's destructor.
void QCD_InfusManage::EndWindow() {
    if (ending_) return;
    ending_ = true;
    InfusDrawData& panel = Panel();
    // The panel forgets the window only if it still points to this one.
    if (panel.controlWindow == this) panel.controlWindow = nullptr;
    hide();
    // An entry dialog of this window's is cancelled; its handler, once back,
    // sees the window ended and touches nothing.
    if (entryDialog_) entryDialog_->reject();
    // No handler is running, as when the panel's button ends the window, so deletion is queued
    // here.
    if (handlers_ == 0) deleteLater();
}

void QCD_InfusManage::keyPressEvent(QKeyEvent* event) {
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Accepts Enter with no modifier or only KeypadModifier. The keypad Enter counts; Ctrl+Enter
    // passes on to QDialog.
    const bool plainEnter = enterKey && (event->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier;
    if (plainEnter) {
        OnBnClickedOk();
        return;
    }
    QDialog::keyPressEvent(event);
}
