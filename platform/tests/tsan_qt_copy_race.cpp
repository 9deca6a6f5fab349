// A race that the thread sanitizer must report with the project's
// suppressions in force: one thread writes pixels of ours while Qt's drawing
// library copies them on another, with nothing between them. Qt's side is a
// memcpy that Qt's own code calls (QImage::copy, in libQt6Gui), the kind of
// call that the suppressions once let go for every Qt library.
#include <QImage>

#include <cstdio>
#include <thread>

namespace {
unsigned char pixels[16 * 16 * 4];
}  // namespace

int main() {
    std::thread writer([] {
        for (unsigned i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i);
    });
    const QImage copy = QImage(pixels, 16, 16, QImage::Format_ARGB32).copy();
    writer.join();
    std::printf("copied %d bytes\n", static_cast<int>(copy.sizeInBytes()));
    return 0;
}
