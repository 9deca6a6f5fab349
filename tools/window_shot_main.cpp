// What an X server shows of one window, read back from the server itself
// (the window's pixels on the screen, not what the program meant to draw),
// for the end-to-end tests on a virtual X display: the number of distinct
// colours in it, so that a window left unpainted (one colour, black) is
// told from a drawn one, and optionally the picture as a PNG; with --count
// RRGGBB also how many of its pixels have that colour.
// Usage: window-shot WINDOW_ID [FILE.png] [--count RRGGBB]
//   (prints "colours N WIDTHxHEIGHT", then "count M" when asked)
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window-shot WINDOW_ID [FILE.png] [--count RRGGBB]\n");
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
    const char* file = nullptr;
    long long counted = -1;
    QRgb wanted = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--count" && i + 1 < argc) {
            wanted = static_cast<QRgb>(std::strtoul(argv[++i], nullptr, 16)) | 0xFF000000u;
            counted = 0;
        } else {
            file = argv[i];
        }
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            colours.insert(pixel);
            if (counted >= 0 && pixel == wanted) ++counted;
        }
    if (file && !image.save(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr, "window-shot: %s could not be written\n", file);
        return 1;
    }
    std::printf("colours %lld %dx%d\n", static_cast<long long>(colours.size()), image.width(), image.height());
    if (counted >= 0) std::printf("count %lld\n", counted);
    return 0;
}
