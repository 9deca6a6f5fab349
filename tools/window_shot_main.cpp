// What an X server shows of one window, read back from the server itself
// (the window's pixels on the screen, not what the program meant to draw),
// for the end-to-end tests on a virtual X display: the number of distinct
// colours in it, so that a window left unpainted (one colour, black) is
// told from a drawn one, and optionally the picture as a PNG.
// Usage: window-shot WINDOW_ID [FILE.png]    (prints "colours N WIDTHxHEIGHT")
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window-shot WINDOW_ID [FILE.png]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long id = std::strtoull(argv[1], &end, 0);
    if (!end || *end) {
        std::fprintf(stderr, "window-shot: %s is no window id\n", argv[1]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen ? screen->grabWindow(static_cast<WId>(id)).toImage() : QImage();
    if (image.isNull()) {
        std::fprintf(stderr, "window-shot: window %s could not be read\n", argv[1]);
        return 1;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
    if (argc > 2 && !image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "window-shot: %s could not be written\n", argv[2]);
        return 1;
    }
    std::printf("colours %lld %dx%d\n", static_cast<long long>(colours.size()), image.width(), image.height());
    return 0;
}
