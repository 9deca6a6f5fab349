#include "platform/qt/application.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

namespace platform {
namespace {

int ShowQtMessageBox(const std::string& text, const std::string& caption, int type) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return ConsoleMessageBox(text, caption, type);
    return CallOnGuiThread([&]() -> int {
        // No parent: the box stands on its own, and the window that asked
        // stays usable, as a box asked for by a worker thread should.
        QMessageBox box;
        box.setWindowTitle(ToQString(caption));
        box.setText(ToQString(text));
        const int buttons = type & 0xF;
        if (buttons == MB_OKCANCEL) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
        } else if (buttons == MB_YESNO) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        switch (box.exec()) {
            case QMessageBox::Ok: return IDOK;
            case QMessageBox::Cancel: return IDCANCEL;
            case QMessageBox::Yes: return IDYES;
            case QMessageBox::No: return IDNO;
            default: return buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
        }
    });
}

}  // namespace

void InitApplication() {
    SetNumericLocaleC();
    SetMessageBoxGuiHandler(ShowQtMessageBox);
}

}  // namespace platform
