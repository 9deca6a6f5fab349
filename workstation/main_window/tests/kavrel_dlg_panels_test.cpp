#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <thread>

#include "platform/clock.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/real_input.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/shown/show_strings.h"
#include "workstation/main_window/tests/menu_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/trend_window.h"
#include "workstation/vitals/vital_values.h"

namespace {

using MainWindowPanels = WindowFixture;

// A widget that counts its paints through an event filter.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(MainWindowPanels, ClicksOnTheClientAreaReachThePanelButtons) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    CurveDrawData& wave = dlg.Panels().Spo2Wave();
    wave.rect = {10, 10, 300, 110};
    wave.LayoutButtons();
    QPoint narrow(wave.Button(kNarrowWindowButton).rect.CenterPoint().x,
                  wave.Button(kNarrowWindowButton).rect.CenterPoint().y);
    QTest::mouseClick(dlg.ClientArea(), Qt::LeftButton, {}, narrow);
    EXPECT_EQ(wave.samples.Window(), 256);
    QTest::mouseClick(dlg.ClientArea(), Qt::RightButton, {}, narrow);
    EXPECT_EQ(wave.samples.Window(), 256);

    // A trend takes clicks only while its flag shows it.
    CurveDrawData& trend = dlg.Panels().Trend(0);
    trend.rect = {10, 200, 300, 300};
    trend.LayoutButtons();
    QPoint widen(trend.Button(kWidenWindowButton).rect.CenterPoint().x,
                 trend.Button(kWidenWindowButton).rect.CenterPoint().y);
    QTest::mouseClick(dlg.ClientArea(), Qt::LeftButton, {}, widen);
    EXPECT_EQ(trend.samples.Window(), 512);
    dlg.OnCommand(ID_SHOW_TREND_HEART_RATE);
    QTest::mouseClick(dlg.ClientArea(), Qt::LeftButton, {}, widen);
    EXPECT_EQ(trend.samples.Window(), 1000);
}

TEST_F(MainWindowPanels, SinksAndShownLinesRepaintTheClientArea) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    PaintCounter counter(dlg.ClientArea());
    platform::ProcessEventsUntil([&] { return counter.paints > 0; }, 2000);

    int before = counter.paints;
    std::thread link([&] { dlg.Sinks().SetTemperature(36.6); });
    link.join();
    EXPECT_FLOAT_EQ(ReadVital(VitalValues.temperature), 36.6f);
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return counter.paints > before; }, 2000));

    before = counter.paints;
    std::thread protocol([] { AddShowStr("line"); });
    protocol.join();
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return counter.paints > before; }, 2000));
}

// With the link ended, the window's own tick empties the values that no
// reading renews any more: nothing stale is shown as current.
TEST_F(MainWindowPanels, StaleValuesExpireWithoutTheLink) {
    platform::VirtualClock clock;
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.Panels().Sinks().Clock().Set(&clock);
    ClearVitalValues(VitalValues);
    std::thread link([&] {
        dlg.Sinks().SetTemperature(36.6);
        dlg.Sinks().SetOximeterPulseRate(72);
    });
    link.join();
    EXPECT_EQ(ReadVital(VitalValues.heartRate), 72);
    clock.Advance(11000);
    EXPECT_TRUE(platform::ProcessEventsUntil(
        [] { return ReadVital(VitalValues.temperature) == -1 && ReadVital(VitalValues.heartRate) == -1; }, 3000));
    dlg.Panels().Sinks().Clock().Set(nullptr);
}

// The curve panels' buttons show once the mouse moves over the window and
// hide again five seconds later, also while nothing else repaints it.
TEST_F(MainWindowPanels, CurveButtonsShowWhenTheMouseMovesAndHideAgainFiveSecondsLater) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.resize(1000, 700);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(real_input::WaitForFocus(&dlg));
    CurveDrawData& wave = dlg.Panels().Spo2Wave();
    ASSERT_TRUE(real_input::WaitUntil([&] { return wave.Button(kNarrowWindowButton).rect.Width() > 0; }));
    auto button_pixels = [&] {
        const platform::Rect r = wave.Button(kNarrowWindowButton).rect;
        return dlg.BackBuffer().copy(r.left, r.top, r.Width(), r.Height());
    };
    const QImage hidden = button_pixels();
    real_input::MoveMouse(dlg.ClientArea(), QPoint(5, 5));
    EXPECT_TRUE(real_input::WaitUntil([&] { return button_pixels() != hidden; }, 2000));
    EXPECT_FALSE(real_input::WaitUntil([&] { return button_pixels() == hidden; }, 4000));
    EXPECT_TRUE(real_input::WaitUntil([&] { return button_pixels() == hidden; }, 3000));
}

// The trend window dialog as the staff open it: the heart-rate trend shown
// from the menu, the mouse moved over the window so that the panel's
// buttons show, a click on its "интервал"; the dialog stands modal over the
// main window, takes the typed counts by Enter, and leaves them by Esc.
TEST_F(MainWindowPanels, StaffOpenTheTrendDialogFromTheTrendPanelAndAnswerItByKeys) {
    CKavrelDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.resize(1000, 700);
    const QString title = platform::ToQString("(ID=IDD_SEGMENT_TIME_SET) Задание интервала времени для отображения тренда");
    SegmentHoursCount = 5;
    SegmentDaysCount = 5;
    SegmentUntilNow = 1;
    const std::time_t start_before = SegmentDefaultStart;
    auto staff = [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        ChooseMenuCommand(dlg, ID_SHOW_TREND_HEART_RATE);
        ASSERT_TRUE(real_input::OnGui([&] { return dlg.trend_visible[0] != 0; }));
        CurveDrawData* trend = real_input::OnGui([&] { return &dlg.Panels().Trend(0); });

        struct Answer {
            const char* hours;
            const char* days;
            Qt::Key key;
            int hours_after, days_after;
        } answers[] = {{"12", "4", Qt::Key_Escape, 5, 5}, {"7", "3", Qt::Key_Return, 7, 3}};
        for (const Answer& answer : answers) {
            SCOPED_TRACE(answer.key == Qt::Key_Return ? "Enter" : "Esc");
            // The button takes its place in the panel once the panel is
            // painted with its buttons, after the mouse moved.
            real_input::MoveMouse(dlg.ClientArea(), QPoint(5, 5));
            real_input::MoveMouse(dlg.ClientArea());
            ASSERT_TRUE(real_input::WaitUntil([&] { return trend->Button(kTrendWindowButton).rect.Width() > 0; }));
            const platform::Point at = real_input::OnGui([&] { return trend->Button(kTrendWindowButton).rect.CenterPoint(); });
            real_input::Click(dlg.ClientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));

            QWidget* dialog = real_input::WaitForWindow(title);
            ASSERT_NE(dialog, nullptr);
            QPointer<QWidget> alive = real_input::OnGui([&] { return QPointer<QWidget>(dialog); });
            ASSERT_TRUE(real_input::WaitForFocus(dialog));
            EXPECT_EQ(real_input::OnGui([&] { return dialog->parentWidget()->window(); }), &dlg);
            QLineEdit* hours = real_input::OnGui([&] { return dialog->findChild<QLineEdit*>(QStringLiteral("135")); });
            QLineEdit* days = real_input::OnGui([&] { return dialog->findChild<QLineEdit*>(QStringLiteral("136")); });
            EXPECT_EQ(real_input::FocusedWidget(), hours);
            real_input::TypeText(QString::fromLatin1(answer.hours));
            EXPECT_EQ(real_input::OnGui([&] { return hours->text(); }), QString::fromLatin1(answer.hours));
            real_input::Retype(days, QString::fromLatin1(answer.days));

            // The main window takes no click meanwhile: its trend button
            // opens no second dialog.
            real_input::Click(dlg.ClientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
            EXPECT_EQ(real_input::FocusedWindow(), dialog);

            real_input::Press(answer.key);
            EXPECT_TRUE(real_input::WaitUntil([&] { return !alive || !alive->isVisible(); }));
            EXPECT_TRUE(real_input::WaitForFocus(&dlg));
            EXPECT_EQ(real_input::OnGui([] { return SegmentHoursCount; }), answer.hours_after);
            EXPECT_EQ(real_input::OnGui([] { return SegmentDaysCount; }), answer.days_after);
            EXPECT_EQ(real_input::OnGui([] { return SegmentDefaultStart; }), start_before);
            EXPECT_EQ(real_input::WaitForWindow(title, 100), nullptr);
        }
    };
    RunMainWindowWhileStaff(dlg, staff);
}

}  // namespace
