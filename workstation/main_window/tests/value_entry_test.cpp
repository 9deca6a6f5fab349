// The value boxes of the main window take a click through the window and
// open the manual entry of their value; the parameters dialog's display
// settings reach the main window's next paint.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/display/testing/font_choice_hooks.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/vitals/set_value_by_hands_dlg.h"
#include "workstation/vitals/vital_values.h"

namespace {

using dialog_input::Press;
using dialog_input::WhenModal;

class ValueEntry : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        VitalValues = VitalValueSet{};
        dlg_ = std::make_unique<CKavrelDlg>();
        ASSERT_TRUE(dlg_->OnInitDialog());
        dlg_->resize(1200, 700);
        ASSERT_TRUE(dialog_input::ShowActive(dlg_.get()));
        dlg_->ClientArea()->repaint();
    }
    void TearDown() override {
        dlg_.reset();
        SetFontColourChooserForTests({});
        VitalValues = VitalValueSet{};
        WindowFixture::TearDown();
    }
    // Clicks the middle of a value box as the painting last placed it.
    void ClickBox(const DataTypeDisplay& display) {
        const platform::Point centre = display.boxRect.CenterPoint();
        dialog_input::Click(dlg_->ClientArea(), QPoint(centre.x, centre.y));
    }
    // Pixels of a colour inside a value box in the window's back buffer.
    int PixelsIn(const DataTypeDisplay& display, COLORREF colour) const {
        const QImage& image = dlg_->BackBuffer();
        const platform::Rect& r = display.boxRect;
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (platform::FromQColor(image.pixelColor(x, y)) == colour) ++count;
        return count;
    }

    std::unique_ptr<CKavrelDlg> dlg_;
};

QLineEdit* Edit(QWidget* dlg, int id) { return dlg->findChild<QLineEdit*>(QString::number(id)); }
std::string Text(QWidget* dlg, int id) { return platform::FromQString(Edit(dlg, id)->text()); }

TEST_F(ValueEntry, EachOneValueBoxOpensItsEntryAndStoresTheValue) {
    WriteVital(VitalValues.heartRate, 60);
    WriteVital(VitalValues.spo2, 97);
    WriteVital(VitalValues.temperature, 36.6f);
    struct Case {
        DataTypeDisplay* display;
        const char* text;
        const char* shown;
        const char* typed;
        float VitalValueSet::*value;
        float stored;
    };
    const Case cases[] = {
        {&HeartRateDisplay, "значение ЧСС (в ручном режиме)", "60", "72", &VitalValueSet::heartRate, 72},
        {&SpO2Display, "значение SpO2 (в ручном режиме)", "97", "88", &VitalValueSet::spo2, 88},
        {&TemperatureDisplay, "значение температуры (в ручном режиме)", "36.6", "38.5", &VitalValueSet::temperature, 38.5f},
        {&RespirationDisplay, "значение ЧДД (в ручном режиме)", "-1", "18", &VitalValueSet::respiration, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool opened = false;
        WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
            opened = true;
            EXPECT_EQ(entry->parentWidget(), dlg_.get());
            EXPECT_EQ(Text(entry, 136), c.text);
            EXPECT_EQ(Text(entry, 135), c.shown);
            EXPECT_FALSE(Edit(entry, 137)->isVisible());
            dialog_input::TypeText(c.typed);
            Press(Qt::Key_Return);
        });
        ClickBox(*c.display);
        EXPECT_TRUE(opened);
        EXPECT_FLOAT_EQ(ReadVital(VitalValues.*c.value), c.stored);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ValueEntry, PressureBoxTakesUpperAsSystolicAndLowerAsDiastolic) {
    WriteVital(VitalValues.systolic, 120);
    WriteVital(VitalValues.diastolic, 80);
    WriteVital(VitalValues.mean, 93);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        EXPECT_EQ(platform::FromQString(entry->windowTitle()), "значение давления (в ручном режиме)");
        EXPECT_EQ(Text(entry, 136), "верхнее давление");
        EXPECT_EQ(Text(entry, 135), "120");
        EXPECT_EQ(Text(entry, 138), "нижнее давление");
        EXPECT_EQ(Text(entry, 137), "80");
        dialog_input::TypeText("130");
        dialog_input::Retype(Edit(entry, 137), "85");
        Press(Qt::Key_Return);
    });
    ClickBox(PressureDisplay);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.systolic), 130);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.diastolic), 85);
    // The mean belongs to the new pair, never to the older measurement.
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.mean), 100);

    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("120");
        dialog_input::Retype(Edit(entry, 137), "70");
        Press(Qt::Key_Return);
    });
    ClickBox(PressureDisplay);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.systolic), 120);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.diastolic), 70);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.mean), 86);
}

TEST_F(ValueEntry, CancelAndRefusedEntriesStoreNothing) {
    WriteVital(VitalValues.heartRate, 60);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands*) {
        dialog_input::TypeText("500");
        Press(Qt::Key_Return);  // refused: the dialog stays
        Press(Qt::Key_Escape);
    });
    ClickBox(HeartRateDisplay);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Значение выходит за допустимые пределы: от 1 до 300");
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.heartRate), 60);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A click beside the boxes opens nothing.
    const platform::Rect& box = HeartRateDisplay.boxRect;
    dialog_input::Click(dlg_->ClientArea(), QPoint(box.left - 3, box.top - 3));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A decimal comma counts as the point; after a refusal the field's text is
// selected, so the value typed next replaces it instead of being appended.
TEST_F(ValueEntry, ADecimalCommaCountsAndARefusedValueIsTypedOver) {
    WriteVital(VitalValues.temperature, 36);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("36,6");
        Press(Qt::Key_Return);
        if (entry->isVisible()) entry->reject();  // refused: the test goes on
    });
    ClickBox(TemperatureDisplay);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.temperature), 36.6f);

    WriteVital(VitalValues.heartRate, 60);
    std::string typed_over;
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("0x48");
        Press(Qt::Key_Return);  // refused: no decimal number
        dialog_input::TypeText("500");
        Press(Qt::Key_Return);  // refused: out of range
        dialog_input::TypeText("72");
        typed_over = Text(entry, 135);
        Press(Qt::Key_Return);
        if (entry->isVisible()) entry->reject();
    });
    ClickBox(HeartRateDisplay);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Значение не задано: \"0x48\" - не число");
    EXPECT_EQ(boxes_[1].text, "Значение выходит за допустимые пределы: от 1 до 300");
    EXPECT_EQ(typed_over, "72");
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.heartRate), 72);
}

// SpO2 is a percentage: above 100 is refused as out of range, and the
// dialog stays open with the refused text selected, so what is typed next
// replaces it.
TEST_F(ValueEntry, SpO2Above100IsRefused) {
    WriteVital(VitalValues.spo2, 97);
    std::string selected;
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("300");
        Press(Qt::Key_Return);
        EXPECT_TRUE(entry->isVisible());
        selected = platform::FromQString(Edit(entry, 135)->selectedText());
        dialog_input::TypeText("101");
        Press(Qt::Key_Return);
        dialog_input::TypeText("100");
        Press(Qt::Key_Return);
    });
    ClickBox(SpO2Display);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Значение выходит за допустимые пределы: от 1 до 100");
    EXPECT_EQ(boxes_[1].text, "Значение выходит за допустимые пределы: от 1 до 100");
    EXPECT_EQ(selected, "300");
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.spo2), 100);
}

// "верхнее" 80 with "нижнее" 120 is no pressure: nothing is stored.
TEST_F(ValueEntry, AnUpperPressureBelowTheLowerIsNotStored) {
    WriteVital(VitalValues.systolic, 120);
    WriteVital(VitalValues.diastolic, 80);
    WriteVital(VitalValues.mean, 93);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("80");
        dialog_input::Retype(Edit(entry, 137), "120");
        Press(Qt::Key_Return);
        EXPECT_TRUE(entry->isVisible());
        Press(Qt::Key_Escape);
    });
    ClickBox(PressureDisplay);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Верхнее давление меньше нижнего");
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.systolic), 120);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.diastolic), 80);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.mean), 93);
}

// The window shows an entry at once: the grey of a missing value gives way
// to the value's colour as soon as the dialog has closed (a few grey pixels
// may stay where the label's edges are smoothed).
TEST_F(ValueEntry, TheWindowRepaintsAtOnceAfterAnEntry) {
    const int grey_before = PixelsIn(SpO2Display, DataTypeDisplay::kNoValueColour);
    ASSERT_GT(grey_before, 20);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands*) {
        dialog_input::TypeText("95");
        Press(Qt::Key_Return);
    });
    ClickBox(SpO2Display);
    ASSERT_FLOAT_EQ(ReadVital(VitalValues.spo2), 95);
    QApplication::processEvents();
    EXPECT_LT(PixelsIn(SpO2Display, DataTypeDisplay::kNoValueColour), grey_before / 4);
    EXPECT_GT(PixelsIn(SpO2Display, SpO2Display.ValueColour(95)), 20);
}

// A monitor reading after an entry replaces it by the sinks' rules.
TEST_F(ValueEntry, AMonitorReadingAfterwardsReplacesTheEntry) {
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands*) {
        dialog_input::TypeText("72");
        Press(Qt::Key_Return);
    });
    ClickBox(HeartRateDisplay);
    WhenModal<QCD_SetValueByHands>([&](QCD_SetValueByHands* entry) {
        dialog_input::TypeText("140");
        dialog_input::Retype(Edit(entry, 137), "90");
        Press(Qt::Key_Return);
    });
    ClickBox(PressureDisplay);
    ASSERT_FLOAT_EQ(ReadVital(VitalValues.heartRate), 72);
    ASSERT_FLOAT_EQ(ReadVital(VitalValues.mean), 106);

    dlg_->Sinks().SetOximeterPulseRate(80);
    dlg_->Sinks().SetPressure(80, 120, 0);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.heartRate), 80);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.systolic), 120);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.diastolic), 80);
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.mean), 93);
}

TEST_F(ValueEntry, AChangedValueColourIsPaintedAfterTheParametersDialogCloses) {
    WriteVital(VitalValues.heartRate, 72);
    dlg_->ClientArea()->repaint();
    constexpr COLORREF kGreen = 0x00FF00;
    ASSERT_EQ(PixelsIn(HeartRateDisplay, kGreen), 0);
    ASSERT_GT(PixelsIn(HeartRateDisplay, HeartRateDisplay.ValueColour(72)), 0);
    SetFontColourChooserForTests({{}, [](COLORREF& colour) {
                                      colour = kGreen;
                                      return true;
                                  }});
    bool font_dialog = false;
    WhenModal<QCDGlobalParameters>([&](QCDGlobalParameters* parameters) {
        WhenModal<QCD_FontSetForSpecificDataType>([&](QCD_FontSetForSpecificDataType* fonts) {
            font_dialog = true;
            dialog_input::Click(fonts->findChild<QPushButton*>(QStringLiteral("150")));
            dialog_input::Click(fonts->findChild<QPushButton*>(QStringLiteral("152")));
            dialog_input::Click(fonts->findChild<QPushButton*>(QStringLiteral("1")));
        });
        dialog_input::ChooseRow(parameters->findChild<QComboBox*>(QStringLiteral("1003")), 1);
        dialog_input::Click(parameters->findChild<QPushButton*>(QStringLiteral("1")));  // "Выйти"
    });
    dlg_->OnCommand(ID_PARAMETERS);
    EXPECT_TRUE(font_dialog);
    EXPECT_EQ(HeartRateDisplay.valueColour, kGreen);
    QApplication::processEvents();
    EXPECT_GT(PixelsIn(HeartRateDisplay, kGreen), 0);
}

// A curve scale changed in the display dialog reaches the curves of its data
// type at once, while the parameters dialog is still open, and no others;
// the staff's own zoom of another type's curve stays.
TEST_F(ValueEntry, AChangedCurveScaleReachesThePanelsOfItsTypeAtOnce) {
    KavrelPanels& panels = dlg_->Panels();
    panels.Spo2Wave().scaleMin = -7;  // as the panel's zoom buttons leave it
    panels.Spo2Wave().scaleMax = 7;
    struct Seen {
        int ecg1Min = 0, ecg1Max = 0, ecg10Min = 0, trendMin = 0, waveMin = 0;
    } seen;
    WhenModal<QCDGlobalParameters>([&](QCDGlobalParameters* parameters) {
        WhenModal<QCD_FontSetForSpecificDataType>([&](QCD_FontSetForSpecificDataType* fonts) {
            dialog_input::Retype(fonts->findChild<QLineEdit*>(QStringLiteral("135")), "-30");
            dialog_input::Retype(fonts->findChild<QLineEdit*>(QStringLiteral("136")), "40");
            Press(Qt::Key_Return);
        });
        dialog_input::ChooseRow(parameters->findChild<QComboBox*>(QStringLiteral("1003")), 1);
        seen = {panels.Ecg(1).scaleMin, panels.Ecg(1).scaleMax, panels.Ecg(10).scaleMin,
                panels.Trend(0).scaleMin, panels.Spo2Wave().scaleMin};
        dialog_input::Click(parameters->findChild<QPushButton*>(QStringLiteral("1")));  // "Выйти"
    });
    dlg_->OnCommand(ID_PARAMETERS);
    ASSERT_EQ(HeartRateDisplay.scaleMin, -30);
    EXPECT_EQ(seen.ecg1Min, -30);
    EXPECT_EQ(seen.ecg1Max, 40);
    EXPECT_EQ(seen.ecg10Min, -30);
    EXPECT_EQ(seen.trendMin, -30);  // the heart-rate trend
    EXPECT_EQ(seen.waveMin, -7);
    EXPECT_EQ(panels.Spo2Wave().scaleMax, 7);
}

}  // namespace
