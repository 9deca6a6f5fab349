/*
 * Builds the three pump entry dialogs in code through DialogTemplate and runs them. The
 * constructor copies the starting values into the member strings and creates the controls. DoModal
 * then runs OnInitDialog, which shows those strings in the edits, and opens the dialog over its
 * owner. Each keypad button and unit radio runs TakeFields, changes the members, and runs
 * ShowFields. OK reads the members, and either stores the result in the public field and closes
 * the dialog as accepted, or leaves it open with the refused field selected.
 */
#include "workstation/pumps/infus_entry_dlgs.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/owner_modal.h"
#include "platform/qt/qt_text.h"
#include "workstation/globals.h"
#include "workstation/pumps/dialog_template.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/pumps/infus_draw_data.h"

namespace {

using Action = std::function<void(std::string&)>;

// Where one keypad's buttons go, in dialog units: ten digits 20 x 14 at
// (digitsX + 24 x digit, digitsY), the decimal point, the backspace "<-|"
// and the clear button "x".
struct KeypadPlace {
    // Control ids for DialogTemplate: digit d gets firstDigitId + d, so each keypad uses ten
    // consecutive ids. The time dialog passes pointShown false, so its fields get no "," button.
    int firstDigitId, pointId, backspaceId, clearId;
    int digitsX, digitsY;
    int pointX, pointY;
    bool pointShown;
    int backspaceX, backspaceY, backspaceWidth;
    int clearX, clearY;
};

// Builds a keypad whose buttons hand their action to `run`.
void BuildKeypad(DialogTemplate& t, const KeypadPlace& k, const std::function<void(const Action&)>& run) {
    // The slot copies `run` and `action` by value because `run` is a reference to a temporary that
    // ends when BuildKeypad returns. Using the button as the context object ties the connection to
    // the button's life.
    auto connect = [&](QPushButton* button, Action action) {
        // The keyboard focus stays in the entry that is being typed into.
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, button, [run, action] { run(action); });
    };
    // With digitsX 13, digit 9 lands at x 13 + 24 x 9 = 229, and each button is 20 wide, leaving a
    // gap of 4.
    for (int digit = 0; digit <= 9; ++digit) {
        char caption[4];
        std::snprintf(caption, sizeof caption, "%d", digit);
        connect(t.Button(k.firstDigitId + digit, caption, k.digitsX + 24 * digit, k.digitsY, 20, 14),
                [digit](std::string& field) { KeypadDigit(field, digit); });
    }
    QPushButton* point = t.Button(k.pointId, ",", k.pointX, k.pointY, 20, 14);
    connect(point, KeypadPoint);
    if (!k.pointShown) point->hide();
    connect(t.Button(k.backspaceId, "<-|", k.backspaceX, k.backspaceY, k.backspaceWidth, 14), KeypadBackspace);
    connect(t.Button(k.clearId, "x", k.clearX, k.clearY, 17, 14), KeypadClear);
}

// OK is made the default button, so Enter presses it. It runs the given check instead of accept,
// so a refused entry keeps the dialog open. Cancel rejects directly. The ids are 1 and 2.
void OkCancel(DialogTemplate& t, QDialog* dialog, int okX, int cancelX, int y, const std::function<void()>& ok) {
    QPushButton* okButton = t.Button(1, "OK", okX, y, 50, 14);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QPushButton* cancel = t.Button(2, "Cancel", cancelX, y, 50, 14);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The template symbol is prefixed only while ShowDialogIds is set. pumpIndex is zero-based, so
// index 0 gives "№1". snprintf cuts a title longer than 159 bytes.
QString Title(const char* symbol, const char* text, int pumpIndex) {
    char title[160];
    std::snprintf(title, sizeof title, "%s%s№%d", ShowDialogIds ? symbol : "", text, pumpIndex + 1);
    return platform::ToQString(title);
}

std::string Text(const QLineEdit* edit) { return platform::FromQString(edit->text()); }
// ShowFields runs after every keypad press, and setText would move the cursor of the field being
// typed into. A field whose text has not changed is therefore left untouched.
void Show(QLineEdit* edit, const std::string& text) {
    const QString shown = platform::ToQString(text);
    if (edit->text() == shown) return;
    edit->setText(shown);
    // A read-only field shows its text from the start.
    if (edit->isReadOnly()) edit->setCursorPosition(0);
}

// A radio group in its code order: the button of code i has id i.
QButtonGroup* RadioGroup(DialogTemplate& t, QDialog* dialog, std::initializer_list<int> ids,
                         std::initializer_list<const char*> texts, int x, std::initializer_list<int> ys) {
    // The button ids, texts and ys are walked together, and the button count comes from `ids`, so
    // `texts` and `ys` need at least as many entries. Codes count from 0, so checkedId gives the
    // unit code directly: the rate dialog's ids 1007, 1008, 1012, 1013 give 0..3, which are мл, л,
    // мг, г.
    auto* group = new QButtonGroup(dialog);
    auto id = ids.begin();
    auto text = texts.begin();
    auto y = ys.begin();
    for (int code = 0; id != ids.end(); ++code, ++id, ++text, ++y)
        group->addButton(t.Radio(*id, *text, x, *y, 50, 10), code);
    return group;
}

// A code with no button checks nothing and leaves the group as it was. If no button is checked,
// QButtonGroup::checkedId returns -1.
void Check(QButtonGroup* group, int code) {
    if (QAbstractButton* button = group->button(code)) button->setChecked(true);
}

}  // namespace

// ---- run time ----

QCDInfus_SetTime::QCDInfus_SetTime(int pumpIndex, MainWindowPumps* pumps, int runTimeSeconds, QWidget* parent)
    : QDialog(parent), pumpIndex_(pumpIndex), pumps_(pumps) {
    // Only the member strings are set here because the edits do not exist yet. OnInitDialog shows
    // the strings.
    const TimeEntryFields fields = TimeEntryFor(runTimeSeconds);
    hours_ = fields.hours;
    minutes_ = fields.minutes;
    seconds_ = fields.seconds;

    setWindowTitle(platform::ToQString("Задание времени работы инфузионного насоса"));
    DialogTemplate t(this, 285, 313);
    struct Block {
        QLineEdit** edit;
        std::string* field;
        int editId;
        const char* label;
        int y;
        int firstDigitId, pointId, backspaceId, clearId;
    };
    // Each block holds the field's edit id, its label, its top y and its keypad ids. The three
    // fields differ only in these.
    const Block blocks[] = {
        {&hoursEdit_, &hours_, 135, "часов", 20, 145, 155, 156, 142},
        {&minutesEdit_, &minutes_, 136, "минут", 103, 157, 167, 168, 143},
        {&secondsEdit_, &seconds_, 137, "секунд", 191, 169, 179, 180, 144},
    };
    for (const Block& b : blocks) {
        t.Label(b.label, 7, b.y - 11, 50, 9);
        *b.edit = t.Edit(b.editId, 7, b.y, 56, 14);
        // The keypad row sits 34 below the field: hours at 20 give 54, minutes at 103 give 137,
        // seconds at 191 give 225.
        const int row = b.y + 14 + 20;
        std::string* field = b.field;
        // The digits start at (7, row), and the backspace key is 30 wide at (247, row). The clear
        // key sits at (62, y - 13), beside the field's label. Each keypad captures its own field
        // pointer, so it edits only that field.
        BuildKeypad(t,
                    {b.firstDigitId, b.pointId, b.backspaceId, b.clearId, 7, row, 247, row, false, 247, row, 30, 62,
                     b.y - 13},
                    [this, field](const Action& action) { Keypad(*field, action); });
    }
    // The summary is read-only; only UpdateSummary writes it.
    summaryEdit_ = t.Edit(138, 36, 266, 213, 14, true);
    summaryEdit_->setAlignment(Qt::AlignHCenter);
    OkCancel(t, this, 41, 193, 292, [this] { OnBnClickedOk(); });
}

// This title carries the pump number and replaces the plain title set in the constructor.
bool QCDInfus_SetTime::OnInitDialog() {
    ShowFields();
    setWindowTitle(Title("(ID=IDD_INFUS_TIME_SET) ", "Задание времени работы инфузионного насоса ", pumpIndex_));
    hoursEdit_->setFocus();
    return true;
}

// The constructor does not show the fields, so OnInitDialog must run before exec.
int QCDInfus_SetTime::DoModal() {
    OnInitDialog();
    return platform::ExecOverOwner(*this);
}

void QCDInfus_SetTime::TakeFields() {
    hours_ = Text(hoursEdit_);
    minutes_ = Text(minutesEdit_);
    seconds_ = Text(secondsEdit_);
    summary_ = Text(summaryEdit_);
}

void QCDInfus_SetTime::ShowFields() {
    Show(hoursEdit_, hours_);
    Show(minutesEdit_, minutes_);
    Show(secondsEdit_, seconds_);
    Show(summaryEdit_, summary_);
}

// TakeFields runs first so that anything typed into the edits is not overwritten by ShowFields.
// For example, hours "1" plus digit 2 gives "12", and the summary becomes "12ч ".
void QCDInfus_SetTime::Keypad(std::string& field, const Action& action) {
    TakeFields();
    action(field);
    ShowFields();
    UpdateSummary();
}

void QCDInfus_SetTime::UpdateSummary() {
    TakeFields();
    summary_ = TimeEntrySummary(hours_, minutes_, seconds_);
    ShowFields();
}

void QCDInfus_SetTime::OnBnClickedOk() {
    TakeFields();
    const std::optional<int> seconds = TimeEntrySeconds(hours_, minutes_, seconds_);
    if (!seconds) {
        // Nothing entered, or nothing readable: the dialog stays, with the
        // refused field ready to be typed over.
        QLineEdit* fields[3] = {hoursEdit_, minutesEdit_, secondsEdit_};
        const int unreadable = UnreadableTimeField(hours_, minutes_, seconds_);
        // When all three fields are empty, or the total does not fit an int, UnreadableTimeField
        // gives -1 and the hours field is selected.
        platform::SelectForRetyping(*fields[unreadable >= 0 ? unreadable : 0]);
        return;
    }
    runTime = *seconds;
    done(QDialog::Accepted);
}

// ---- rate ----

QCDInfus_SetVelocity::QCDInfus_SetVelocity(int pumpIndex, MainWindowPumps* pumps, QWidget* parent)
    : QDialog(parent), pumpIndex_(pumpIndex), pumps_(pumps) {
    // The units shown at opening are kept so that OK can tell an unchanged entry from an edited
    // one.
    const InfusDrawData& panel = pumps->Panel(pumpIndex);
    amountUnit = panel.amountUnit;
    timeUnit = panel.timeUnit;
    rate = panel.rate;
    shownAmountUnit_ = amountUnit;
    shownTimeUnit_ = timeUnit;

    setWindowTitle(platform::ToQString("Задание скорости инфузионного насоса"));
    DialogTemplate t(this, 338, 139);
    t.Label("Скорость:", 7, 23, 45, 9);
    valueEdit_ = t.Edit(135, 56, 20, 56, 14);
    unitEdit_ = t.Edit(136, 114, 22, 51, 14, true);
    t.GroupBox("ед.объема", 187, 7, 67, 63);
    amountGroup_ = RadioGroup(t, this, {1007, 1008, 1012, 1013}, {"мл", "л", "мг", "г"}, 194, {18, 31, 43, 55});
    t.GroupBox("ед.времени", 264, 7, 67, 53);
    timeGroup_ = RadioGroup(t, this, {1009, 1010, 1011}, {"сек", "мин", "час"}, 272, {19, 31, 43});
    BuildKeypad(t, {145, 155, 156, 142, 13, 71, 255, 84, true, 234, 101, 41, 111, 7},
                [this](const Action& action) { Keypad(action); });
    OkCancel(t, this, 49, 239, 118, [this] { OnBnClickedOk(); });
    // Choosing a unit changes only the unit text; the typed number is not converted. So "10" with
    // мин changed to час is read on OK as 10 per hour.
    for (QButtonGroup* group : {amountGroup_, timeGroup_})
        connect(group, &QButtonGroup::idClicked, this, [this] { UpdateUnitText(); });
}

bool QCDInfus_SetVelocity::OnInitDialog() {
    ShowValue();
    // This snapshot is what OK compares the current text against.
    shownValue_ = value_;
    unitText_ = RateEntryUnitText(amountUnit, timeUnit);
    ShowFields();
    setWindowTitle(Title("(ID=IDD_INFUS_VELOCITY_SET) ", "Задание скорости инфузионного насоса ", pumpIndex_));
    valueEdit_->setFocus();
    return true;
}

int QCDInfus_SetVelocity::DoModal() {
    OnInitDialog();
    return platform::ExecOverOwner(*this);
}

void QCDInfus_SetVelocity::ShowValue() { value_ = RateEntryValue(rate, amountUnit, timeUnit); }

void QCDInfus_SetVelocity::TakeFields() {
    value_ = Text(valueEdit_);
    unitText_ = Text(unitEdit_);
    amountUnit = amountGroup_->checkedId();
    timeUnit = timeGroup_->checkedId();
}

void QCDInfus_SetVelocity::ShowFields() {
    Show(valueEdit_, value_);
    Show(unitEdit_, unitText_);
    Check(amountGroup_, amountUnit);
    Check(timeGroup_, timeUnit);
}

void QCDInfus_SetVelocity::Keypad(const Action& action) {
    TakeFields();
    action(value_);
    ShowFields();
}

void QCDInfus_SetVelocity::UpdateUnitText() {
    TakeFields();
    unitText_ = RateEntryUnitText(amountUnit, timeUnit);
    ShowFields();
}

void QCDInfus_SetVelocity::OnBnClickedOk() {
    TakeFields();
    // An unchanged entry keeps the stored rate exactly instead of reading back its rounded "%.2lf"
    // text. For example, 0.1 ml per hour shown in мл/сек reads "0.00" and would come back as 0. An
    // unset rate shows empty text, which must still be read and refused, hence the UnsetValue
    // test.
    const bool unchanged = value_ == shownValue_ && amountUnit == shownAmountUnit_ && timeUnit == shownTimeUnit_ &&
                           rate != UnsetValue;
    if (!unchanged) {
        const std::optional<double> entered = RateFromEntry(value_, amountUnit, timeUnit);
        if (!entered) {  // empty or unreadable: the dialog says why and stays, ready to be typed over
            platform::ShowMessageBox(platform::RefusedNumberText("Скорость не задана", value_), AppName,
                                     platform::MB_OK);
            platform::SelectForRetyping(*valueEdit_);
            return;
        }
        rate = *entered;
    }
    done(QDialog::Accepted);
}

// ---- dose ----

QCDInfus_SetVolume::QCDInfus_SetVolume(int pumpIndex, MainWindowPumps* pumps, QWidget* parent)
    : QDialog(parent), pumpIndex_(pumpIndex), pumps_(pumps) {
    // Same pattern as the rate dialog, with the amount unit only.
    const InfusDrawData& panel = pumps->Panel(pumpIndex);
    amountUnit = panel.amountUnit;
    dose = panel.dose;
    shownAmountUnit_ = amountUnit;

    setWindowTitle(platform::ToQString("Задание дозы инфузионного насоса"));
    DialogTemplate t(this, 278, 139);
    t.Label("Объем:", 7, 23, 45, 9);
    valueEdit_ = t.Edit(135, 56, 20, 56, 14);
    unitEdit_ = t.Edit(136, 114, 22, 51, 14, true);
    t.GroupBox("ед.объема/веса", 187, 7, 67, 62);
    // The radio ids differ from the rate dialog's, but the codes are still 0..3, so мг and г
    // remain 2 and 3.
    amountGroup_ = RadioGroup(t, this, {1007, 1008, 1009, 1010}, {"мл", "л", "мг", "г"}, 194, {18, 31, 45, 57});
    BuildKeypad(t, {145, 155, 156, 142, 13, 70, 255, 83, true, 234, 100, 41, 111, 7},
                [this](const Action& action) { Keypad(action); });
    OkCancel(t, this, 38, 190, 118, [this] { OnBnClickedOk(); });
    connect(amountGroup_, &QButtonGroup::idClicked, this, [this] { UpdateUnitText(); });
}

bool QCDInfus_SetVolume::OnInitDialog() {
    ShowValue();
    shownValue_ = value_;
    unitText_ = ::AmountUnitName(amountUnit);
    ShowFields();
    setWindowTitle(Title("(ID=IDD_INFUS_VOLUME_SET) ", "Задание дозы инфузионного насоса ", pumpIndex_));
    valueEdit_->setFocus();
    return true;
}

int QCDInfus_SetVolume::DoModal() {
    OnInitDialog();
    return platform::ExecOverOwner(*this);
}

void QCDInfus_SetVolume::ShowValue() { value_ = DoseEntryValue(dose, amountUnit); }

void QCDInfus_SetVolume::TakeFields() {
    value_ = Text(valueEdit_);
    unitText_ = Text(unitEdit_);
    amountUnit = amountGroup_->checkedId();
}

void QCDInfus_SetVolume::ShowFields() {
    Show(valueEdit_, value_);
    Show(unitEdit_, unitText_);
    Check(amountGroup_, amountUnit);
}

void QCDInfus_SetVolume::Keypad(const Action& action) {
    TakeFields();
    action(value_);
    ShowFields();
}

void QCDInfus_SetVolume::UpdateUnitText() {
    TakeFields();
    unitText_ = ::AmountUnitName(amountUnit);
    ShowFields();
}

void QCDInfus_SetVolume::OnBnClickedOk() {
    TakeFields();
    // As in the rate dialog, an unchanged entry keeps the exact stored dose. A refused entry,
    // however, gets no message box; the value field is only selected for retyping.
    const bool unchanged = value_ == shownValue_ && amountUnit == shownAmountUnit_ && dose != UnsetValue;
    if (!unchanged) {
        const std::optional<double> entered = DoseFromEntry(value_, amountUnit);
        if (!entered) {  // empty or unreadable: the dialog stays, ready to be typed over
            platform::SelectForRetyping(*valueEdit_);
            return;
        }
        dose = *entered;
    }
    done(QDialog::Accepted);
}
