/*
 * Tests QCD_SegmentTimeSet, the dialog that sets the interval a trend shows. It has an hours count
 * and a days count, an until-now box, start and end date and time pickers, quick buttons and OK,
 * all found by object names equal to their ids. The counts and interval are kept process-wide in
 * the Segment globals. TrendDialog drives the widgets by direct calls, with message boxes caught
 * by a hook and time fixed by a virtual clock. TrendDialogByStaff uses real_input to type, press
 * keys and click while the dialog runs modally, with real message boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QToolButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/real_input.h"
#include "workstation/panels/qcd_segment_time_set.h"
#include "workstation/panels/trend_window.h"

namespace {

class TrendDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock is installed before the dialog opens, so every "now" the dialog reads
        // is the clock's fixed time.
        TrendWindowClock().Set(&clock_);
        // Each box's text is recorded and answered IDOK at once, so no box waits for input.
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            boxes_.push_back(text);
            return platform::IDOK;
        });
        dialog_.show();
    }
    void TearDown() override {
        platform::SetMessageBoxTestHook({});
        // Dropping the clock here leaves no pointer to clock_ once the fixture is gone.
        TrendWindowClock().Set(nullptr);
    }
    template <class W>
    W* Control(const char* id) {
        W* w = dialog_.findChild<W*>(QString::fromLatin1(id));
        // A missing control is reported with its id, but the null pointer is still returned to the
        // caller.
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void Press(const char* id) { Control<QPushButton>(id)->click(); }

    // Fixed time, so results built on "now" can be compared exactly.
    platform::VirtualClock clock_{1700000000};
    std::vector<std::string> boxes_;
    QCD_SegmentTimeSet dialog_;
};

TEST_F(TrendDialog, OpensWithTheCountsAndHidesTheEndWhileUntilNow) {
    EXPECT_EQ(platform::FromQString(dialog_.windowTitle()),
              "(ID=IDD_SEGMENT_TIME_SET) Задание интервала времени для отображения тренда");
    EXPECT_EQ(Control<QLineEdit>("135")->text(), QStringLiteral("5"));
    // Both fields show the process-wide counts, which the quick-button test also expects to be 5.
    EXPECT_EQ(Control<QLineEdit>("136")->text(), QStringLiteral("5"));
    QCheckBox* until_now = Control<QCheckBox>("139");
    EXPECT_TRUE(until_now->isChecked());
    // While until-now is checked the end date and time pickers are hidden; unchecking shows them.
    EXPECT_FALSE(Control<QDateEdit>("1009")->isVisible());
    EXPECT_FALSE(Control<QTimeEdit>("1011")->isVisible());
    EXPECT_TRUE(Control<QDateEdit>("1008")->isVisible());
    until_now->click();
    EXPECT_TRUE(Control<QDateEdit>("1009")->isVisible());
    EXPECT_TRUE(Control<QTimeEdit>("1011")->isVisible());
}

TEST_F(TrendDialog, EmptyCountsAreRefusedAndTheDialogStaysOpen) {
    Control<QLineEdit>("135")->clear();
    Press("144");
    Control<QLineEdit>("136")->setText(QStringLiteral("x"));
    Press("145");
    // Each refusal shows its own box: the empty hours field under the hours button, and the
    // non-number days under the days button.
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Количество часов не задано", "Количество дней не задано"}));
    EXPECT_TRUE(dialog_.isVisible());
    // Neither refusal closes the dialog, so its result stays 0.
    EXPECT_EQ(dialog_.result(), 0);
}

TEST_F(TrendDialog, QuickButtonsChooseTheLastHoursOrDaysOnly) {
    const std::time_t now = clock_.WallNow();
    const std::time_t start_before = SegmentDefaultStart;
    struct Case {
        const char* button;
        const char* hours;
        const char* days;
        std::time_t span;
    } cases[] = {
        {"144", "30", "5", 30 * 3600},  // 1 day 6 hours
        {"145", "5", "3", 3 * 24 * 3600},
        {"142", "", "", 3600},
        {"143", "", "", 24 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh dialog for each case, so each one starts open and unanswered.
        QCD_SegmentTimeSet dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("135"))->setText(QString::fromLatin1(c.hours));
        dialog.findChild<QLineEdit*>(QStringLiteral("136"))->setText(QString::fromLatin1(c.days));
        dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.End(), now);
        // Button 144 takes the hours typed (30 gives 30 * 3600 s), 145 the days, 142 the last hour
        // and 143 the last day whatever the fields hold; each ends at now.
        EXPECT_EQ(dialog.Start(), now - c.span);
    }
    EXPECT_TRUE(boxes_.empty());
    // The quick buttons change neither the stored start nor the counts.
    EXPECT_EQ(SegmentDefaultStart, start_before);
    EXPECT_EQ(SegmentHoursCount, 5);
    EXPECT_EQ(SegmentDaysCount, 5);
}

TEST_F(TrendDialog, OkStoresTheCountsAndTheIntervalProcessWide) {
    Control<QLineEdit>("135")->setText(QStringLiteral("7"));
    // A days text that is not a number keeps the stored count of 5.
    Control<QLineEdit>("136")->setText(QStringLiteral("many"));  // leaves the days count
    QDateTime from(QDate(2024, 3, 1), QTime(8, 30, 0));
    QDateTime to(QDate(2024, 3, 2), QTime(9, 45, 10));
    Control<QDateEdit>("1008")->setDate(from.date());
    Control<QTimeEdit>("1010")->setTime(from.time());
    Control<QDateEdit>("1009")->setDate(to.date());
    Control<QTimeEdit>("1011")->setTime(to.time());
    // The button with id "1" accepts the dialog.
    Press("1");
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(SegmentHoursCount, 7);
    EXPECT_EQ(SegmentDaysCount, 5);
    EXPECT_EQ(SegmentDefaultStart, from.toSecsSinceEpoch());
    EXPECT_EQ(SegmentDefaultEnd, to.toSecsSinceEpoch());
    EXPECT_EQ(dialog_.Start(), from.toSecsSinceEpoch());
    // The until-now box was left checked, so the stored flag is still 1.
    EXPECT_EQ(SegmentUntilNow, 1);
}

// The dialog as the staff use it: keys and clicks through its window, the
// boxes real ones, the dialog run modally as its window's command runs it.
class TrendDialogByStaff : public ::testing::Test {
protected:
    void SetUp() override {
        TrendWindowClock().Set(&clock_);
        // The globals are process-wide and earlier tests change them, so each test sets them anew.
        // The end is 600 s before now and the start two days before the end.
        SegmentHoursCount = 5;
        SegmentDaysCount = 5;
        SegmentUntilNow = 1;
        SegmentDefaultEnd = clock_.WallNow() - 600;
        SegmentDefaultStart = SegmentDefaultEnd - 2 * 24 * 3600;
    }
    void TearDown() override { TrendWindowClock().Set(nullptr); }

    // Runs `dialog` until it closes while `script` acts on it as the staff;
    // gives the dialog's result.
    int Run(QCD_SegmentTimeSet& dialog, const std::function<void()>& script) {
        // Stays -1 unless the modal run returns.
        int result = -1;
        real_input::AsStaffDuring([&] {
            if (!real_input::WaitForFocus(&dialog)) {
                ADD_FAILURE() << "the dialog did not take the keyboard";
                return;
            }
            // The script acts while the second function runs the dialog modally; it is skipped if
            // the dialog never takes the keyboard.
            script();
        }, [&] { result = platform::ExecWindowModal(dialog); });
        return result;
    }
    template <class W>
    static W* Control(QWidget& dialog, const char* id) {
        // The lookup goes through real_input::OnGui.
        return real_input::OnGui([&] { return dialog.findChild<W*>(QString::fromLatin1(id)); });
    }
    static QString Text(QLineEdit* edit) {
        // The text is read through real_input::OnGui as well.
        return real_input::OnGui([&] { return edit->text(); });
    }

    platform::VirtualClock clock_{1700000000};
};

// The keyboard is in the hours count when the dialog opens, its number
// ready to be typed over; Enter takes the typed counts and the interval,
// Esc leaves both as they were.
TEST_F(TrendDialogByStaff, KeyboardOpensInTheHoursEnterTakesTheTypedCountsEscKeepsThem) {
    const std::time_t start_before = SegmentDefaultStart, end_before = SegmentDefaultEnd;
    {
        QCD_SegmentTimeSet dialog;
        EXPECT_EQ(Run(dialog, [&] {
                      QLineEdit* hours = Control<QLineEdit>(dialog, "135");
                      EXPECT_EQ(real_input::FocusedWidget(), hours);
                      // Typing 12 replaces the 5 outright, since the number starts selected.
                      real_input::TypeText(QStringLiteral("12"));
                      EXPECT_EQ(Text(hours), QStringLiteral("12"));
                      real_input::Retype(Control<QLineEdit>(dialog, "136"), QStringLiteral("9"));
                      // Escape rejects, so neither the typed counts nor the interval are stored.
                      real_input::Press(Qt::Key_Escape);
                  }),
                  QDialog::Rejected);
    }
    EXPECT_EQ(SegmentHoursCount, 5);
    EXPECT_EQ(SegmentDaysCount, 5);
    EXPECT_EQ(SegmentDefaultStart, start_before);
    EXPECT_EQ(SegmentDefaultEnd, end_before);
    {
        QCD_SegmentTimeSet dialog;
        EXPECT_EQ(Run(dialog, [&] {
                      QLineEdit* hours = Control<QLineEdit>(dialog, "135");
                      EXPECT_EQ(real_input::FocusedWidget(), hours);
                      real_input::TypeText(QStringLiteral("7"));
                      EXPECT_EQ(Text(hours), QStringLiteral("7"));
                      real_input::Retype(Control<QLineEdit>(dialog, "136"), QStringLiteral("3"));
                      // Return accepts, storing 7 and 3 and the interval read from the pickers.
                      real_input::Press(Qt::Key_Return);
                  }),
                  QDialog::Accepted);
        // The dialog's interval is the one it stored.
        EXPECT_EQ(dialog.Start(), SegmentDefaultStart);
        EXPECT_EQ(dialog.End(), SegmentDefaultEnd);
    }
    EXPECT_EQ(SegmentHoursCount, 7);
    EXPECT_EQ(SegmentDaysCount, 3);
    // The pickers showed the interval, and OK took it from them again.
    EXPECT_EQ(SegmentDefaultStart, start_before);
    EXPECT_EQ(SegmentDefaultEnd, end_before);
}

// The quick buttons by mouse: each closes the dialog on the interval up to
// now, the hours and days buttons by the count typed beside them; neither
// the counts nor the program's interval change.
TEST_F(TrendDialogByStaff, QuickButtonsByMouseChooseTheLastHoursOrDays) {
    const std::time_t now = clock_.WallNow();
    const std::time_t start_before = SegmentDefaultStart;
    struct Case {
        const char* button;
        const char* edit;  // typed into first, when not null
        const char* typed;
        std::time_t span;
    } cases[] = {
        {"142", nullptr, nullptr, 3600},
        {"143", nullptr, nullptr, 24 * 3600},
        {"144", "135", "30", 30 * 3600},
        {"145", "136", "2", 2 * 24 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QCD_SegmentTimeSet dialog;
        EXPECT_EQ(Run(dialog, [&] {
                      // The count is typed in first, where the case names a field.
                      if (c.edit) real_input::Retype(Control<QLineEdit>(dialog, c.edit), QString::fromLatin1(c.typed));
                      real_input::Click(Control<QPushButton>(dialog, c.button));
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(dialog.End(), now);
        // Each quick button ends the interval at now and starts it one span earlier, such as 30 *
        // 3600 s for 30 hours.
        EXPECT_EQ(dialog.Start(), now - c.span);
    }
    EXPECT_EQ(SegmentDefaultStart, start_before);
    EXPECT_EQ(SegmentHoursCount, 5);
    EXPECT_EQ(SegmentDaysCount, 5);
}

// A count that is not a number is refused in a box over the dialog, which
// the staff close by key; the dialog stays open with the keyboard back in
// it and takes a count typed then.
TEST_F(TrendDialogByStaff, ARefusedCountIsToldInABoxAnsweredByKeysAndTheDialogStays) {
    // The hook is cleared so the dialog shows real boxes.
    platform::SetMessageBoxTestHook({});
    QCD_SegmentTimeSet dialog;
    const std::time_t now = clock_.WallNow();
    EXPECT_EQ(Run(dialog, [&] {
                  struct Refusal {
                      const char* edit;
                      const char* button;
                      const char* typed;  // empty: the field emptied
                      const char* message;
                      Qt::Key answer;
                  } refusals[] = {
                      {"135", "144", "", "Количество часов не задано", Qt::Key_Return},
                      {"136", "145", "x", "Количество дней не задано", Qt::Key_Escape},
                  };
                  for (const Refusal& r : refusals) {
                      SCOPED_TRACE(r.message);
                      QLineEdit* edit = Control<QLineEdit>(dialog, r.edit);
                      real_input::Retype(edit, QString::fromLatin1(r.typed));
                      // Retyping with nothing leaves the old text, and Delete then empties the
                      // field.
                      if (!*r.typed) real_input::Press(Qt::Key_Delete);
                      EXPECT_EQ(Text(edit), QString::fromLatin1(r.typed));
                      real_input::Click(Control<QPushButton>(dialog, r.button));
                      QMessageBox* box = real_input::WaitForMessageBox(platform::ToQString(r.message));
                      ASSERT_NE(box, nullptr);
                      // The box belongs to the dialog and takes the keyboard.
                      EXPECT_EQ(real_input::OnGui([&] { return box->parentWidget(); }), &dialog);
                      EXPECT_TRUE(real_input::WaitForFocus(box));
                      // A QPointer turns null if the box is deleted when it closes, so the wait
                      // below reads it without touching a freed box.
                      QPointer<QMessageBox> alive = real_input::OnGui([&] { return QPointer<QMessageBox>(box); });
                      real_input::Press(r.answer);
                      EXPECT_TRUE(real_input::WaitUntil([&] { return !alive || !alive->isVisible(); }));
                      // Once the box closes by Return or Escape, the keyboard goes back to the
                      // dialog and the dialog stays open.
                      EXPECT_TRUE(real_input::WaitForFocus(&dialog));
                      EXPECT_TRUE(real_input::OnGui([&] { return dialog.isVisible(); }));
                  }
                  real_input::Retype(Control<QLineEdit>(dialog, "135"), QStringLiteral("30"));
                  real_input::Click(Control<QPushButton>(dialog, "144"));
              }),
              QDialog::Accepted);
    // After both refusals, 30 hours is taken: start = now - 30 * 3600.
    EXPECT_EQ(dialog.Start(), now - 30 * 3600);
}

// The dates speak Russian as the rest of the window does, whatever the
// desktop's language: the pickers show day, month and year in the Russian
// form, and the calendar a click on a picker's arrow opens names its month
// in Russian.
TEST_F(TrendDialogByStaff, DatesAreShownInRussian) {
    const QLocale desktop;
    // An English default locale shows that the dialog's Russian dates do not come from the
    // default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    SegmentDefaultStart = QDateTime(QDate(2026, 12, 15), QTime(8, 30)).toSecsSinceEpoch();
    {
        QCD_SegmentTimeSet dialog;
        Run(dialog, [&] {
            QDateEdit* from = Control<QDateEdit>(dialog, "1008");
            // The start date is shown as day, month and year in digits split by dots.
            EXPECT_EQ(real_input::OnGui([&] { return from->text(); }), QStringLiteral("15.12.2026"));
            for (const char* id : {"1008", "1009"}) {
                const QString shown = real_input::OnGui([&] { return Control<QDateEdit>(dialog, id)->text(); });
                // Neither picker's text holds a letter.
                for (const QChar c : shown) EXPECT_FALSE(c.isLetter()) << shown.toStdString();
            }
            // The arrow at the picker's right end opens the calendar.
            const QPoint arrow = real_input::OnGui([&] { return QPoint(from->width() - 6, from->height() / 2); });
            real_input::Click(from, Qt::LeftButton, Qt::NoModifier, arrow);
            QCalendarWidget* calendar = real_input::OnGui([&] { return from->calendarWidget(); });
            ASSERT_TRUE(real_input::WaitUntil([&] { return calendar->isVisible(); }));
            const QString month = real_input::OnGui([&] {
                auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
                return button ? button->text() : QString();
            });
            // The calendar's month button shows December's standalone Russian name.
            EXPECT_EQ(month, russian.standaloneMonthName(12));
            real_input::Press(Qt::Key_Escape);
            real_input::WaitUntil([&] { return !calendar->isVisible(); });
            // The first Escape closes the calendar, the second the dialog.
            real_input::Press(Qt::Key_Escape);
        });
    }
    // The saved desktop locale is restored for later tests. An ASSERT in the script returns only
    // from the script, so this line still runs.
    QLocale::setDefault(desktop);
}

}  // namespace
