// How fast a curve panel takes samples and draws itself.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <climits>

#include "platform/qt/application.h"
#include "platform/qt/qt_device_context.h"
#include "workstation/panels/curve_draw_data.h"

namespace {

void BM_AddValue(benchmark::State& state) {
    CurveDrawData panel("ЭКГ#1", &HeartRateDisplay, 1000, 512, nullptr);
    int v = 0;
    for (auto _ : state) {
        panel.AddValue(v);
        v = (v + 7) & 0xFF;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddValue);

// A full ring of a varying wave in a panel of the size the main window gives
// a curve panel (the placeholder's 286 x 103).
void BM_DrawPanel(benchmark::State& state) {
    CurveDrawData panel("ЭКГ#1", &HeartRateDisplay, 1000, 512, nullptr);
    panel.rect = {0, 0, 286, 103};
    panel.LayoutButtons();
    for (int k = 0; k < 1000; ++k) panel.AddValue((k * 37) % 200 - 100);
    QImage image(286, 103, QImage::Format_RGB32);
    for (auto _ : state) {
        platform::QtDeviceContext dc(&image);
        panel.Draw(dc);
    }
}
BENCHMARK(BM_DrawPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
