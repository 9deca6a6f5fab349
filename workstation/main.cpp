// The workstation Kavrel.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/application.h"
#include "platform/text.h"
#include "workstation/kavrel_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::InitApplication();
    // Qt has taken its own options out of argv; the rest are the program's.
    for (int i = 1; i < argc; ++i) theApp.arguments.push_back(platform::Utf8ToCp1251(argv[i]));
    theApp.InitInstance();
    // The main window has closed and its closing steps are done. Threads of a
    // running protocol or of a link may still run: end the process now, so
    // that none of them meets a destroyed object.
    std::fflush(nullptr);
    std::_Exit(0);
}
