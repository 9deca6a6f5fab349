#include "workstation/main_window/screenshot_scene.h"

#include <cmath>
#include <ctime>

#include "platform/clock.h"

#include "workstation/links/infusomat.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/pumps/infus_draw_data.h"
#include "workstation/pumps/pump_runs.h"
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
    WriteVital(VitalValues.mean, 87);
    WriteVital(VitalValues.respiration, 16);
    KavrelPanels& panels = window.Panels();
    for (int k = 0; k < 900; ++k) {
        panels.Spo2Wave().AddValue(PulseSample(k));
        panels.Ecg(1).AddValue(EcgSample(k));
        panels.Ecg(2).AddValue(EcgSample(k + 3) / 2);
    }
    window.PatientInfoLines[0] = "Пациент: Иванов И.И.";
    window.PatientInfoLines[1] = "Палата 4, койка 2";
    // Pump 1 runs 10 мл/час for 90 minutes, started by the program half an
    // hour ago, and the CAN bus reports a pump running (which pump, its
    // status does not say: it lands on the first panel); pump 2 has a dose
    // of 0.5 л for 30 minutes entered; pump 3 is as a fresh start leaves it.
    struct SamplePump {
        int amountUnit, timeUnit;
        double rate, dose;
        int seconds;
        int motion, value;
    };
    const SamplePump samples[2] = {{kUnitMl, kUnitHour, 10, UnsetValue, 5400, 10, 12},
                                   {kUnitL, kUnitMin, UnsetValue, 500, 1800, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        InfusDrawData& pump = window.InfusData[i];
        const SamplePump& sample = samples[i];
        pump.amountUnit = sample.amountUnit;
        pump.timeUnit = sample.timeUnit;
        pump.SetTime(sample.seconds);
        if (sample.rate != UnsetValue) pump.SetRate(sample.rate);
        else pump.SetVolume(sample.dose);
        pump.rateText = RateText(pump.rate, pump.amountUnit, pump.timeUnit);
        pump.doseText = DoseText(pump.dose, pump.amountUnit);
        pump.timeText = TimeText(pump.runTime);
    }
    window.SetPumpMotion(0, samples[0].motion, 0, samples[0].value);
    // The start is dated by the clock that stamps the shown lines, so that a
    // scene painted twice reads the same.
    const std::time_t started = ShowStrClock().Get().WallNow() - 1800;
    PumpRun run{PumpRun::kStarted, kPumpKindCan, 10, kUnitMl, kUnitHour, started, started + 5400};
    window.InfusData[0].sentText = SentLine(run);
    AddShowStr("Запущен алгоритм 'Пример'");
    AddShowStr("\x01" "Вызов врача: SpO2 ниже нормы");
    AddShowStr("Давление измерено");
}
