// The pump entry dialogs on their own, shown beside a main window whose
// panels they read, used through their QWindows: the keypads, the keyboard,
// the unit radios, and the OK rules.
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/real_input.h"
#include "workstation/pumps/infus_entry_dlgs.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/main_window/tests/window_input.h"
#include "workstation/pumps/main_window_pumps.h"

namespace {

using namespace window_input;

std::string Text(QLineEdit* edit) { return platform::FromQString(edit->text()); }
QLineEdit* Edit(QWidget* window, int id) { return window->findChild<QLineEdit*>(QString::number(id)); }
QPushButton* Button(QWidget* window, int id) { return window->findChild<QPushButton*>(QString::number(id)); }
QRadioButton* Radio(QWidget* window, int id) { return window->findChild<QRadioButton*>(QString::number(id)); }

class EntryDialogs : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        main_ = std::make_unique<CKavrelDlg>();
    }
    void TearDown() override {
        main_.reset();
        WindowFixture::TearDown();
    }
    // Opens the dialog as its control window would, but beside the test.
    template <class D>
    void Open(D& dialog) {
        dialog.OnInitDialog();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Clicks OK: true when the dialog closed with OK.
    static bool Ok(QDialog& dialog) {
        Click(Button(&dialog, 1));
        return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
    }
    InfusDrawData& Panel(int index) { return main_->InfusData[index]; }

    std::unique_ptr<CKavrelDlg> main_;
};

using TimeDialog = EntryDialogs;
using RateDialog = EntryDialogs;
using DoseDialog = EntryDialogs;

TEST_F(TimeDialog, OpensWithTheRunTimeAndBuildsItsSummaryAsKeysArePressed) {
    QCDInfus_SetTime d(1, &main_->Pumps(), 3725, nullptr);
    Open(d);
    EXPECT_EQ(platform::FromQString(d.windowTitle()),
              "(ID=IDD_INFUS_TIME_SET) Задание времени работы инфузионного насоса №2");
    EXPECT_EQ(d.size(), platform::DialogUnitsToPixels(d.font(), 285, 313));
    EXPECT_EQ(Text(Edit(&d, 135)), "1");
    EXPECT_EQ(Text(Edit(&d, 136)), "2");
    EXPECT_EQ(Text(Edit(&d, 137)), "5");
    EXPECT_EQ(Text(Edit(&d, 138)), "");  // until a key is pressed
    EXPECT_TRUE(Edit(&d, 138)->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
    for (int hiddenPoint : {155, 167, 179}) EXPECT_FALSE(Button(&d, hiddenPoint)->isVisible()) << hiddenPoint;

    Click(Button(&d, 180));  // "<-|" of the seconds
    EXPECT_EQ(Text(Edit(&d, 137)), "");
    EXPECT_EQ(Text(Edit(&d, 138)), "1ч 2мин ");
    Click(Button(&d, 157 + 3));  // digit 3 of the minutes
    EXPECT_EQ(Text(Edit(&d, 136)), "23");
    EXPECT_EQ(Text(Edit(&d, 138)), "1ч 23мин ");
    Click(Button(&d, 142));  // "x" of the hours
    Click(Button(&d, 169 + 9));
    EXPECT_EQ(Text(Edit(&d, 138)), "23мин 9сек ");
    // The focus stayed in the hours entry: the keypad does not take it.
    EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
    ASSERT_TRUE(Ok(d));
    EXPECT_EQ(d.runTime, 23 * 60 + 9);
}

TEST_F(TimeDialog, OkRules) {
    struct Case {
        const char *h, *m, *s;
        bool closes;
        int seconds;
    };
    const Case cases[] = {
        {"1", "30", "", true, 5400},
        {"1.5", "", "", true, 5400},
        {"0", "0", "0", true, 0},
        {"", "", "", false, 0},            // nothing entered
        {"abc", "2", "", false, 0},        // text that is no number is refused
        {"1,5", "", "", true, 5400},       // a decimal comma is the point
        {"nan", "", "", false, 0},         // not a finite number
        {"", "", "inf", false, 0},
        {"596524", "", "", false, 0},      // seconds beyond an int
        {"-1", "", "", true, -3599},       // the minus is taken; + 0.5 truncates toward zero
    };
    for (const Case& c : cases) {
        QCDInfus_SetTime d(0, &main_->Pumps(), 0, nullptr);
        Open(d);
        // Typed with the keyboard into each field and confirmed at once.
        Type(Edit(&d, 135), c.h);
        Type(Edit(&d, 136), c.m);
        Type(Edit(&d, 137), c.s);
        EXPECT_EQ(Ok(d), c.closes) << c.h << "|" << c.m << "|" << c.s;
        if (c.closes) {
            EXPECT_EQ(d.runTime, c.seconds) << c.h;
        }
        EXPECT_EQ(d.isVisible(), !c.closes);
    }
}

TEST_F(TimeDialog, EnterConfirmsAndEscCancels) {
    QCDInfus_SetTime d(2, &main_->Pumps(), 0, nullptr);
    Open(d);
    Type(Edit(&d, 136), "45");
    Press(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.runTime, 2700);

    QCDInfus_SetTime cancelled(2, &main_->Pumps(), 60, nullptr);
    Open(cancelled);
    Type(Edit(&cancelled, 135), "9");
    Press(&cancelled, Qt::Key_Escape);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(RateDialog, TemplateTitleAndUnitRadiosInTheirCodeOrder) {
    QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
    Open(d);
    EXPECT_EQ(platform::FromQString(d.windowTitle()), "(ID=IDD_INFUS_VELOCITY_SET) Задание скорости инфузионного насоса №1");
    EXPECT_EQ(d.size(), platform::DialogUnitsToPixels(d.font(), 338, 139));
    EXPECT_EQ(Text(Edit(&d, 135)), "");  // no rate yet
    EXPECT_EQ(Text(Edit(&d, 136)), "мл/сек");
    EXPECT_TRUE(Edit(&d, 136)->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
    const int amountIds[] = {1007, 1008, 1012, 1013};
    const char* const amountTexts[] = {"мл", "л", "мг", "г"};
    for (int code = 0; code < 4; ++code) {
        EXPECT_EQ(platform::FromQString(Radio(&d, amountIds[code])->text()), amountTexts[code]);
        EXPECT_EQ(Radio(&d, amountIds[code])->group()->id(Radio(&d, amountIds[code])), code);
    }
    const int timeIds[] = {1009, 1010, 1011};
    for (int code = 0; code < 3; ++code)
        EXPECT_EQ(Radio(&d, timeIds[code])->group()->id(Radio(&d, timeIds[code])), code);
    EXPECT_TRUE(Radio(&d, 1007)->isChecked());
    EXPECT_TRUE(Radio(&d, 1009)->isChecked());

    // "мг" with "час" chosen shows мг/час at once.
    ClickIndicator(Radio(&d, 1011));
    ClickIndicator(Radio(&d, 1012));
    EXPECT_EQ(Text(Edit(&d, 136)), "мг/час");
    EXPECT_EQ(d.amountUnit, kUnitMg);
    EXPECT_EQ(d.timeUnit, kUnitHour);
}

TEST_F(RateDialog, KeypadAndReadingTheEntry) {
    struct Case {
        int amountRadio, timeRadio;
        double rate;
        int amount, time;
    };
    // 2 in л and мин, and in мг and сек.
    for (const Case& c : {Case{1008, 1010, 120000, kUnitL, kUnitMin}, Case{1012, 1009, 7200, kUnitMg, kUnitSec}}) {
        QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
        Open(d);
        ClickIndicator(Radio(&d, c.amountRadio));
        ClickIndicator(Radio(&d, c.timeRadio));
        Click(Button(&d, 142));
        Click(Button(&d, 145 + 2));
        ASSERT_TRUE(Ok(d));
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.amountUnit, c.amount);
        EXPECT_EQ(d.timeUnit, c.time);
        // Opened again in the same units it shows 2.00.
        Panel(0).rate = d.rate;
        Panel(0).amountUnit = d.amountUnit;
        Panel(0).timeUnit = d.timeUnit;
        QCDInfus_SetVelocity again(0, &main_->Pumps(), nullptr);
        Open(again);
        EXPECT_EQ(Text(Edit(&again, 135)), "2.00");
    }

    QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
    Open(d);
    QLineEdit* value = Edit(&d, 135);
    Click(Button(&d, 142));  // "x"
    EXPECT_EQ(Text(value), "");
    for (int key : {146, 147, 155, 150}) Click(Button(&d, key));  // 1 2 , 5
    EXPECT_EQ(Text(value), "12.5");
    Click(Button(&d, 155));  // the point moves to the end
    EXPECT_EQ(Text(value), "125.");
    Click(Button(&d, 156));  // "<-|"
    EXPECT_EQ(Text(value), "125");
    EXPECT_EQ(QApplication::focusWidget(), value);
    // Typed with the keyboard after the keypad, confirmed with Enter.
    QTest::keyClick(d.windowHandle(), '0');
    Press(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.rate, 1250.0 * 3600);  // in мг/сек, the panel's units from the last case
}

// OK with no rate, or one that is not a number: a box says why, and the
// dialog stays open.
TEST_F(RateDialog, AnEmptyOrUnreadableEntryKeepsItOpen) {
    for (const char* typed : {"", "abc", "nan", "inf", "-inf"}) {
        boxes_.clear();
        QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
        Open(d);
        Type(Edit(&d, 135), typed);
        EXPECT_FALSE(Ok(d)) << typed;
        EXPECT_TRUE(d.isVisible()) << typed;
        ASSERT_EQ(boxes_.size(), 1u) << typed;
        EXPECT_EQ(boxes_[0].text, *typed ? std::string("Скорость не задана: \"") + typed + "\" - не число"
                                         : std::string("Скорость не задана"));
        Press(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

// Typed by a Russian nurse: a decimal comma is the point; a text that is no
// decimal number is refused, and the field's text is then selected, so
// that the number typed next replaces it.
TEST_F(RateDialog, ADecimalCommaCountsAndARefusedEntryIsTypedOver) {
    QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
    Open(d);
    ClickIndicator(Radio(&d, 1007));  // мл
    ClickIndicator(Radio(&d, 1011));  // час
    QLineEdit* value = Edit(&d, 135);
    real_input::Retype(value, QStringLiteral("0x48"));
    Press(&d, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(real_input::FocusedWidget(), value);
    real_input::TypeText(QStringLiteral("2,5"));
    EXPECT_EQ(Text(value), "2,5");
    Press(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.rate, 2.5);
}

TEST_F(TimeDialog, ARefusedFieldIsSelectedForTypingOver) {
    QCDInfus_SetTime d(0, &main_->Pumps(), 0, nullptr);
    Open(d);
    Type(Edit(&d, 135), "1");
    Type(Edit(&d, 136), "3o");
    Press(&d, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(real_input::FocusedWidget(), Edit(&d, 136));
    real_input::TypeText(QStringLiteral("30"));
    EXPECT_EQ(Text(Edit(&d, 136)), "30");
    Press(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.runTime, 5400);
}

TEST_F(RateDialog, ARateConfirmedUnchangedKeepsItsStoredValue) {
    // 10 ml/h seen in мл/мин is 0.17; OK without a change keeps 10, where
    // reading the text back would give 10.2.
    Panel(1).rate = 10;
    Panel(1).amountUnit = kUnitMl;
    Panel(1).timeUnit = kUnitMin;
    {
        QCDInfus_SetVelocity d(1, &main_->Pumps(), nullptr);
        Open(d);
        EXPECT_EQ(Text(Edit(&d, 135)), "0.17");
        ASSERT_TRUE(Ok(d));
        EXPECT_EQ(d.rate, 10);
    }
    {
        // Units changed and changed back: still unchanged.
        QCDInfus_SetVelocity d(1, &main_->Pumps(), nullptr);
        Open(d);
        ClickIndicator(Radio(&d, 1011));
        ClickIndicator(Radio(&d, 1010));
        ASSERT_TRUE(Ok(d));
        EXPECT_EQ(d.rate, 10);
    }
    {
        // Other units: the text is read in them.
        QCDInfus_SetVelocity d(1, &main_->Pumps(), nullptr);
        Open(d);
        ClickIndicator(Radio(&d, 1011));
        ASSERT_TRUE(Ok(d));
        EXPECT_DOUBLE_EQ(d.rate, 0.17);
    }
    {
        // The same text typed anew is still the text: 0.17 per minute.
        QCDInfus_SetVelocity d(1, &main_->Pumps(), nullptr);
        Open(d);
        Click(Button(&d, 156));
        Click(Button(&d, 145 + 8));
        ASSERT_TRUE(Ok(d));
        EXPECT_DOUBLE_EQ(d.rate, 0.18 * 60);
    }
}

TEST_F(DoseDialog, ReadsAndShowsItsUnits) {
    QCDInfus_SetVolume d(2, &main_->Pumps(), nullptr);
    Open(d);
    EXPECT_EQ(platform::FromQString(d.windowTitle()), "(ID=IDD_INFUS_VOLUME_SET) Задание дозы инфузионного насоса №3");
    EXPECT_EQ(d.size(), platform::DialogUnitsToPixels(d.font(), 278, 139));
    EXPECT_EQ(Text(Edit(&d, 136)), "мл");
    const int ids[] = {1007, 1008, 1009, 1010};
    for (int code = 0; code < 4; ++code) EXPECT_EQ(Radio(&d, ids[code])->group()->id(Radio(&d, ids[code])), code);
    ClickIndicator(Radio(&d, 1010));
    EXPECT_EQ(Text(Edit(&d, 136)), "г");
    for (int key : {146, 155, 150}) Click(Button(&d, key));  // 1 , 5
    EXPECT_EQ(Text(Edit(&d, 135)), "1.5");
    ASSERT_TRUE(Ok(d));
    EXPECT_EQ(d.dose, 1500);
    EXPECT_EQ(d.amountUnit, kUnitG);

    Panel(2).dose = d.dose;
    Panel(2).amountUnit = d.amountUnit;
    QCDInfus_SetVolume again(2, &main_->Pumps(), nullptr);
    Open(again);
    EXPECT_EQ(Text(Edit(&again, 135)), "1.50");
    EXPECT_TRUE(Radio(&again, 1010)->isChecked());
    ASSERT_TRUE(Ok(again));
    EXPECT_EQ(again.dose, 1500);

    // A dose shown rounded and confirmed unchanged keeps its stored value.
    Panel(2).dose = 1234.5;
    Panel(2).amountUnit = kUnitL;
    QCDInfus_SetVolume rounded(2, &main_->Pumps(), nullptr);
    Open(rounded);
    EXPECT_EQ(Text(Edit(&rounded, 135)), "1.23");
    ASSERT_TRUE(Ok(rounded));
    EXPECT_EQ(rounded.dose, 1234.5);

    for (const char* typed : {"", "x", "nan"}) {
        QCDInfus_SetVolume bad(2, &main_->Pumps(), nullptr);
        Open(bad);
        Click(Button(&bad, 142));
        Type(Edit(&bad, 135), typed);
        EXPECT_FALSE(Ok(bad)) << typed;
    }
}

// Each dialog opens with the keyboard in its first field, whose value is
// selected: what the staff type at once replaces it, and Enter confirms;
// Esc leaves without a result.
TEST_F(EntryDialogs, TheFirstFieldHasTheKeyboardAndTypingReplacesItsValue) {
    Panel(0).rate = 10;  // 10 мл/час, shown as 10.00
    Panel(0).amountUnit = kUnitMl;
    Panel(0).timeUnit = kUnitHour;
    Panel(0).dose = 500;  // 500 мл
    {
        QCDInfus_SetTime d(0, &main_->Pumps(), 3725, nullptr);  // 1 h 2 min 5 s
        Open(d);
        EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
        EXPECT_EQ(Text(Edit(&d, 135)), "1");
        real_input::TypeText(QStringLiteral("3"));
        EXPECT_EQ(Text(Edit(&d, 135)), "3");
        Press(&d, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.runTime, 3 * 3600 + 2 * 60 + 5);
    }
    {
        QCDInfus_SetVelocity d(0, &main_->Pumps(), nullptr);
        Open(d);
        EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
        EXPECT_EQ(Text(Edit(&d, 135)), "10.00");
        real_input::TypeText(QStringLiteral("25"));
        EXPECT_EQ(Text(Edit(&d, 135)), "25");
        Press(&d, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.rate, 25);
    }
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QCDInfus_SetVolume d(0, &main_->Pumps(), nullptr);
        Open(d);
        EXPECT_EQ(QApplication::focusWidget(), Edit(&d, 135));
        EXPECT_EQ(Text(Edit(&d, 135)), "500.00");
        real_input::TypeText(QStringLiteral("2"));
        EXPECT_EQ(Text(Edit(&d, 135)), "2");
        Press(&d, key);
        EXPECT_FALSE(d.isVisible());
        if (key == Qt::Key_Return) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.dose, 2);
        } else {
            EXPECT_EQ(d.result(), QDialog::Rejected);
        }
    }
}

}  // namespace
