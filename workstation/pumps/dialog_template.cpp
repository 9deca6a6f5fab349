/*
 * Builds a dialog's controls from dialog-unit rectangles: the constructor fixes the dialog's size,
 * and each factory creates its widget as a child of the dialog, so Qt deletes it with the dialog,
 * then hands it to Place, which names it by id and converts its rectangle to pixels with the
 * dialog's current font.
 */
#include "workstation/pumps/dialog_template.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_text.h"

DialogTemplate::DialogTemplate(QDialog* dialog, int width, int height) : dialog_(dialog) {
    dialog->setFixedSize(platform::DialogUnitsToPixels(dialog->font(), width, height));
}

void DialogTemplate::Place(QWidget* control, int id, int x, int y, int width, int height) {
    // Id 0 leaves the control unnamed, as labels and group boxes always do.
    if (id != 0) control->setObjectName(QString::number(id));
    control->setGeometry(platform::DialogRectToPixels(dialog_->font(), x, y, width, height));
}

QPushButton* DialogTemplate::Button(int id, const char* text, int x, int y, int width, int height) {
    auto* button = new QPushButton(platform::ToQString(text), dialog_);
    button->setAutoDefault(false);
    Place(button, id, x, y, width, height);
    return button;
}

QLineEdit* DialogTemplate::Edit(int id, int x, int y, int width, int height, bool readOnly) {
    auto* edit = new QLineEdit(dialog_);
    edit->setReadOnly(readOnly);
    Place(edit, id, x, y, width, height);
    return edit;
}

QLabel* DialogTemplate::Label(const char* text, int x, int y, int width, int height) {
    auto* label = new QLabel(platform::ToQString(text), dialog_);
    Place(label, 0, x, y, width, height);
    return label;
}

QRadioButton* DialogTemplate::Radio(int id, const char* text, int x, int y, int width, int height) {
    auto* radio = new QRadioButton(platform::ToQString(text), dialog_);
    Place(radio, id, x, y, width, height);
    return radio;
}

QGroupBox* DialogTemplate::GroupBox(const char* text, int x, int y, int width, int height) {
    auto* box = new QGroupBox(platform::ToQString(text), dialog_);
    Place(box, 0, x, y, width, height);
    // Lowered below its siblings, so controls created earlier still draw and take clicks over the
    // frame.
    box->lower();
    return box;
}
