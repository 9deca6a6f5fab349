#include "workstation/main_window/screenshot_scene.h"

#include <cmath>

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

}  // namespace

void ShowScreenshotScene(CKavrelDlg& window) {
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
