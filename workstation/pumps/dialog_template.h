// Controls placed as a dialog template places them: positions and sizes in
// dialog units of the dialog's font, each control named by its identifier
// ("1" OK, "2" Cancel, "135", ...), so that tests find them by number.
#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class DialogTemplate {
public:
    // Gives the dialog its fixed size of `width` x `height` dialog units.
    DialogTemplate(QDialog* dialog, int width, int height);

    // A push button that takes no default role from the keyboard focus.
    QPushButton* Button(int id, const char* text, int x, int y, int width, int height);
    // A one-line edit; a read-only one cannot be typed into.
    QLineEdit* Edit(int id, int x, int y, int width, int height, bool readOnly = false);
    QLabel* Label(const char* text, int x, int y, int width, int height);
    QRadioButton* Radio(int id, const char* text, int x, int y, int width, int height);
    QGroupBox* GroupBox(const char* text, int x, int y, int width, int height);

private:
    void Place(QWidget* control, int id, int x, int y, int width, int height);
    QDialog* dialog_;
};
