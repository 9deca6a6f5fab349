#include "platform/qt/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "platform/console.h"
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
        const bool second = (type & MB_DEFBUTTON2) != 0;
        if (buttons == MB_OKCANCEL) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(second ? QMessageBox::Cancel : QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
        } else if (buttons == MB_YESNO) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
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
    LoadQtTranslation();
}

bool LoadQtTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // The programs speak Russian whatever the desktop's language is; Qt's
    // own texts (standard buttons, the font, colour and file dialogs) too.
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        ConsoleWrite("Перевод Qt (qtbase_ru.qm) не найден в " + FromQString(folder) +
                     ": стандартные кнопки и диалоги будут на английском\n");
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace platform
