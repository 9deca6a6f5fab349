// Every dialog of the workstation as it opens, at the sizes its template
// gives in dialog units: no text of a label, check box, radio button, group
// box or button is cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/qt_text.h"
#include "platform/testing/clipped_texts.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/display/set_bnd_values_dlg.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/main_window/about_dlg.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/patient_info_dlg.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/qcd_segment_time_set.h"
#include "workstation/pumps/infus_entry_dlgs.h"
#include "workstation/pumps/infus_manage_dlg.h"
#include "workstation/vitals/set_value_by_hands_dlg.h"

namespace {

using DialogTexts = WindowFixture;

// Each dialog is built, shown, and given one pass of events before its texts are checked. It is
// then hidden, and destroyed at the end of its turn.
TEST_F(DialogTexts, NoTextOfAnyDialogIsCutOff) {
    CKavrelDlg main;  // the pump dialogs read its panels
    // The four pump dialogs get the main window's pumps through this pointer. `main` outlives
    // every dialog made in the loop.
    MainWindowPumps* pumps = &main.Pumps();
    // Ten lines, matching the count of 10 that the patient-information dialog is given. They are
    // captured by reference.
    std::string lines[10];
    // Eleven labels, of which only the first two hold text. In `values` the entries after 0 and 1
    // are zero-initialised.
    const char* labels[11] = {"Муж", "Жен", "", "", "", "", "", "", "", "", ""};
    const double values[11] = {0, 1};
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Dialog dialogs[] = {
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"parameters", [] { return std::make_unique<QCDGlobalParameters>(); }},
        {"patient information", [&] { return std::make_unique<QCD_CommonPatientInfoSet>(lines, 10); }},
        {"fonts and colours",
         [] {
             // scale_flag is set before OnInitDialog, so initialisation already sees it.
             auto dialog = std::make_unique<QCD_FontSetForSpecificDataType>(&HeartRateDisplay, "ЧСС/ЭКГ");
             dialog->scale_flag = 1;
             dialog->OnInitDialog();
             return dialog;
         }},
        {"bounds",
         [] {
             // The six bounds are passed in pairs of label and field, b[0] to b[5], all from the
             // pressure display record.
             float* b = PressureDisplay.bounds;
             auto dialog = std::make_unique<QCSetBndValues>("НД min", &b[0], "НД max", &b[1], "ВД min", &b[2],
                                                            "ВД max", &b[3], "СД min", &b[4], "СД max", &b[5],
                                                            "Пороговые значения для давления");
             dialog->OnInitDialog();
             return dialog;
         }},
        {"manual entry",
         [] {
             // 36.6 lies inside the bounds 1 to 300 that the dialog is given.
             auto dialog = std::make_unique<QCD_SetValueByHands>("значение температуры (в ручном режиме)", 36.6f,
                                                                 1.0f, 300.0f);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"manual entry of the pressure",
         [] {
             // The pressure variant takes a pair of values, 120 and 80, and a label with parts
             // separated by slashes.
             auto dialog = std::make_unique<QCD_SetValueByHands>(
                 "значение давления (в ручном режиме)/верхнее давление/нижнее давление",
                 std::pair<float, float>(120, 80), 1.0f, 300.0f);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"trend interval", [] { return std::make_unique<QCD_SegmentTimeSet>(); }},
        {"number entry",
         [] {
             auto dialog = std::make_unique<QCD_InputDoubleValue>("Введите массу пациента", 10, 250);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"choice",
         [&] {
             auto dialog = std::make_unique<QCD_FSelect>("Пол", labels, values);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"pump control",
         [&] {
             // Pump 2 here; the other pump dialogs use pump 1.
             auto dialog = std::make_unique<QCD_InfusManage>(2, pumps, nullptr);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"pump run time",
         [&] {
             // 3725 seconds is 1 h 2 min 5 s.
             auto dialog = std::make_unique<QCDInfus_SetTime>(1, pumps, 3725, nullptr);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"pump rate",
         [&] {
             auto dialog = std::make_unique<QCDInfus_SetVelocity>(1, pumps, nullptr);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"pump dose",
         [&] {
             auto dialog = std::make_unique<QCDInfus_SetVolume>(1, pumps, nullptr);
             dialog->OnInitDialog();
             return dialog;
         }},
    };
    // The name goes into SCOPED_TRACE, so a failure names the dialog it came from.
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog = d.make();
        dialog->show();
        // Lets the shown dialog lay out and paint before its texts are measured.
        QApplication::processEvents();
        // Comparing with an empty vector makes a failure print the texts that were cut off.
        EXPECT_EQ(platform::ClippedTexts(*dialog), std::vector<std::string>{});
        dialog->hide();
    }
}

}  // namespace
