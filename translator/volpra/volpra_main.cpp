// The translator Volpra. It takes no command line.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "logwindow/log_settings.h"
#include "platform/qt/application.h"
#include "translator/volpra/volpra_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::InitApplication();
    SelectLogSettings(kTranslatorLogSettings);
    theApp.InitInstance();
    // The window has closed and stopped the log threads; end without
    // running global destructors under a log thread that may still be ending.
    std::fflush(nullptr);
    std::_Exit(0);
}
