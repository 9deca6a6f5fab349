// The toolkit's own floor for the workstation's figures: a plain Qt window
// of the given size that repaints itself whole 25 times a second, filling
// itself black, as the workstation's main window repaints while it streams.
// scripts/measure-cpu.sh runs it beside the workstation.
// Usage: plain-window [WIDTH HEIGHT]    (default 1920 1080)
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "tools/plain_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 1920;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    tools::PlainWindow window;
    window.setWindowTitle(QStringLiteral("plain-window"));
    window.resize(width > 0 ? width : 1920, height > 0 ? height : 1080);
    window.show();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });
    repaint.start(40);
    return app.exec();
}
