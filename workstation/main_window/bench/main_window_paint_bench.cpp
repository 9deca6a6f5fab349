// How long one paint of the whole main window takes, with every curve panel
// visible, full sample rings, every value present, ten patient lines and a
// full shown-string list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "platform/message_box.h"
#include "platform/qt/application.h"
#include "platform/testing/temp_folder.h"
#include "workstation/globals.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

// Adds exactly Capacity values, so the ring is full. Each value is (k*37+phase)%200-100, in
// -100..99; for example, k=1 with phase 0 gives -63.
void FillRing(CurveDrawData& panel, int phase) {
    for (int k = 0; k < panel.samples.Capacity(); ++k) panel.AddValue((k * 37 + phase) % 200 - 100);
}

void BM_PaintMainWindow(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    // Visibility is set after OnInitDialog, so the settings it loads cannot hide any panel.
    dlg.spo2_curve_visible = 1;
    dlg.ecg_visible.fill(1);
    dlg.trend_visible.fill(1);
    KavrelPanels& panels = dlg.Panels();
    FillRing(panels.Spo2Wave(), 0);
    for (int lead = 1; lead <= kEcgPanelCount; ++lead) FillRing(panels.Ecg(lead), lead);
    for (int trend = 0; trend < kTrendCount; ++trend) FillRing(panels.Trend(trend), 20 + trend);
    VitalValues = {72, 97, 36.6f, 70, 120, 86.6667f, 16};
    for (int i = 0; i < kPatientLineCount; ++i) dlg.PatientInfoLines[i] = "Строка сведений о пациенте";
    // The list is filled to every slot, and every tenth entry begins with the byte 0x01.
    for (int i = 0; i < kShowStrSlots; ++i) AddShowStr(i % 10 == 0 ? "\x01" "Вызов врача" : "Запущен алгоритм 'ИВЛ'");

    // The layout is sized to the image before painting, so each paint covers the whole target.
    dlg.OnSize(width, height);
    QImage screen(width, height, QImage::Format_RGB32);
    // Each iteration paints the full window into the same image. The painter is built and ended
    // inside the loop, so its set-up and end are timed too.
    for (auto _ : state) {
        QPainter painter(&screen);
        dlg.OnPaint(painter);
    }
}
BENCHMARK(BM_PaintMainWindow)->Args({1280, 720})->Args({1920, 1080})    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The platform is set before QApplication is built, since that is when Qt picks it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitApplication();
    platform::SetMessageBoxGuiHandler(platform::ConsoleMessageBox);
    // The window reads and writes its settings in a scratch folder.
    platform::test::TempFolder scratch("kavrel-paint-bench");
    if (!scratch.Ok()) return 1;
    std::filesystem::create_directory(scratch.Join("pars"));
    scratch.Enter();
    // DataRoot takes the trailing slash and is set before any benchmark builds the dialog, which
    // reads its settings from there.
    DataRoot = scratch.Path() + "/";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
