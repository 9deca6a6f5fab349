// The bounds dialog, used through its window: edits typed over, OK by
// Enter or by the mouse, Esc.
#include "workstation/display/set_bnd_values_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/display/tests/display_dialog_fixture.h"
#include "workstation/globals.h"

namespace {

using BoundsDialog = DisplayDialogTest;
using dialog_input::Press;
using dialog_input::Retype;

// Controls are looked up by an object name equal to their id. These list the six edits and their
// labels in pair order, each pair low then high.
constexpr int kEdits[6] = {135, 136, 137, 138, 139, 140};
constexpr int kLabels[6] = {1004, 1000, 1005, 1006, 1007, 1008};

// findChild gives null for a missing name, and the tests dereference the result directly.
QLineEdit* Edit(QWidget& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
std::string LabelText(QWidget& dlg, int id) {
    return platform::FromQString(dlg.findChild<QLabel*>(QString::number(id))->text());
}

// Setting bounds[0] to 35.5 makes the first edit show "35.5", while the second shows the fixture's
// 37.5. With one pair, edits and labels 3 to 6 stay hidden and focus starts in the first edit.
TEST_F(BoundsDialog, OnePairShowsItsValuesAndHidesTheOthers) {
    TemperatureDisplay.bounds[0] = 35.5f;
    QCSetBndValues dlg("T min", &TemperatureDisplay.bounds[0], "T max", &TemperatureDisplay.bounds[1],
                       "Пороговые значения для температуры");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Пороговые значения для температуры");
    EXPECT_EQ(LabelText(dlg, 1004), "T min");
    EXPECT_EQ(LabelText(dlg, 1000), "T max");
    EXPECT_EQ(Edit(dlg, 135)->text(), QStringLiteral("35.5"));
    EXPECT_EQ(Edit(dlg, 136)->text(), QStringLiteral("37.5"));
    for (int i = 2; i < 6; ++i) {
        EXPECT_FALSE(Edit(dlg, kEdits[i])->isVisible()) << kEdits[i];
        EXPECT_FALSE(dlg.findChild<QLabel*>(QString::number(kLabels[i]))->isVisible()) << kLabels[i];
    }
    EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, 135));
}

// Each edit must show its bound as printf's %g renders it, for example 45 rather than 45.000000.
TEST_F(BoundsDialog, ThreePairsShowAllSix) {
    float* b = PressureDisplay.bounds;
    QCSetBndValues dlg("НД min", &b[0], "НД max", &b[1], "ВД min", &b[2], "ВД max", &b[3], "СД min", &b[4],
                       "СД max", &b[5], "Пороговые значения для давления");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    const char* const labels[6] = {"НД min", "НД max", "ВД min", "ВД max", "СД min", "СД max"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Edit(dlg, kEdits[i])->isVisible());
        EXPECT_EQ(LabelText(dlg, kLabels[i]), labels[i]);
        char value[32];
        std::snprintf(value, sizeof value, "%g", b[i]);
        EXPECT_EQ(platform::FromQString(Edit(dlg, kEdits[i])->text()), value);
    }
}

// Each refused entry must raise exactly one MB_OK box captioned AppName, keep the dialog open and
// leave the fixture's 40 and 110 untouched. Equal values count as min above max, and nan, inf or
// trailing text count as missing.
TEST_F(BoundsDialog, EveryRefusalIsToldAndKeepsTheDialogAndTheBounds) {
    struct Case {
        const char* low;
        const char* high;
        const char* message;
    };
    const Case cases[] = {
        {"", "110", "Не задано минимальное значение"},
        {"40", "", "Не задано максимальное значение"},
        {"110", "40", "Минимальное значение больше максимального"},
        {"40", "40", "Минимальное значение больше максимального"},
        {"nan", "110", "Не задано минимальное значение"},
        {"40", "inf", "Не задано максимальное значение"},
        {"36.6abc", "110", "Не задано минимальное значение"},
    };
    QCSetBndValues dlg("ЧСС min", &HeartRateDisplay.bounds[0], "ЧСС max", &HeartRateDisplay.bounds[1],
                       "Пороговые значения для ЧСС");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    for (const Case& c : cases) {
        // Cleared per case so the size check counts only this press's boxes.
        boxes_.clear();
        Retype(Edit(dlg, 135), c.low);
        Retype(Edit(dlg, 136), c.high);
        Press(Qt::Key_Return);
        ASSERT_EQ(boxes_.size(), 1u) << c.low << " / " << c.high;
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_EQ(boxes_[0].caption, AppName);
        EXPECT_EQ(boxes_[0].type, platform::MB_OK);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(HeartRateDisplay.bounds[0], 40);
        EXPECT_EQ(HeartRateDisplay.bounds[1], 110);
    }
    boxes_.clear();
    Retype(Edit(dlg, 135), "45.5");
    Retype(Edit(dlg, 136), "120");
    // Clicking the button named "1" accepts just as Enter does. Accepting stores only this
    // dialog's two bounds.
    dialog_input::Click(dlg.findChild<QPushButton*>(QStringLiteral("1")));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(HeartRateDisplay.bounds[0], 45.5f);
    EXPECT_FLOAT_EQ(HeartRateDisplay.bounds[1], 120);
    // The other pairs are not this dialog's.
    EXPECT_FLOAT_EQ(HeartRateDisplay.bounds[2], 40);
}

// The third pair, 150/150, is refused, and none of the six bounds is written, not even the valid
// first two pairs. Checking ends before anything is stored.
TEST_F(BoundsDialog, ARefusedThirdPairLeavesAllSixBounds) {
    float* b = PressureDisplay.bounds;
    float before[6];
    std::copy(b, b + 6, before);
    QCSetBndValues dlg("НД min", &b[0], "НД max", &b[1], "ВД min", &b[2], "ВД max", &b[3], "СД min", &b[4],
                       "СД max", &b[5], "Пороговые значения для давления");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    const char* const typed[6] = {"45", "85", "95", "165", "150", "150"};
    for (int i = 0; i < 6; ++i) Retype(Edit(dlg, kEdits[i]), typed[i]);
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Третье минимальное значение больше максимального");
    EXPECT_TRUE(dlg.isVisible());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], before[i]) << i;

    // Emptying the fourth edit, the second pair's max, is reported instead of the third pair's
    // fault, because pairs are checked in order.
    Retype(Edit(dlg, 138), "");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Не задано 2-ое максимальное значение");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], before[i]) << i;

    // Once all three pairs pass, Enter accepts with no new box and all six typed values are
    // stored.
    Retype(Edit(dlg, 138), "165");
    Retype(Edit(dlg, 140), "155");
    Press(Qt::Key_Return);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const float stored[6] = {45, 85, 95, 165, 150, 155};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], stored[i]) << i;
}

// Esc rejects without checking, so the typed "1" raises no box and the stored bound stays.
TEST_F(BoundsDialog, EscKeepsTheBounds) {
    QCSetBndValues dlg("SpO2 min", &SpO2Display.bounds[0], "SpO2 max", &SpO2Display.bounds[1],
                       "Пороговые значения для SpO2");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    const float low = SpO2Display.bounds[0];
    Retype(Edit(dlg, 135), "1");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(SpO2Display.bounds[0], low);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
