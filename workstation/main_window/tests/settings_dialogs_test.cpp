/*
 * Tests the parameters dialog and the patient info dialog through their widgets, which are found
 * by numeric object names, and through real or simulated keys and clicks. Each test sets shared
 * globals such as SpeedFactorK, PumpKind, ReplayFromFile and the display records, builds a dialog
 * and drives it. It then checks the globals, the files written under the fixture's Path and the
 * message boxes gathered in boxes_. A nested modal dialog is answered by a callback registered
 * before the action that opens it, because opening it blocks that action until the dialog closes.
 * The menu tests run the main window while a staff lambda sends input and reads widgets through
 * real_input::OnGui.
 */
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QColorDialog>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/data_type_display.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/main_window/patient_info_dlg.h"
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/display/set_bnd_values_dlg.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/tests/menu_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "platform/testing/real_input.h"
#include "workstation/display/testing/font_choice_hooks.h"

namespace {

using ParametersDialog = WindowFixture;
using PatientDialog = WindowFixture;

// Widgets are looked up by object names that are their numeric ids as text; findChild gives null
// when no child carries that name.
QLineEdit* KEdit(QDialog& dlg) { return dlg.findChild<QLineEdit*>(QStringLiteral("135")); }
// As the tests below show, radio 1009 is the one checked for PumpKind 2, and checking radio 1008
// sets PumpKind 1.
QRadioButton* Radio(QDialog& dlg, int id) { return dlg.findChild<QRadioButton*>(QString::number(id)); }
QCheckBox* ReplayBox(QDialog& dlg) { return dlg.findChild<QCheckBox*>(QStringLiteral("139")); }

// The dialog reads the globals when it is built, so they are set before it; K 36.5 comes back as
// the text "36.5".
TEST_F(ParametersDialog, OpensWithTheCurrentSettings) {
    PumpKind = 2;
    SpeedFactorK = 36.5;
    ReplayFromFile = 1;
    QCDGlobalParameters dlg;
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Установка параметров");
    EXPECT_EQ(KEdit(dlg)->text(), QStringLiteral("36.5"));
    EXPECT_FALSE(Radio(dlg, 1007)->isChecked());
    EXPECT_TRUE(Radio(dlg, 1009)->isChecked());
    EXPECT_TRUE(ReplayBox(dlg)->isChecked());
    auto* fonts = dlg.findChild<QComboBox*>(QStringLiteral("1003"));
    // Nine rows: a heading at 0, then the records. Item data is not the row index (row 5 carries
    // 10, row 8 carries 5), so code that maps a choice must read the data.
    ASSERT_EQ(fonts->count(), 9);
    EXPECT_EQ(platform::FromQString(fonts->itemText(0)), "Шрифты, цвета, min/max для отображения");
    EXPECT_EQ(platform::FromQString(fonts->itemText(5)), "Давление");
    EXPECT_EQ(fonts->itemData(5).toInt(), 10);
    EXPECT_EQ(fonts->itemData(8).toInt(), 5);
    // The combo rests on the heading row when the dialog opens.
    EXPECT_EQ(fonts->currentIndex(), 0);
}

TEST_F(ParametersDialog, BoundsRowsShowTheRecordsBounds) {
    // The display records are initialised first because the dialog builds its row texts from their
    // bounds.
    InitDisplayRecords(platform::SystemMessageFont());
    // Only the lower temperature bound changes, so the temperature row shows 35.5 and the other
    // rows show their initial bounds.
    TemperatureDisplay.bounds[0] = 35.5f;
    QCDGlobalParameters dlg;
    auto* bounds = dlg.findChild<QComboBox*>(QStringLiteral("1004"));
    const char* const rows[] = {"Граничные значения показателей", "ЧСС [40/110]", "ЧДД [5/60]",
                                "SpO2 [90/101]", "Давление [50/90;90/160;60/150]", "Темп. [35.5/37.5]"};
    ASSERT_EQ(bounds->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(platform::FromQString(bounds->itemText(i)), rows[i]);
        // In this combo the item data equals the row index for all six rows.
        EXPECT_EQ(bounds->itemData(i).toInt(), i);
    }
}

TEST_F(ParametersDialog, PreviewDrawsBesideTheFontsCombo) {
    InitDisplayRecords(platform::SystemMessageFont());
    // With the SpO2 alarm label set to green, the preview must show green as well as red, white
    // and black.
    SpO2Display.alarmLabelColour = 0x00FF00;  // green label, red value
    QCDGlobalParameters dlg;
    dlg.show();
    QApplication::processEvents();
    // grab renders the dialog into a pixmap, so these are the pixels the dialog drew, whatever
    // else is on screen.
    QImage image = dlg.grab().toImage();
    const QRect combo = dlg.findChild<QComboBox*>(QStringLiteral("1003"))->geometry();
    // The scan starts 6 px right of the fonts combo and covers the top 30 rows; colours are
    // matched exactly, so blended edge pixels count for none.
    const int left = combo.right() + 6;
    int white = 0, green = 0, red = 0, black = 0;
    for (int y = 0; y < 30 && y < image.height(); ++y) {
        for (int x = left; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white)) ++white;
            else if (c == QColor(0, 255, 0)) ++green;
            else if (c == QColor(255, 0, 0)) ++red;
            else if (c == QColor(Qt::black)) ++black;
        }
    }
    // Each of the four colours must appear at least once.
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_GT(green, 0);
    EXPECT_GT(red, 0);
}

TEST_F(ParametersDialog, ExitTakesKPumpKindAndReplayAndWritesTheFile) {
    QCDGlobalParameters dlg;
    dlg.show();
    KEdit(dlg)->setText(QStringLiteral("1800"));
    Radio(dlg, 1008)->setChecked(true);
    ReplayBox(dlg)->setChecked(true);
    // Button "1" is the exit button; clicking it accepts the dialog, which takes the values and
    // writes the file.
    dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(SpeedFactorK, 1800);
    EXPECT_EQ(PumpKind, 1);
    EXPECT_EQ(ReplayFromFile.load(), 1);
    // The file's second and third lines hold the pump kind and K, here 1 and 1800.
    EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n1\n1800\n");
}

// A K that cannot be read, or is not above 0, typed and Enter: a box says
// why, the dialog stays open with the text selected, and nothing is taken
// or written; the next K typed replaces the text and is taken.
TEST_F(ParametersDialog, UnreadableKIsRefusedAndTheDialogStaysOpen) {
    // Each case pairs the text typed into K with the first line of the box; the box's second line
    // is the same in every case.
    struct Case {
        const char* typed;
        const char* box;
    };
    // "1e999" overflows a double and is refused as not a number; "0" and "-5" are read but fail
    // the above-zero rule.
    const Case cases[] = {
        {"0x48", "Коэффициент K не задан: \"0x48\" - не число."},
        {"abc", "Коэффициент K не задан: \"abc\" - не число."},
        {"", "Коэффициент K не задан: \"\" - не число."},
        {"1800abc", "Коэффициент K не задан: \"1800abc\" - не число."},
        {"1e999", "Коэффициент K не задан: \"1e999\" - не число."},
        {"0", "Коэффициент K = 0 не больше нуля."},
        {"-5", "Коэффициент K = -5 не больше нуля."},
    };
    // Each case starts from K 3600 and an empty box list, so the checks see only that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SpeedFactorK = 3600;
        boxes_.clear();
        QCDGlobalParameters dlg;
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        // The click lands on the indicator, 6 px in, so PumpKind 2 is chosen and later written as
        // the file's second line.
        dialog_input::Click(Radio(dlg, 1009), QPoint(6, Radio(dlg, 1009)->height() / 2));
        ASSERT_TRUE(Radio(dlg, 1009)->isChecked());
        dialog_input::Retype(KEdit(dlg), c.typed);
        // Enter triggers the default exit button, which checks K before anything is taken.
        dialog_input::Press(Qt::Key_Return);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, std::string(c.box) +
                                      "\nK должен быть положительным числом, например 3600. Прежнее значение K "
                                      "не изменено.");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(SpeedFactorK, 3600);
        EXPECT_EQ(PumpKind, 0);
        // No file may exist: a refused K leaves nothing written.
        EXPECT_FALSE(std::filesystem::exists(Path("pars/GlobalParams.txt")));
        // Focus returns to K with all of its text selected, so the next typing replaces the text.
        EXPECT_EQ(dlg.focusWidget(), KEdit(dlg));
        EXPECT_EQ(KEdit(dlg)->selectedText(), KEdit(dlg)->text());
        // The typing replaces the selection, so K becomes 1800 and Enter now accepts.
        dialog_input::TypeText("1800");
        dialog_input::Press(Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(SpeedFactorK, 1800);
        EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n2\n1800\n");
        // The file and PumpKind are reset because the next case expects no file and PumpKind 0.
        std::filesystem::remove(Path("pars/GlobalParams.txt"));
        PumpKind = 0;
    }
    // Calling accept() directly takes K as well.
    QCDGlobalParameters dlg;
    KEdit(dlg)->setText(QStringLiteral(" 0.5 "));
    dlg.accept();
    // The surrounding spaces are dropped, so " 0.5 " gives 0.5.
    EXPECT_EQ(SpeedFactorK, 0.5);
}

// K typed by the staff with a decimal comma, as a Russian keyboard gives it.
TEST_F(ParametersDialog, KTypedWithADecimalCommaIsTaken) {
    SpeedFactorK = 3600;
    QCDGlobalParameters dlg;
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    // The comma form "0,5" is read as 0.5.
    dialog_input::Retype(KEdit(dlg), "0,5");
    dialog_input::Click(dlg.findChild<QPushButton*>(QStringLiteral("1")));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(SpeedFactorK, 0.5);
    // K is written back with a point; the second line stays 0 because the pump kind was not
    // touched.
    EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n0\n0.5\n");
}

TEST_F(ParametersDialog, EscTakesNothingAndWritesNothing) {
    QCDGlobalParameters dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    KEdit(dlg)->setText(QStringLiteral("10"));
    Radio(dlg, 1009)->setChecked(true);
    ReplayBox(dlg)->setChecked(true);
    // Esc rejects the dialog: what was changed in its widgets is not taken, and no file is
    // written.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The globals keep the values they held before the dialog opened.
    EXPECT_EQ(SpeedFactorK, 3600);
    EXPECT_EQ(PumpKind, 0);
    EXPECT_EQ(ReplayFromFile.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("pars/GlobalParams.txt")));
}

TEST_F(ParametersDialog, VitalSignRowsOpenTheirFontDialogsAndKeepPendingEdits) {
    InitDisplayRecords(platform::SystemMessageFont());
    QCDGlobalParameters dlg;
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    // Pending edits made before any font dialog opens: K 900 and radio 1008.
    dialog_input::Retype(KEdit(dlg), "900");
    dialog_input::Click(Radio(dlg, 1008), QPoint(8, Radio(dlg, 1008)->height() / 2));
    auto* fonts = dlg.findChild<QComboBox*>(QStringLiteral("1003"));
    struct Row {
        int row;
        const char* name;
        bool scale;
    };
    // Only the heart rate and SpO2 rows expect the scale fields 135 and 136 to be shown.
    const Row rows[] = {{1, "ЧСС/ЭКГ", true}, {2, "ЧДД", false}, {3, "SpO2", true},
                        {4, "T", false},      {5, "давления", false}};
    for (const Row& row : rows) {
        bool opened = false;
        // The answer is set up before ChooseRow, because choosing a row opens the font dialog
        // modally and ChooseRow returns only when it closes.
        dialog_input::WhenModal<QCD_FontSetForSpecificDataType>([&](QCD_FontSetForSpecificDataType* font_set) {
            opened = true;
            EXPECT_EQ(platform::FromQString(font_set->windowTitle()),
                      std::string("(ID=IDD_FONT_SET) Задание фонтов и цветов для ") + row.name);
            EXPECT_EQ(font_set->findChild<QWidget*>(QStringLiteral("135"))->isVisible(), row.scale);
            EXPECT_EQ(font_set->findChild<QWidget*>(QStringLiteral("136"))->isVisible(), row.scale);
            // Esc closes the font dialog without saving the record.
            dialog_input::Press(Qt::Key_Escape);
        });
        dialog_input::ChooseRow(fonts, row.row);
        EXPECT_TRUE(opened) << row.name;
        // After each row the combo goes back to the heading, so choosing the same row again still
        // opens its dialog.
        EXPECT_EQ(fonts->currentIndex(), 0);
    }
    EXPECT_TRUE(boxes_.empty());
    // The edits survive the font dialogs and are taken on exit: K 900, PumpKind 1.
    EXPECT_EQ(KEdit(dlg)->text(), QStringLiteral("900"));
    EXPECT_TRUE(Radio(dlg, 1008)->isChecked());
    dialog_input::Click(dlg.findChild<QPushButton*>(QStringLiteral("1")));  // "Выйти"
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(SpeedFactorK, 900);
    EXPECT_EQ(PumpKind, 1);
}

TEST_F(ParametersDialog, FontDialogOkSavesTheRecord) {
    InitDisplayRecords(platform::SystemMessageFont());
    // The hook makes every colour choice return green and report success.
    SetFontColourChooserForTests({{}, [](COLORREF& colour) {
                                      colour = 0x00FF00;
                                      return true;
                                  }});
    QCDGlobalParameters dlg;
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    dialog_input::WhenModal<QCD_FontSetForSpecificDataType>([](QCD_FontSetForSpecificDataType* font_set) {
        // With that hook, button 149 sets the label colour to green; the scale fields become 0 and
        // 100, and Enter confirms.
        dialog_input::Click(font_set->findChild<QPushButton*>(QStringLiteral("149")));
        dialog_input::Retype(font_set->findChild<QLineEdit*>(QStringLiteral("135")), "0");
        dialog_input::Retype(font_set->findChild<QLineEdit*>(QStringLiteral("136")), "100");
        dialog_input::Press(Qt::Key_Return);
    });
    // Row 3 is SpO2, the record that is expected to change.
    dialog_input::ChooseRow(dlg.findChild<QComboBox*>(QStringLiteral("1003")), 3);  // SpO2
    // The hook is cleared at once, so later code gets the normal colour choice.
    SetFontColourChooserForTests({});
    EXPECT_EQ(SpO2Display.labelColour, 0x00FF00u);
    EXPECT_EQ(SpO2Display.scaleMin, 0);
    EXPECT_EQ(SpO2Display.scaleMax, 100);
    // The saved file must hold exactly the record's settings bytes.
    EXPECT_EQ(Slurp(Path("FontSpO2.bin")), SpO2Display.SettingsBytes());
}

TEST_F(ParametersDialog, BoundsRowsOpenTheirDialogsAndShowTheNewBounds) {
    InitDisplayRecords(platform::SystemMessageFont());
    QCDGlobalParameters dlg;
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    auto* bounds = dlg.findChild<QComboBox*>(QStringLiteral("1004"));
    struct Row {
        int row;
        const char* title;
        const char* first_label;
        int pairs;
        std::vector<const char*> typed;
        const char* text;
        const DataTypeDisplay& record;
        const char* file;
    };
    // Each row gives the title, the first label, the number of min/max pairs, the values typed in
    // order, the row text expected afterwards, the record and its file.
    const Row rows[] = {
        {1, "Пороговые значения для ЧСС", "ЧСС min", 1, {"45", "120"}, "ЧСС [45/120]", HeartRateDisplay, "FontChSS.bin"},
        {2, "Пороговые значения для ЧДД", "ЧДД min", 1, {"8", "30"}, "ЧДД [8/30]", RespirationDisplay, "FontChDD.bin"},
        {3, "Пороговые значения для SpO2", "SpO2 min", 1, {"90", "100.5"}, "SpO2 [90/100.5]", SpO2Display, "FontSpO2.bin"},
        {4, "Пороговые значения для давления", "НД min", 3, {"50", "90", "90", "160", "60", "150"},
         "Давление [50/90;90/160;60/150]", PressureDisplay, "FontP.bin"},
        {5, "Пороговые значения для температуры", "T min", 1, {"36", "38"}, "Темп. [36/38]", TemperatureDisplay, "FontTemp.bin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        bool opened = false;
        // The entry dialog's answer is set up before ChooseRow, which blocks while that dialog is
        // modal.
        dialog_input::WhenModal<QCSetBndValues>([&](QCSetBndValues* entry) {
            opened = true;
            EXPECT_EQ(platform::FromQString(entry->windowTitle()), row.title);
            EXPECT_EQ(platform::FromQString(entry->findChild<QLabel*>(QStringLiteral("1004"))->text()), row.first_label);
            // Field 137 shows only for pressure, the one record with three pairs.
            EXPECT_EQ(entry->findChild<QWidget*>(QStringLiteral("137"))->isVisible(), row.pairs == 3);
            for (size_t i = 0; i < row.typed.size(); ++i)
                dialog_input::Retype(entry->findChild<QLineEdit*>(QString::number(135 + i)), row.typed[i]);
            dialog_input::Press(Qt::Key_Return);
        });
        dialog_input::ChooseRow(bounds, row.row);
        EXPECT_TRUE(opened);
        EXPECT_EQ(bounds->currentIndex(), 0);
        // The row text is rebuilt from the new bounds; for example, "100.5" typed for SpO2 shows
        // as 100.5.
        EXPECT_EQ(platform::FromQString(bounds->itemText(row.row)), row.text);
        EXPECT_EQ(bounds->itemData(row.row).toInt(), row.row);
        // Each confirmed entry writes that record's file.
        EXPECT_EQ(Slurp(Path(row.file)), row.record.SettingsBytes());
    }
    EXPECT_TRUE(boxes_.empty());

    // The temperature row opens the temperature bounds again; Cancel keeps
    // them and the record is saved all the same.
    std::filesystem::remove(Path("FontTemp.bin"));
    dialog_input::WhenModal<QCSetBndValues>([](QCSetBndValues* entry) {
        // The dialog opens with the bound typed earlier, 36 for the lower temperature.
        EXPECT_EQ(entry->findChild<QLineEdit*>(QStringLiteral("135"))->text(), QStringLiteral("36"));
        dialog_input::Retype(entry->findChild<QLineEdit*>(QStringLiteral("135")), "10");
        dialog_input::Press(Qt::Key_Escape);
    });
    dialog_input::ChooseRow(bounds, 5);
    // The 10 typed before Esc is dropped: the bound stays 36 and the row text is unchanged.
    EXPECT_EQ(TemperatureDisplay.bounds[0], 36);
    EXPECT_EQ(platform::FromQString(bounds->itemText(5)), "Темп. [36/38]");
    EXPECT_EQ(Slurp(Path("FontTemp.bin")), TemperatureDisplay.SettingsBytes());
}

TEST_F(PatientDialog, ShowsTheLinesOnePerRow) {
    std::string lines[10] = {"Иванов", "", "Палата 3"};
    // Each line up to the last non-empty one is followed by CRLF, and the seven empty lines after
    // it add nothing.
    QCD_CommonPatientInfoSet dlg(lines, 10);
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Задание основной информации по пациенту");
    EXPECT_EQ(dlg.text, "Иванов\r\n\r\nПалата 3\r\n");
    // The edit shows the same text with plain newlines.
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"))->toPlainText(),
              platform::ToQString("Иванов\n\nПалата 3\n"));
}

// Typed as the staff type it: the text replaces all ten lines, and lines
// confirmed unchanged stay as they were.
TEST_F(PatientDialog, OkReplacesAllTenLines) {
    // Five lines are set and the other five are empty.
    std::string lines[10] = {"1", "2", "3", "4", "5"};
    {
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* edit = dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"));
        edit->setFocus();
        // Ctrl+A and then Delete clear all five lines before the new text is typed.
        QTest::keyClick(dlg.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("a"));
        // Return in the edit makes a new row instead of closing the dialog; the two Returns leave
        // an empty second row.
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Return);
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("c"));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("1"));
        // The OK button is clicked at its centre, mapped into the dialog's coordinates.
        QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, ok->mapTo(&dlg, ok->rect().center()));
        EXPECT_FALSE(dlg.isVisible());
        // dlg.text holds the edit text with CRLF line breaks and no trailing break.
        EXPECT_EQ(dlg.text, "a\r\n\r\nc");
    }
    const std::string expected[10] = {"a", "", "c"};
    // Lines beyond the typed text are emptied: OK replaces all ten lines, not just the first
    // three.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    {
        // Confirmed unchanged: the empty line keeps its place.
        QCD_CommonPatientInfoSet dlg(lines, 10);
        // Accepting the text as loaded gives back the same ten lines.
        dlg.accept();
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    {
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"))->clear();
        // An empty text on OK empties all ten lines.
        dlg.accept();
    }
    for (const std::string& line : lines) EXPECT_EQ(line, "");
}

TEST_F(PatientDialog, EnterMakesANewRowAndCancelKeepsTheLines) {
    std::string lines[10] = {"Иванов"};
    QCD_CommonPatientInfoSet dlg(lines, 10);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* edit = dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"));
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // Return at the end of the text opens a second row, and the dialog stays open.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("Room 5"));
    EXPECT_TRUE(dlg.isVisible());
    // Esc drops the typed row, so lines[1] stays empty.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(lines[0], "Иванов");
    EXPECT_EQ(lines[1], "");
}

// What cannot be stored as typed is refused on OK, by keys and clicks as the
// staff give them: a character that code page 1251 lacks, named in the box,
// and an eleventh line; the dialog stays open with the text, and the lines
// keep what they held until a text that can be stored is confirmed.
TEST_F(PatientDialog, OkRefusesWhatCannotBeStoredAndStaysOpen) {
    // Each case is a text typed row by row and the strings the box must name.
    const struct {
        QString typed;
        std::vector<QString> named;  // in the box
    } cases[] = {
        {QStringLiteral("M\u00FCller \u00FC\n\u0160imon \u2116 5"), {QStringLiteral("\u00AB\u00FC\u00BB (U+00FC)"),
                                                                   QStringLiteral("\u00AB\u0160\u00BB (U+0160)")}},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"), {QStringLiteral("11")}},
        {QStringLiteral("1\n\n3\n4\n5\n6\n7\n8\n9\n10\n\n\nlast"), {QStringLiteral("13")}},
    };
    // The first case names ü and Š, which 1251 lacks, each with its code point; № is in 1251 and
    // must not be named. The eleven-row case names 11. The last case names 13, because the blank
    // rows after the tenth line count as rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        std::string lines[10] = {"Иванов"};
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.show();
        // Inside AsStaff every widget read goes through real_input::OnGui, and all input is given
        // as keys and clicks.
        real_input::AsStaff([&] {
            ASSERT_TRUE(real_input::WaitForFocus(&dlg));
            QWidget* edit = real_input::OnGui([&] { return dlg.findChild<QPlainTextEdit*>(QStringLiteral("135")); });
            real_input::Click(edit);
            real_input::Press(Qt::Key_A, Qt::ControlModifier);
            // Each row is typed and then ended with Return, so the edit ends with one extra
            // newline; empty rows get only the Return.
            for (const QString& row : c.typed.split(QLatin1Char('\n'))) {
                if (!row.isEmpty()) real_input::TypeText(row);
                real_input::Press(Qt::Key_Return);
            }
            real_input::Click(real_input::OnGui([&] { return dlg.findChild<QPushButton*>(QStringLiteral("1")); }));
            QMessageBox* box = nullptr;
            // The box is found as the active modal widget once it is visible.
            ASSERT_TRUE(real_input::WaitUntil([&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isVisible();
            }));
            const QString told = real_input::OnGui([&] { return box->text(); });
            for (const QString& name : c.named) EXPECT_TRUE(told.contains(name)) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("2116"))) << told.toStdString();  // № is stored
            // Return closes the box; the dialog must still be up and hold the text as typed.
            real_input::Press(Qt::Key_Return);
            EXPECT_TRUE(real_input::WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(real_input::OnGui([&] { return dlg.isVisible(); }));
            EXPECT_EQ(real_input::OnGui([&] { return static_cast<QPlainTextEdit*>(edit)->toPlainText(); }),
                      c.typed + QLatin1Char('\n'));
        });
        // A refused OK stores nothing, so the lines keep what they held.
        EXPECT_EQ(lines[0], "Иванов");
        EXPECT_EQ(lines[1], "");
    }
    // Ten lines and blank rows after them are stored.
    std::string lines[10];
    QCD_CommonPatientInfoSet dlg(lines, 10);
    dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"))
        ->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n") + platform::ToQString("Палата №10") +
                       QStringLiteral("\n\n\n"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(lines[9], "Палата №10");
}

// A line longer than the settings file keeps (pasted, say) is refused on
// OK naming the line; it was saved empty without a word.
TEST_F(PatientDialog, OkRefusesALineTooLongToBeStored) {
    std::string lines[10] = {"Иванов"};
    QCD_CommonPatientInfoSet dlg(lines, 10);
    dlg.show();
    // The clipboard holds two lines, the second one character longer than kMaxParamsBinLineLength;
    // Ctrl+A and then Ctrl+V make this the whole text.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\n") + QString(kMaxParamsBinLineLength + 1, QLatin1Char('x')));
    real_input::AsStaff([&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        QWidget* edit = real_input::OnGui([&] { return dlg.findChild<QPlainTextEdit*>(QStringLiteral("135")); });
        real_input::Click(edit);
        real_input::Press(Qt::Key_A, Qt::ControlModifier);
        real_input::Press(Qt::Key_V, Qt::ControlModifier);
        real_input::Click(real_input::OnGui([&] { return dlg.findChild<QPushButton*>(QStringLiteral("1")); }));
        QMessageBox* box = nullptr;
        ASSERT_TRUE(real_input::WaitUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        }));
        EXPECT_EQ(real_input::OnGui([&] { return box->text(); }),
                  platform::ToQString("Строка 2 длиннее 30000 знаков и не сохранилась бы. Сократите ее и нажмите OK снова."));
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(real_input::WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(real_input::OnGui([&] { return dlg.isVisible(); }));
    });
    // The refused text leaves the first line as it was.
    EXPECT_EQ(lines[0], "Иванов");
}

// The staff open both dialogs from the main window's menu and answer them
// from the keyboard: the keyboard is in the first field, Enter takes the
// parameters, Esc leaves the patient lines as they were.
TEST_F(ParametersDialog, StaffOpenTheDialogsFromTheMenuAndAnswerThemByKeyboard) {
    CKavrelDlg dlg;
    // The main window is initialised so that its menu and its patient lines exist.
    dlg.OnInitDialog();
    const std::string patient_before = dlg.PatientInfoLines[0];
    // The main window runs while the staff lambda gives input.
    RunMainWindowWhileStaff(dlg, [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        ChooseMenuCommand(dlg, ID_PARAMETERS);
        // The parameters dialog is found by its title.
        QWidget* parameters = real_input::WaitForWindow(platform::ToQString("Установка параметров"));
        ASSERT_NE(parameters, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(parameters));
        QLineEdit* k = real_input::OnGui([&] { return KEdit(*static_cast<QDialog*>(parameters)); });
        // Keyboard focus starts in K.
        EXPECT_EQ(real_input::FocusedWidget(), k);
        real_input::Retype(k, QStringLiteral("1800"));
        real_input::Press(Qt::Key_Return);
        // WaitUntil keeps checking until the K taken by Enter shows in the global.
        EXPECT_TRUE(real_input::WaitUntil([&] { return SpeedFactorK == 1800; }));

        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        ChooseMenuCommand(dlg, ID_PATIENT_INFO);
        // The patient dialog is taken as the active modal widget, or null if none appears in time.
        QWidget* patient = real_input::WaitUntil([] { return QApplication::activeModalWidget() != nullptr; })
                               ? real_input::OnGui([] { return QApplication::activeModalWidget(); })
                               : nullptr;
        ASSERT_NE(patient, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(patient));
        QWidget* lines = real_input::OnGui([&] { return patient->findChild<QPlainTextEdit*>(QStringLiteral("135")); });
        EXPECT_EQ(real_input::FocusedWidget(), lines);
        real_input::TypeText(QStringLiteral("Петров"));
        // Return only adds a row, so the dialog stays up; Esc then closes it without taking
        // "Петров".
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(real_input::OnGui([&] { return patient->isVisible(); }));
        real_input::Press(Qt::Key_Escape);
        EXPECT_TRUE(real_input::WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    });
    EXPECT_EQ(dlg.PatientInfoLines[0], patient_before);
    // Only K changed, so the file holds pump kind 0 and K 1800.
    EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n0\n1800\n");
}

// Esc in the parameters dialog opened from the menu, after K, the pump kind
// and the replay check were changed by keys and clicks: nothing is taken
// and nothing written, and the keyboard is back in the main window.
TEST_F(ParametersDialog, EscInTheDialogFromTheMenuTakesNothing) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    auto staff = [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        ChooseMenuCommand(dlg, ID_PARAMETERS);
        QWidget* parameters = real_input::WaitForWindow(platform::ToQString("Установка параметров"));
        ASSERT_NE(parameters, nullptr);
        // The QPointer becomes null if the dialog is deleted after Esc, so the wait below holds
        // whether the dialog is hidden or destroyed.
        QPointer<QWidget> alive = real_input::OnGui([&] { return QPointer<QWidget>(parameters); });
        ASSERT_TRUE(real_input::WaitForFocus(parameters));
        auto& dialog = *static_cast<QDialog*>(parameters);
        QLineEdit* k = real_input::OnGui([&] { return KEdit(dialog); });
        QRadioButton* aitecs = real_input::OnGui([&] { return Radio(dialog, 1009); });
        QCheckBox* replay = real_input::OnGui([&] { return ReplayBox(dialog); });
        real_input::Retype(k, QStringLiteral("10"));
        // On the indicators, where they take the click whatever their texts.
        auto indicator = [](QWidget* w) { return real_input::OnGui([&] { return QPoint(6, w->height() / 2); }); };
        real_input::Click(aitecs, Qt::LeftButton, Qt::NoModifier, indicator(aitecs));
        real_input::Click(replay, Qt::LeftButton, Qt::NoModifier, indicator(replay));
        // Both controls must have taken their clicks, so Esc is shown to drop real changes.
        EXPECT_TRUE(real_input::OnGui([&] { return aitecs->isChecked() && replay->isChecked(); }));
        EXPECT_EQ(real_input::OnGui([&] { return k->text(); }), QStringLiteral("10"));
        real_input::Press(Qt::Key_Escape);
        EXPECT_TRUE(real_input::WaitUntil([&] { return !alive || !alive->isVisible(); }));
        // Keyboard focus must come back to the main window.
        EXPECT_TRUE(real_input::WaitForFocus(&dlg));
    };
    RunMainWindowWhileStaff(dlg, staff);
    // The globals keep the values they held before the dialog opened.
    EXPECT_EQ(SpeedFactorK, 3600);
    EXPECT_EQ(PumpKind, 0);
    EXPECT_EQ(ReplayFromFile.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("pars/GlobalParams.txt")));
}

}  // namespace

namespace {

// Answers the next modal dialog of type T once it is up.
template <class T>
void AnswerModal(std::function<void(T*)> answer) {
    // The timer lives on the heap so it outlives this call. It checks every 10 ms, and it also
    // fires inside a modal dialog's own event loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Only a modal of type T is answered; while any other widget is modal, the checks go on.
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            // The timer stops before answer() runs, so it fires no more; a nested AnswerModal set
            // up inside answer() gets a timer of its own.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start(10);
}

TEST_F(ParametersDialog, TextRecordRowPicksBothFontsAndTheColourAndSavesTheRecord) {
    InitDisplayRecords(platform::SystemMessageFont());
    // The label font before any change, kept for comparison.
    const platform::LOGFONT before = PumpHeaderDisplay.labelFont;
    QCDGlobalParameters dlg;
    auto* fonts = dlg.findChild<QComboBox*>(QStringLiteral("1003"));

    // Cancel in the font dialog changes nothing.
    AnswerModal<QFontDialog>([](QFontDialog* font) { font->reject(); });
    fonts->setCurrentIndex(7);  // "Текст заголовка блока инфузомата"
    EXPECT_EQ(PumpHeaderDisplay.labelFont, before);
    // A cancelled font choice writes no file.
    EXPECT_FALSE(std::filesystem::exists(Path("FontInfusHeader.bin")));

    QFont chosen = QApplication::font();
    // Pixel size 23 becomes lfHeight -23; a negative LOGFONT height gives the character height.
    chosen.setPixelSize(23);
    chosen.setItalic(true);
    AnswerModal<QFontDialog>([&](QFontDialog* font) {
        font->setCurrentFont(chosen);
        // The colour answer is registered inside the font answer, so it waits for the colour
        // dialog that comes after the accepted font.
        AnswerModal<QColorDialog>([](QColorDialog* colour) {
            colour->setCurrentColor(QColor(0, 0, 255));
            colour->accept();
        });
        font->accept();
    });
    fonts->setCurrentIndex(7);
    // After the choice the combo returns to the heading row.
    EXPECT_EQ(fonts->currentIndex(), 0);
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfHeight, -23);
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfItalic, 1);
    // The character set is kept from the old font, not taken from the chosen one.
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfCharSet, before.lfCharSet);
    // One font choice sets both the label font and the value font.
    EXPECT_EQ(PumpHeaderDisplay.labelFont, PumpHeaderDisplay.valueFont);
    EXPECT_EQ(PumpHeaderDisplay.alarmValueColour, 0xFF0000u);  // blue as 0x00BBGGRR
    EXPECT_EQ(PumpHeaderDisplay.alarmLabelColour, 0xFF0000u);
    EXPECT_TRUE(std::filesystem::exists(Path("FontInfusHeader.bin")));
    // Another record is left alone: the button text record keeps the same font the header record
    // had before.
    EXPECT_EQ(ButtonTextDisplay.labelFont, before);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
