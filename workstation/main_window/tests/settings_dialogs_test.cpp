#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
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
#include "workstation/main_window/tests/window_fixture.h"

namespace {

using ParametersDialog = WindowFixture;
using PatientDialog = WindowFixture;

QLineEdit* KEdit(QDialog& dlg) { return dlg.findChild<QLineEdit*>(QStringLiteral("135")); }
QRadioButton* Radio(QDialog& dlg, int id) { return dlg.findChild<QRadioButton*>(QString::number(id)); }
QCheckBox* ReplayBox(QDialog& dlg) { return dlg.findChild<QCheckBox*>(QStringLiteral("139")); }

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
    ASSERT_EQ(fonts->count(), 9);
    EXPECT_EQ(platform::FromQString(fonts->itemText(0)), "Шрифты, цвета, min/max для отображения");
    EXPECT_EQ(platform::FromQString(fonts->itemText(5)), "Давление");
    EXPECT_EQ(fonts->itemData(5).toInt(), 10);
    EXPECT_EQ(fonts->itemData(8).toInt(), 5);
    EXPECT_EQ(fonts->currentIndex(), 0);
}

TEST_F(ParametersDialog, BoundsRowsShowTheRecordsBounds) {
    InitDisplayRecords(platform::SystemMessageFont());
    TemperatureDisplay.bounds[0] = 35.5f;
    QCDGlobalParameters dlg;
    auto* bounds = dlg.findChild<QComboBox*>(QStringLiteral("1004"));
    const char* const rows[] = {"Граничные значения показателей", "ЧСС [40/110]", "ЧДД [5/60]",
                                "SpO2 [90/100]", "Давление [50/90;90/160;60/150]", "Темп. [35.5/37]"};
    ASSERT_EQ(bounds->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(platform::FromQString(bounds->itemText(i)), rows[i]);
        EXPECT_EQ(bounds->itemData(i).toInt(), i);
    }
    bounds->setCurrentIndex(5);
    EXPECT_EQ(bounds->currentIndex(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(ParametersDialog, PreviewDrawsBesideTheFontsCombo) {
    InitDisplayRecords(platform::SystemMessageFont());
    SpO2Display.alarmLabelColour = 0x00FF00;  // green label, red value
    QCDGlobalParameters dlg;
    dlg.show();
    QApplication::processEvents();
    QImage image = dlg.grab().toImage();
    const QRect combo = dlg.findChild<QComboBox*>(QStringLiteral("1003"))->geometry();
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
    dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(SpeedFactorK, 1800);
    EXPECT_EQ(PumpKind, 1);
    EXPECT_EQ(ReplayFromFile.load(), 1);
    EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n1\n1800\n");
}

TEST_F(ParametersDialog, RefusedKKeepsTheOldValueAndWritesItAgain) {
    for (const char* text : {"abc", "", "0", "-5", "inf", "nan", "36OO", "1e999"}) {
        SpeedFactorK = 3600;
        QCDGlobalParameters dlg;
        KEdit(dlg)->setText(platform::ToQString(text));
        Radio(dlg, 1009)->setChecked(true);
        dlg.accept();
        EXPECT_EQ(SpeedFactorK, 3600) << text;
        EXPECT_EQ(PumpKind, 2) << text;
        EXPECT_EQ(Slurp(Path("pars/GlobalParams.txt")), "102\n2\n3600\n") << text;
    }
    QCDGlobalParameters dlg;
    KEdit(dlg)->setText(QStringLiteral(" 0.5 "));
    dlg.accept();
    EXPECT_EQ(SpeedFactorK, 0.5);
}

TEST_F(ParametersDialog, EscTakesNothingAndWritesNothing) {
    QCDGlobalParameters dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    KEdit(dlg)->setText(QStringLiteral("10"));
    Radio(dlg, 1009)->setChecked(true);
    ReplayBox(dlg)->setChecked(true);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(SpeedFactorK, 3600);
    EXPECT_EQ(PumpKind, 0);
    EXPECT_EQ(ReplayFromFile.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("pars/GlobalParams.txt")));
}

TEST_F(ParametersDialog, DisplaySettingsRowSaysNotAvailableAndKeepsPendingEdits) {
    QCDGlobalParameters dlg;
    KEdit(dlg)->setText(QStringLiteral("900"));
    Radio(dlg, 1008)->setChecked(true);
    auto* fonts = dlg.findChild<QComboBox*>(QStringLiteral("1003"));
    fonts->setCurrentIndex(3);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("пока не доступно"), std::string::npos);
    EXPECT_EQ(fonts->currentIndex(), 0);
    EXPECT_EQ(KEdit(dlg)->text(), QStringLiteral("900"));
    EXPECT_TRUE(Radio(dlg, 1008)->isChecked());
    dlg.accept();
    EXPECT_EQ(SpeedFactorK, 900);
    EXPECT_EQ(PumpKind, 1);
}

TEST_F(PatientDialog, ShowsTheLinesOnePerRow) {
    std::string lines[10] = {"Иванов", "", "Палата 3"};
    QCD_CommonPatientInfoSet dlg(lines, 10);
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Задание основной информации по пациенту");
    EXPECT_EQ(dlg.text, "Иванов\r\n\r\nПалата 3\r\n");
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"))->toPlainText(),
              platform::ToQString("Иванов\n\nПалата 3\n"));
}

// Typed as the staff type it: the text replaces all ten lines, and lines
// confirmed unchanged stay as they were.
TEST_F(PatientDialog, OkReplacesAllTenLines) {
    std::string lines[10] = {"1", "2", "3", "4", "5"};
    {
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* edit = dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"));
        edit->setFocus();
        QTest::keyClick(dlg.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("a"));
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Return);
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("c"));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("1"));
        QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, {}, ok->mapTo(&dlg, ok->rect().center()));
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.text, "a\r\n\r\nc");
    }
    const std::string expected[10] = {"a", "", "c"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    {
        // Confirmed unchanged: the empty line keeps its place.
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.accept();
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    {
        QCD_CommonPatientInfoSet dlg(lines, 10);
        dlg.findChild<QPlainTextEdit*>(QStringLiteral("135"))->clear();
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
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("Room 5"));
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(lines[0], "Иванов");
    EXPECT_EQ(lines[1], "");
}

}  // namespace

namespace {

// Answers the next modal dialog of type T once it is up.
template <class T>
void AnswerModal(std::function<void(T*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start(10);
}

TEST_F(ParametersDialog, TextRecordRowPicksBothFontsAndTheColourAndSavesTheRecord) {
    InitDisplayRecords(platform::SystemMessageFont());
    const platform::LOGFONT before = PumpHeaderDisplay.labelFont;
    QCDGlobalParameters dlg;
    auto* fonts = dlg.findChild<QComboBox*>(QStringLiteral("1003"));

    // Cancel in the font dialog changes nothing.
    AnswerModal<QFontDialog>([](QFontDialog* font) { font->reject(); });
    fonts->setCurrentIndex(7);  // "Текст заголовка блока инфузомата"
    EXPECT_EQ(PumpHeaderDisplay.labelFont, before);
    EXPECT_FALSE(std::filesystem::exists(Path("FontInfusHeader.bin")));

    QFont chosen = QApplication::font();
    chosen.setPixelSize(23);
    chosen.setItalic(true);
    AnswerModal<QFontDialog>([&](QFontDialog* font) {
        font->setCurrentFont(chosen);
        AnswerModal<QColorDialog>([](QColorDialog* colour) {
            colour->setCurrentColor(QColor(0, 0, 255));
            colour->accept();
        });
        font->accept();
    });
    fonts->setCurrentIndex(7);
    EXPECT_EQ(fonts->currentIndex(), 0);
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfHeight, -23);
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfItalic, 1);
    EXPECT_EQ(PumpHeaderDisplay.valueFont.lfCharSet, before.lfCharSet);
    EXPECT_EQ(PumpHeaderDisplay.labelFont, PumpHeaderDisplay.valueFont);
    EXPECT_EQ(PumpHeaderDisplay.alarmValueColour, 0xFF0000u);  // blue as 0x00BBGGRR
    EXPECT_EQ(PumpHeaderDisplay.alarmLabelColour, 0xFF0000u);
    EXPECT_TRUE(std::filesystem::exists(Path("FontInfusHeader.bin")));
    EXPECT_EQ(ButtonTextDisplay.labelFont, before);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
