// The workstation Kavrel.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qt/application.h"
#include "platform/qt/font_config_load.h"
#include "workstation/command_line.h"
#include "workstation/kavrel_app.h"
#include "workstation/state_dump.h"

namespace {

bool HasScreen() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string name = platform ? platform : "";
    if (name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    // The program reads its own arguments; Qt sees none of them.
    ProgramCommandLine command_line;
    SplitProgramCommandLine(argc, argv, command_line);
    theApp.arguments = command_line.arguments;
    // Help asked for where no screen shows the usage box: it is printed, and
    // the program ends instead of waiting on a box no one can see.
    if (AsksForHelpFirst(command_line.arguments) && !HasScreen()) {
        PrintCommandLineUsage();
        std::_Exit(0);
    }
    // The font configuration loads beside the toolkit's start; the first
    // window waits for it.
    platform::StartFontConfigLoad();
    QApplication application(command_line.qt_argc, command_line.qt_argv);
    platform::InitApplication();
    platform::WaitFontConfigLoad();
    StartStateDumpFromEnvironment();
    theApp.InitInstance();
    // The main window has closed and its closing steps are done. Threads of a
    // running protocol or of a link may still run: end the process now, so
    // that none of them meets a destroyed object.
    std::fflush(nullptr);
    std::_Exit(0);
}
