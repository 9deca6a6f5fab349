// Shows a window with a menu bar whose menus fit, paints it, and prints how
// many image format plugins the process has loaded by then:
// "image format plugins: N". With --toolkit-style the application keeps the
// style the toolkit chose instead of the one the programs set up.
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "platform/qt/application.h"

namespace {

int LoadedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) plugins.insert(line.mid(line.indexOf('/')));
    return static_cast<int>(plugins.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "--toolkit-style") != 0) platform::InitApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar(&window);
    for (const char* title : {"Алгоритмы", "Установки", "Монитор"}) bar->addMenu(QString::fromUtf8(title));
    layout->setMenuBar(bar);
    window.resize(640, 200);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 2;
    window.grab();
    std::printf("image format plugins: %d\n", LoadedImagePlugins());
    return 0;
}
