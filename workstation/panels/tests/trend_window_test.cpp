#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "workstation/panels/qcd_segment_time_set.h"
#include "workstation/panels/trend_window.h"

namespace {

class TrendDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TrendWindowClock().Set(&clock_);
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            boxes_.push_back(text);
            return platform::IDOK;
        });
        dialog_.show();
    }
    void TearDown() override {
        platform::SetMessageBoxTestHook({});
        TrendWindowClock().Set(nullptr);
    }
    template <class W>
    W* Control(const char* id) {
        W* w = dialog_.findChild<W*>(QString::fromLatin1(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void Press(const char* id) { Control<QPushButton>(id)->click(); }

    platform::VirtualClock clock_{1700000000};
    std::vector<std::string> boxes_;
    QCD_SegmentTimeSet dialog_;
};

TEST_F(TrendDialog, OpensWithTheCountsAndHidesTheEndWhileUntilNow) {
    EXPECT_EQ(platform::FromQString(dialog_.windowTitle()),
              "(ID=IDD_SEGMENT_TIME_SET) Задание интервала времени для отображения тренда");
    EXPECT_EQ(Control<QLineEdit>("135")->text(), QStringLiteral("5"));
    EXPECT_EQ(Control<QLineEdit>("136")->text(), QStringLiteral("5"));
    QCheckBox* until_now = Control<QCheckBox>("139");
    EXPECT_TRUE(until_now->isChecked());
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
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Количество часов не задано", "Количество дней не задано"}));
    EXPECT_TRUE(dialog_.isVisible());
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
        QCD_SegmentTimeSet dialog;
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("135"))->setText(QString::fromLatin1(c.hours));
        dialog.findChild<QLineEdit*>(QStringLiteral("136"))->setText(QString::fromLatin1(c.days));
        dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.End(), now);
        EXPECT_EQ(dialog.Start(), now - c.span);
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(SegmentDefaultStart, start_before);
    EXPECT_EQ(SegmentHoursCount, 5);
    EXPECT_EQ(SegmentDaysCount, 5);
}

TEST_F(TrendDialog, OkStoresTheCountsAndTheIntervalProcessWide) {
    Control<QLineEdit>("135")->setText(QStringLiteral("7"));
    Control<QLineEdit>("136")->setText(QStringLiteral("many"));  // leaves the days count
    QDateTime from(QDate(2024, 3, 1), QTime(8, 30, 0));
    QDateTime to(QDate(2024, 3, 2), QTime(9, 45, 10));
    Control<QDateEdit>("1008")->setDate(from.date());
    Control<QTimeEdit>("1010")->setTime(from.time());
    Control<QDateEdit>("1009")->setDate(to.date());
    Control<QTimeEdit>("1011")->setTime(to.time());
    Press("1");
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(SegmentHoursCount, 7);
    EXPECT_EQ(SegmentDaysCount, 5);
    EXPECT_EQ(SegmentDefaultStart, from.toSecsSinceEpoch());
    EXPECT_EQ(SegmentDefaultEnd, to.toSecsSinceEpoch());
    EXPECT_EQ(dialog_.Start(), from.toSecsSinceEpoch());
    EXPECT_EQ(SegmentUntilNow, 1);
}

}  // namespace
