/*
 * Builds and runs a modal dialog for typing in by hand either one vital value (mode 1) or an upper
 * and lower pressure (mode 2). Both constructors store the mode, the inclusive range and the
 * starting numbers, then build the controls. DoModal fills the edits through OnInitDialog before
 * running the dialog window-modally. On OK, accept parses each edit into `value`, or into `first`
 * and `second`, checks the range and, for a pair, the order. A refusal is shown in a message box
 * and leaves the dialog open with the bad edit selected.
 */
#include "workstation/vitals/set_value_by_hands_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/qt_text.h"
#include "workstation/vitals/manual_entry.h"

namespace {

// Each control gets its number as its object name. With `label`, the edit becomes read-only, takes
// no focus and loses its frame, so it reads as plain text beside its value's edit.
QLineEdit* Edit(QWidget* parent, int id, bool label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    if (label) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFrame(false);
    }
    return edit;
}

// "%g" prints at most six significant digits, so 36.6f, which is 36.5999985 as a double, shows as
// "36.6" rather than its long binary expansion.
QString Number(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return platform::ToQString(text);
}

}  // namespace

QCD_SetValueByHands::QCD_SetValueByHands(std::string textArg, float valueArg, float lowArg, float highArg,
                                         QWidget* parent)
    : QDialog(parent), text(std::move(textArg)), mode(1), value(valueArg), low(lowArg), high(highArg) {
    Build();
}

QCD_SetValueByHands::QCD_SetValueByHands(std::string textArg, std::pair<float, float> values, float lowArg,
                                         float highArg, QWidget* parent)
    : QDialog(parent),
      text(std::move(textArg)),
      mode(2),
      low(lowArg),
      high(highArg),
      first(values.first),
      second(values.second) {
    Build();
}

// Template 180: each value's label beside its edit, OK and Cancel below.
void QCD_SetValueByHands::Build() {
    setWindowTitle(platform::ToQString("Задания значения в ручном режиме"));
    // Edits 135 and 137 take the values; 136 and 138 are their labels, placed to their left in the
    // grid below.
    edit135_ = Edit(this, 135, false);
    edit136_ = Edit(this, 136, true);
    edit137_ = Edit(this, 137, false);
    edit138_ = Edit(this, 138, true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));

    const QFont& font = this->font();
    auto* grid = new QGridLayout(this);
    grid->addWidget(edit136_, 0, 0);
    grid->addWidget(edit135_, 0, 1);
    grid->addWidget(edit138_, 1, 0);
    grid->addWidget(edit137_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Widths are given in dialog units and converted through the dialog's font: 160 for the label
    // column and 60 for the value column.
    grid->setColumnMinimumWidth(0, platform::DialogUnitsToPixels(font, 160, 0).width());
    grid->setColumnMinimumWidth(1, platform::DialogUnitsToPixels(font, 60, 0).width());

    // OK goes to the overridden accept so the range checks run first; Cancel rejects without any
    // check.
    connect(ok, &QPushButton::clicked, this, &QCD_SetValueByHands::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int QCD_SetValueByHands::DoModal() {
    OnInitDialog();
    return platform::ExecWindowModal(*this);
}

bool QCD_SetValueByHands::OnInitDialog() {
    // When the text has fewer than two slashes, the labels stay empty and the fixed title from
    // Build remains, but both values are still shown.
    if (mode == 2) {
        const ManualEntryTexts texts = SplitManualEntryText(text);
        if (texts.split) {
            setWindowTitle(platform::ToQString(texts.title));
            edit136_->setText(platform::ToQString(texts.firstLabel));
            edit138_->setText(platform::ToQString(texts.secondLabel));
        }
        edit135_->setText(Number(first));
        edit137_->setText(Number(second));
    } else {
        // One value uses only the first row, so the second edit and its label are hidden, and the
        // whole text becomes the label.
        edit137_->hide();
        edit138_->hide();
        edit135_->setText(Number(value));
        edit136_->setText(platform::ToQString(text));
    }
    // The value's edit comes first, with its text ready to be typed over.
    setTabOrder(edit135_, edit137_);
    edit135_->setFocus();
    edit135_->selectAll();
    return true;
}

void QCD_SetValueByHands::accept() {
    // CheckManualEntry writes the number it read into this float even when the number is out of
    // range, so a refused entry can still leave its number in the field.
    float& one = mode == 2 ? first : value;
    QLineEdit* field = edit135_;
    // `field` follows the check that last ran, so a refusal reselects the edit that caused it.
    std::string refused = CheckManualEntry(platform::FromQString(edit135_->text()), low, high, one);
    if (refused.empty() && mode == 2) {
        field = edit137_;
        refused = CheckManualEntry(platform::FromQString(edit137_->text()), low, high, second);
        // Two values are the upper and the lower pressure.
        if (refused.empty()) {
            // An order refusal points back at the first (upper) value's edit.
            field = edit135_;
            refused = CheckPressureOrder(first, second);
        }
    }
    if (!refused.empty()) {
        platform::ShowMessageBox(refused, "", platform::MB_OK);
        platform::SelectForRetyping(*field);
        return;
    }
    QDialog::accept();
}
