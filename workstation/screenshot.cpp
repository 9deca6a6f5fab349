// Renders the main window offscreen into a PNG file:
//   kavrel_screenshot <file.png> [width height]
// It builds the window as the program does, in the current directory and
// data root it is given (scripts/screenshot.sh gives it fresh ones), and
// shows it with sample vital values, curves, patient lines, messages and
// pump values.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/qt/application.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/screenshot_scene.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::InitApplication();
    // Nobody looks at an offscreen window: boxes go to the console.
    platform::SetMessageBoxGuiHandler(platform::ConsoleMessageBox);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    CKavrelDlg window;
    window.OnInitDialog();
    ShowScreenshotScene(window);
    if (argc == 4) window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
