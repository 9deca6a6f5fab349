// Renders the main window offscreen into a PNG file:
//   kavrel_screenshot <file.png> [width height]
// It builds the window as the program does, in the current directory and
// data root it is given (scripts/screenshot.sh gives it fresh ones), and
// shows it with sample vital values, curves, patient lines and messages.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/qt/application.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

// A heartbeat-like spike every 100 samples, and a smooth pulse wave.
int EcgSample(int k) {
    const int beat = k % 100;
    return beat == 10 ? 90 : beat == 11 ? -40 : beat > 30 && beat < 45 ? 15 : 0;
}
int PulseSample(int k) { return static_cast<int>(70 * std::sin(k * 2 * M_PI / 100)); }

void ShowSampleData(CKavrelDlg& window) {
    WriteVital(VitalValues.heartRate, 72);
    WriteVital(VitalValues.spo2, 97);
    WriteVital(VitalValues.temperature, 36.6f);
    WriteVital(VitalValues.diastolic, 70);
    WriteVital(VitalValues.systolic, 120);
    WriteVital(VitalValues.mean, 86.6667f);
    WriteVital(VitalValues.respiration, 16);
    KavrelPanels& panels = window.Panels();
    for (int k = 0; k < 900; ++k) {
        panels.Spo2Wave().AddValue(PulseSample(k));
        panels.Ecg(1).AddValue(EcgSample(k));
        panels.Ecg(2).AddValue(EcgSample(k + 3) / 2);
    }
    window.PatientInfoLines[0] = "Пациент: Иванов И.И.";
    window.PatientInfoLines[1] = "Палата 4, койка 2";
    AddShowStr("Запущен алгоритм 'Пример'");
    AddShowStr("\x01" "Вызов врача: SpO2 ниже нормы");
    AddShowStr("Давление измерено");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::InitApplication();
    // Nobody looks at an offscreen window: boxes go to the console.
    platform::SetMessageBoxGuiHandler(platform::ConsoleMessageBox);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
        return 2;
    }
    CKavrelDlg window;
    window.OnInitDialog();
    ShowSampleData(window);
    if (argc == 4) window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
