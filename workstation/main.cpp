// The workstation Kavrel.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/application.h"
#include "workstation/command_line.h"
#include "workstation/kavrel_app.h"
#include "workstation/state_dump.h"

int main(int argc, char** argv) {
    // The program reads its own arguments; Qt sees none of them.
    ProgramCommandLine command_line;
    SplitProgramCommandLine(argc, argv, command_line);
    theApp.arguments = command_line.arguments;
    QApplication application(command_line.qt_argc, command_line.qt_argv);
    platform::InitApplication();
    StartStateDumpFromEnvironment();
    theApp.InitInstance();
    // The main window has closed and its closing steps are done. Threads of a
    // running protocol or of a link may still run: end the process now, so
    // that none of them meets a destroyed object.
    std::fflush(nullptr);
    std::_Exit(0);
}
