/*
 * A modal dialog that edits one or three low/high float pairs through pointers the caller owns.
 * The constructors copy the labels and pointers, then Build lays out all six label/edit rows and
 * the OK and Cancel buttons in dialog units. DoModal fills the used rows through OnInitDialog and
 * hides the rest before running the dialog. accept hands the typed texts to CheckBoundsEntry and
 * writes through the pointers only when every used pair passes.
 */
#include "workstation/display/set_bnd_values_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/settings_entry.h"
#include "workstation/globals.h"

namespace {

// The size of the whole dialog in dialog units, turned into pixels with the dialog's font in
// Build.
constexpr int kTemplateWidth = 316;
constexpr int kTemplateHeight = 112;
// Edits and labels of the pairs, in the order low 1, high 1, ..., high 3.
constexpr int kEditIds[6] = {135, 136, 137, 138, 139, 140};
// Same order as kEditIds, so index i names a label and the edit beside it.
constexpr int kLabelIds[6] = {1004, 1000, 1005, 1006, 1007, 1008};

// Dialog units scale with the font, so the layout grows and shrinks with the dialog's font.
QRect Units(const QWidget* dialog, int x, int y, int width, int height) {
    return platform::DialogRectToPixels(dialog->font(), x, y, width, height);
}

}  // namespace

// Only indices 0 and 1 are filled; the other four pointers stay null, and their rows are hidden by
// OnInitDialog, which never reads them.
QCSetBndValues::QCSetBndValues(std::string lowLabel, float* low, std::string highLabel, float* high,
                               std::string title, QWidget* parent)
    : QDialog(parent), pairs_(1), title_(std::move(title)) {
    labels_[0] = std::move(lowLabel);
    labels_[1] = std::move(highLabel);
    bounds_[0] = low;
    bounds_[1] = high;
    Build();
}

QCSetBndValues::QCSetBndValues(std::string lowLabel1, float* low1, std::string highLabel1, float* high1,
                               std::string lowLabel2, float* low2, std::string highLabel2, float* high2,
                               std::string lowLabel3, float* low3, std::string highLabel3, float* high3,
                               std::string title, QWidget* parent)
    : QDialog(parent), pairs_(3), title_(std::move(title)) {
    // Pointers to the parameters let one loop move each label into labels_ in low/high order.
    std::string* labels[6] = {&lowLabel1, &highLabel1, &lowLabel2, &highLabel2, &lowLabel3, &highLabel3};
    float* bounds[6] = {low1, high1, low2, high2, low3, high3};
    for (int i = 0; i < 6; ++i) {
        labels_[i] = std::move(*labels[i]);
        bounds_[i] = bounds[i];
    }
    Build();
}

// Template 160: one row per pair, the low label and edit, then the high ones.
void QCSetBndValues::Build() {
    for (int i = 0; i < 6; ++i) {
        // Rows are 22 units apart: pairs 0, 1 and 2 sit at y 10, 32 and 54, the low bound in the
        // column at x 7 and the high one at x 160.
        const int row_y = 10 + 22 * (i / 2);
        const int column_x = i % 2 == 0 ? 7 : 160;
        label_widgets_[i] = new QLabel(this);
        label_widgets_[i]->setObjectName(QString::number(kLabelIds[i]));
        label_widgets_[i]->setGeometry(Units(this, column_x, row_y + 2, 60, 8));
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QString::number(kEditIds[i]));
        // The edit starts 62 units right of its label, so the high edit spans x 222 to 302, inside
        // the 316-unit width.
        edits_[i]->setGeometry(Units(this, column_x + 62, row_y, 80, 12));
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(Units(this, 200, 90, 50, 14));
    // As the default button, OK answers Enter in an edit, so Enter also runs accept and its
    // checks.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(Units(this, 259, 90, 50, 14));
    setFixedSize(platform::DialogUnitsToPixels(font(), kTemplateWidth, kTemplateHeight));
    // OK goes to the overridden accept, which may keep the dialog open; Cancel closes it without
    // touching the bounds.
    connect(ok, &QPushButton::clicked, this, &QCSetBndValues::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int QCSetBndValues::DoModal() {
    // The rows are filled before the dialog runs, so the edits show the current values when it
    // opens.
    OnInitDialog();
    return platform::ExecWindowModal(*this);
}

bool QCSetBndValues::OnInitDialog() {
    setWindowTitle(platform::ToQString(title_));
    // used is 2 or 6; rows beyond it are hidden, and their null pointers are never read.
    const int used = 2 * pairs_;
    for (int i = 0; i < 6; ++i) {
        const bool shown = i < used;
        label_widgets_[i]->setVisible(shown);
        edits_[i]->setVisible(shown);
        if (!shown) continue;
        char text[64];
        // %g gives the short form, so 36.6f shows as 36.6 and 40 as 40.
        std::snprintf(text, sizeof text, "%g", *bounds_[i]);
        edits_[i]->setText(platform::ToQString(text));
        label_widgets_[i]->setText(platform::ToQString(labels_[i]));
    }
    // Focus and selection on the first low bound let the first keystroke replace it.
    edits_[0]->setFocus();
    edits_[0]->selectAll();
    return true;
}

void QCSetBndValues::accept() {
    BoundsEntry entry;
    entry.pairs = pairs_;
    // Only the used edits are read; the other texts of entry stay empty and go unchecked when
    // pairs_ is 1.
    for (int i = 0; i < 2 * pairs_; ++i) entry.texts[i] = platform::FromQString(edits_[i]->text());
    const BoundsCheck check = CheckBoundsEntry(entry);
    if (!check.Passed()) {
        platform::ShowMessageBox(check.message, AppName, platform::MB_OK);
        // field is checked against the used range before it indexes edits_, and the refused text
        // is selected for retyping.
        if (check.field >= 0 && check.field < 2 * pairs_) platform::SelectForRetyping(*edits_[check.field]);
        return;
    }
    // Values are written only here, after all pairs passed, so a refused entry leaves every bound
    // as it was.
    for (int i = 0; i < 2 * pairs_; ++i) *bounds_[i] = check.values[i];
    QDialog::accept();
}
