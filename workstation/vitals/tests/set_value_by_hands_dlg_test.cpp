// The manual-entry dialog used through its window: typed values, Enter, Esc.
#include "workstation/vitals/set_value_by_hands_dlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/vitals/manual_entry.h"

namespace {

using dialog_input::Press;
using dialog_input::TypeText;

// Each message box the dialog would show is recorded here instead; the hook also checks that every
// box has an empty caption and only an OK button, and answers OK so the dialog goes on.
class ManualEntryDialog : public testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, int type) {
            boxes_.push_back(text);
            EXPECT_EQ(caption, "");
            EXPECT_EQ(type, platform::MB_OK);
            return platform::IDOK;
        });
    }
    // The hook captures this fixture, so it is reset here; otherwise a later box would write into
    // a destroyed vector.
    void TearDown() override { platform::SetMessageBoxTestHook({}); }

    std::vector<std::string> boxes_;
};

// Controls are found by an object name equal to their decimal id.
QLineEdit* Edit(QWidget& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
std::string Text(QWidget& dlg, int id) { return platform::FromQString(Edit(dlg, id)->text()); }

TEST_F(ManualEntryDialog, OneValueShowsTheWholeTextAndTheValueReadyToTypeOver) {
    // With one value, the whole text goes into the read-only edit 136 and the window keeps the
    // template's title.
    QCD_SetValueByHands dlg("значение ЧСС (в ручном режиме)", 72, kManualEntryLow, kManualEntryHigh);
    dlg.OnInitDialog();
    // The dialog must be shown and active so that the simulated keys reach its focused edit.
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Задания значения в ручном режиме");
    EXPECT_EQ(Text(dlg, 136), "значение ЧСС (в ручном режиме)");
    EXPECT_TRUE(Edit(dlg, 136)->isReadOnly());
    EXPECT_EQ(Text(dlg, 135), "72");
    EXPECT_FALSE(Edit(dlg, 137)->isVisible());
    EXPECT_FALSE(Edit(dlg, 138)->isVisible());
    // In one-value mode only value is written; first and second keep kUnsetValue.
    EXPECT_EQ(dlg.first, QCD_SetValueByHands::kUnsetValue);
    EXPECT_EQ(dlg.second, QCD_SetValueByHands::kUnsetValue);
    // The value's edit has the focus: what is typed replaces it.
    TypeText("80");
    Press(Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(dlg.value, 80);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ManualEntryDialog, TwoValuesSplitTheTextIntoTitleAndLabels) {
    // The pressure form's text is split into the window title and the two labels, and both edits
    // are shown.
    QCD_SetValueByHands dlg(ManualEntryFormOf(ManualEntryBox::kPressure).text, std::pair(120.0f, 80.0f),
                            kManualEntryLow, kManualEntryHigh);
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "значение давления (в ручном режиме)");
    EXPECT_EQ(Text(dlg, 136), "верхнее давление");
    EXPECT_EQ(Text(dlg, 138), "нижнее давление");
    EXPECT_EQ(Text(dlg, 135), "120");
    EXPECT_EQ(Text(dlg, 137), "80");
    EXPECT_TRUE(Edit(dlg, 137)->isVisible());
    EXPECT_EQ(dlg.value, QCD_SetValueByHands::kUnsetValue);
    TypeText("130");
    // Tab order runs from edit 135 to edit 137.
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, 137));
    dialog_input::Retype(Edit(dlg, 137), "85");
    Press(Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(dlg.first, 130);
    EXPECT_FLOAT_EQ(dlg.second, 85);
}

TEST_F(ManualEntryDialog, ATextWithoutTwoSlashesKeepsTheTemplatesTexts) {
    // A single slash is not enough to split the text, so the title and labels stay as in the
    // template while the first value is still shown.
    QCD_SetValueByHands dlg("давление/верхнее", std::pair(120.0f, 80.0f), 1, 300);
    dlg.OnInitDialog();
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Задания значения в ручном режиме");
    EXPECT_EQ(Text(dlg, 136), "");
    EXPECT_EQ(Text(dlg, 138), "");
    EXPECT_EQ(Text(dlg, 135), "120");
}

TEST_F(ManualEntryDialog, EntriesAreCheckedAgainstTheRange) {
    struct Case {
        const char* typed;
        const char* message;  // empty: taken
    };
    // Both bounds come from one range of 1 to 300, and 300 itself is taken. "nan", "inf" and
    // trailing letters are refused as not numbers, even though a float parser could read a number
    // from each; an empty edit gets a message of its own.
    const Case cases[] = {
        {"72", ""},
        {"0", "Значение выходит за допустимые пределы: от 1 до 300"},
        {"300", ""},
        {"300.5", "Значение выходит за допустимые пределы: от 1 до 300"},
        {"36.6", ""},
        {"", "Значение не задано"},
        {"nan", "Значение не задано: \"nan\" - не число"},
        {"inf", "Значение не задано: \"inf\" - не число"},
        {"36.6abc", "Значение не задано: \"36.6abc\" - не число"},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        // Each case gets a new dialog, so the state left by an earlier refusal is not carried
        // over.
        QCD_SetValueByHands dlg("значение температуры (в ручном режиме)", -1, kManualEntryLow, kManualEntryHigh);
        dlg.OnInitDialog();
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        dialog_input::Retype(Edit(dlg, 135), c.typed);
        Press(Qt::Key_Return);
        if (*c.message) {
            ASSERT_EQ(boxes_.size(), 1u) << c.typed;
            EXPECT_EQ(boxes_[0], c.message) << c.typed;
            // A refusal leaves the dialog open, and only Escape then closes it as rejected.
            EXPECT_TRUE(dlg.isVisible()) << c.typed;
            Press(Qt::Key_Escape);
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(boxes_.empty()) << c.typed;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed;
            float typed = 0;
            // The expected number is parsed from the same text, so "36.6" is compared as 36.6f
            // within float tolerance.
            std::sscanf(c.typed, "%g", &typed);
            EXPECT_FLOAT_EQ(dlg.value, typed);
        }
    }
}

TEST_F(ManualEntryDialog, AValueWithoutAReadingOpensAsMinusOneAndIsRefusedUnchanged) {
    // -1 is how a missing reading is stored; it is shown as is and is refused because it lies
    // below 1.
    QCD_SetValueByHands dlg("значение ЧДД (в ручном режиме)", -1, kManualEntryLow, kManualEntryHigh);
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    EXPECT_EQ(Text(dlg, 135), "-1");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Значение выходит за допустимые пределы: от 1 до 300");
    EXPECT_TRUE(dlg.isVisible());
    // Clicking the child named "2" closes the dialog as rejected.
    dialog_input::Click(dlg.findChild<QWidget*>(QStringLiteral("2")));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(ManualEntryDialog, AnEmptySecondValueIsRefusedAfterTheFirstPassed) {
    QCD_SetValueByHands dlg(ManualEntryFormOf(ManualEntryBox::kPressure).text, std::pair(120.0f, 80.0f),
                            kManualEntryLow, kManualEntryHigh);
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    TypeText("130");
    // The first value, 130, passes its check, and then the second edit is left empty.
    dialog_input::Retype(Edit(dlg, 137), "");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Значение не задано");
    EXPECT_TRUE(dlg.isVisible());
    // What was read stays in the dialog; the caller stores only on OK.
    EXPECT_FLOAT_EQ(dlg.first, 130);
    EXPECT_FLOAT_EQ(dlg.second, 80);
    dialog_input::Retype(Edit(dlg, 137), "400");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1], "Значение выходит за допустимые пределы: от 1 до 300");
    Press(Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

}  // namespace

// An upper pressure below the lower one is no pressure: refused in the words
// of the other refusals, with the upper value ready to be typed over.
TEST_F(ManualEntryDialog, AnUpperPressureBelowTheLowerIsRefused) {
    struct Case {
        const char* upper;
        const char* lower;
        bool taken;
    } cases[] = {{"80", "120", false}, {"119.5", "120", false}, {"120", "120", true}, {"120", "80", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper) + "/" + c.lower);
        boxes_.clear();
        QCD_SetValueByHands dlg(ManualEntryFormOf(ManualEntryBox::kPressure).text, std::pair(120.0f, 80.0f),
                                kManualEntryLow, kManualEntryHigh);
        dlg.OnInitDialog();
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        dialog_input::Retype(Edit(dlg, 137), c.lower);
        dialog_input::Retype(Edit(dlg, 135), c.upper);
        Press(Qt::Key_Return);
        if (c.taken) {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0], "Верхнее давление меньше нижнего");
        EXPECT_TRUE(dlg.isVisible());
        // After this refusal, focus goes back to the upper edit with the whole refused text
        // selected.
        EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, 135));
        EXPECT_EQ(platform::FromQString(Edit(dlg, 135)->selectedText()), c.upper);
        // What is typed now replaces the refused value.
        TypeText("130");
        Press(Qt::Key_Return);
        // No new box appears, because 130 is not below the lower value of 120.
        EXPECT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(dlg.first, 130);
    }
}

// The refused value of a range check is selected in its edit, the second
// one's when that was refused.
TEST_F(ManualEntryDialog, ARefusedValueIsSelectedInItsEdit) {
    QCD_SetValueByHands dlg(ManualEntryFormOf(ManualEntryBox::kPressure).text, std::pair(120.0f, 80.0f),
                            kManualEntryLow, kManualEntryHigh);
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    dialog_input::Retype(Edit(dlg, 137), "400");
    Press(Qt::Key_Return);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Значение выходит за допустимые пределы: от 1 до 300");
    // A range refusal on the second value focuses and selects the second edit rather than the
    // first.
    EXPECT_EQ(QApplication::focusWidget(), Edit(dlg, 137));
    EXPECT_EQ(platform::FromQString(Edit(dlg, 137)->selectedText()), "400");
    // The typed 70 replaces the selected 400.
    TypeText("70");
    Press(Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(dlg.second, 70);
}
