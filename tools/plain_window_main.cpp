// The toolkit's own floor for the workstation's figures: a plain Qt window
// of the given size that repaints itself whole 25 times a second, filling
// itself black, as the workstation's main window repaints while it streams;
// with --text, a window of text instead: a menu bar above, a line of text
// drawn at each paint. scripts/measure-cpu.sh runs both beside the
// workstation.
// Usage: plain-window [--text] [WIDTH HEIGHT]    (default 1920 1080)
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/plain_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    const int first = text ? 2 : 1;
    const int width = argc > first + 1 ? std::atoi(argv[first]) : 1920;
    const int height = argc > first + 1 ? std::atoi(argv[first + 1]) : 1080;
    std::unique_ptr<QWidget> window;
    QWidget* area = nullptr;
    if (text) {
        auto* text_window = new tools::TextWindow;
        area = text_window->Area();
        window.reset(text_window);
        window->setWindowTitle(QStringLiteral("plain-window-text"));
    } else {
        window = std::make_unique<tools::PlainWindow>();
        area = window.get();
        window->setWindowTitle(QStringLiteral("plain-window"));
    }
    window->resize(width > 0 ? width : 1920, height > 0 ? height : 1080);
    window->show();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, area, [area] { area->update(); });
    repaint.start(40);
    return app.exec();
}
