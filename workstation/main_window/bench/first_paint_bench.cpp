// How long the main window takes from the start of its program to the end
// of its first paint, beside a plain Qt window of the same size (the
// toolkit's own floor: a program that makes a window, shows it and fills it
// black in its first paint) and beside that window as a window of text (a
// menu bar above it, a line of text in its first paint: what the toolkit's
// first text and menus cost), in alternating runs on the platform that
// QT_QPA_PLATFORM names (offscreen when it names none: with xcb and DISPLAY
// set, on that X server).
// Each run is a fresh process of this program: the time runs on the steady
// clock from just before the process is started (the parent hands it over
// in the environment) to the end of the first paint of the window's client
// area; the main window is set up as the program sets it up before showing
// it (OnInitDialog), in a scratch data root. The medians and the main
// window's ratios to them are printed.
// Usage: main_window_first_paint_bench [RUNS [WIDTH HEIGHT]]
//        (default 15 1920 1080)
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/application.h"
#include "platform/qt/font_config_load.h"
#include "platform/testing/temp_folder.h"
#include "tools/plain_window.h"
#include "workstation/globals.h"
#include "workstation/main_window/kavrel_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;

using tools::PlainWindow;
using tools::TextWindow;

enum class Kind { kMain, kPlain, kText };

// Marks the end of the first paint of the widget it watches: the paint
// event is handed to the widget from here, and the time taken after it.
class FirstPaint : public QObject {
public:
    bool done = false;
    Clock::time_point at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done) return false;
        watched->event(event);
        at = Clock::now();
        done = true;
        return true;
    }
};

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// From the start time in the environment to the end of the first paint.
double WaitForFirstPaint(FirstPaint& paint) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
    while (!paint.done && Clock::now() < give_up) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!paint.done) {
        std::fprintf(stderr, "no first paint\n");
        std::exit(1);
    }
    const char* start = std::getenv("FIRST_PAINT_START_NS");
    const int64_t start_ns = start ? std::atoll(start) : 0;
    const int64_t end_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(paint.at.time_since_epoch()).count();
    return static_cast<double>(end_ns - start_ns) / 1e6;
}

// One run in this process: prints the milliseconds to the first paint.
int Child(Kind kind, int argc, char** argv, int width, int height) {
    const bool main_window = kind == Kind::kMain;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window's program starts as the workstation does.
    if (main_window) platform::StartFontConfigLoad();
    QApplication app(argc, argv);
    FirstPaint paint;
    double ms = 0;
    if (main_window) {
        platform::InitApplication();
        platform::WaitFontConfigLoad();
        platform::SetMessageBoxGuiHandler(platform::ConsoleMessageBox);
        DataRoot = std::filesystem::current_path().string() + "/";
        CKavrelDlg dlg;
        dlg.ClientArea()->installEventFilter(&paint);
        dlg.OnInitDialog();
        dlg.resize(width, height);
        dlg.show();
        ms = WaitForFirstPaint(paint);
    } else if (kind == Kind::kText) {
        TextWindow window;
        window.Area()->installEventFilter(&paint);
        window.resize(width, height);
        window.show();
        ms = WaitForFirstPaint(paint);
    } else {
        PlainWindow window;
        window.installEventFilter(&paint);
        window.resize(width, height);
        window.show();
        ms = WaitForFirstPaint(paint);
    }
    std::printf("%.3f\n", ms);
    return 0;
}

// Starts this program for one run and reads its figure.
const char* KindName(Kind kind) { return kind == Kind::kMain ? "main" : kind == Kind::kText ? "text" : "plain"; }

double Run(const std::string& self, Kind kind, int width, int height) {
    const std::string command = "FIRST_PAINT_START_NS=" + std::to_string(NowNs()) + " '" + self + "' --child " +
                                KindName(kind) + " " + std::to_string(width) + " " +
                                std::to_string(height) + " 2>/dev/null";
    FILE* child = ::popen(command.c_str(), "r");
    double ms = -1;
    if (!child || std::fscanf(child, "%lf", &ms) != 1) ms = -1;
    if (child) ::pclose(child);
    if (ms < 0) {
        std::fprintf(stderr, "a run gave no figure: %s\n", command.c_str());
        std::exit(1);
    }
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        const Kind kind = std::strcmp(argv[2], "main") == 0   ? Kind::kMain
                          : std::strcmp(argv[2], "text") == 0 ? Kind::kText
                                                              : Kind::kPlain;
        return Child(kind, argc, argv, std::atoi(argv[3]), std::atoi(argv[4]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // The main window reads and writes its settings in a scratch folder.
    platform::test::TempFolder scratch("kavrel-first-paint-bench");
    if (!scratch.Ok()) return 1;
    std::filesystem::create_directory(scratch.Join("pars"));
    scratch.Enter();

    // One of each first, untimed: the files' first reads fall there.
    for (const Kind kind : {Kind::kPlain, Kind::kMain, Kind::kText}) Run(self, kind, width, height);
    std::vector<double> plain, main_window, text;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(Run(self, Kind::kPlain, width, height));
        main_window.push_back(Run(self, Kind::kMain, width, height));
        text.push_back(Run(self, Kind::kText, width, height));
    }
    const double p = Median(plain), m = Median(main_window), t = Median(text);
    std::printf("first paint at %dx%d, median of %d alternating runs: main window %.1f ms, plain window %.1f ms, "
                "ratio %.2f\n",
                width, height, runs, m, p, m / p);
    std::printf("beside the plain window as a window of text (a menu bar, a line of text): %.1f ms, ratio %.2f\n", t,
                m / t);
    return 0;
}
