#include "platform/qt/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

#include "platform/console.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/qt/deferred_icons.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_text.h"

namespace platform {
namespace {

QMessageBox* MakeBox(const std::string& text, const std::string& caption, int type, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(ToQString(caption));
    box->setText(ToQString(text));
    const int buttons = type & 0xF;
    const bool second = (type & MB_DEFBUTTON2) != 0;
    if (buttons == MB_OKCANCEL) {
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(second ? QMessageBox::Cancel : QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == MB_YESNO) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
    }
    return box;
}

// A box closed without a button answers as its safe button does.
int Answer(int result, int type) {
    const int buttons = type & 0xF;
    switch (result) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Cancel: return IDCANCEL;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        default: return buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
}

int ShowQtMessageBox(const std::string& text, const std::string& caption, int type) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return ConsoleMessageBox(text, caption, type);
    if (IsGuiThread()) {
        // Asked by a window's own command: modal to that window only, so
        // that the windows beside it (a protocol's dialogs) stay usable.
        std::unique_ptr<QMessageBox> box(MakeBox(text, caption, type, QApplication::activeWindow()));
        return Answer(ExecWindowModal(*box), type);
    }
    // Asked by another thread (a protocol block, the protocol library): a
    // box of its own that takes the focus while the thread waits.
    return WaitForDialog<int>([&] {
        QMessageBox* box = MakeBox(text, caption, type, nullptr);
        // A message box makes itself modal; this one stands beside the others.
        box->setWindowModality(Qt::NonModal);
        return box;
    },
                              [type](QDialog&, int result) { return Answer(result, type); });
}

// Shown once the event loop runs, as a window of its own that nothing waits for.
void ShowQtMessageBoxWithoutWaiting(const std::string& text, const std::string& caption) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ConsoleMessageBox(text, caption, MB_OK);
        return;
    }
    PostToGuiThread([text, caption] {
        QMessageBox* box = MakeBox(text, caption, MB_OK, nullptr);
        box->setWindowModality(Qt::NonModal);
        ShowWithoutWaiting(box);
    });
}

}  // namespace

void InitApplication() {
    SetNumericLocaleC();
    // Qt's own font, colour and file dialogs, never the desktop's: those speak
    // Russian with the programs, open over the window that asked and give it
    // the keyboard back, and take a file name that does not exist yet.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    DeferExtensionIcons();
    SetMessageBoxGuiHandler(ShowQtMessageBox);
    SetMessageBoxWithoutWaitingGuiHandler(ShowQtMessageBoxWithoutWaiting);
    KeepKeyboardOutOfBlockedWindows();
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
