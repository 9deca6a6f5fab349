// The main window's pump link to AITECS pumps: the simulator on a
// pseudo-terminal line mapped as COM2, found by Ctrl+G and polled by the
// window's timer 103 every 500 ms, measured where the polls arrive; a stop
// from a pump panel arrives as that pump's stop frame.
#include <stdlib.h>

#include <string>

#include <QAction>
#include <QTest>

#include "platform/qt/gui_thread.h"
#include "platform/qt/testing/window_timer_speed.h"
#include "platform/qt/window_timer.h"
#include "platform/qt/qt_text.h"
#include "tools/aitecs_pump_simulator.h"
#include "workstation/links/infusomat.h"
#include "workstation/links/pump_frames.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/links/tests/link_test_support.h"
#include "workstation/shown/show_strings.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/main_window/tests/window_input.h"

namespace {

class PumpSerialWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        for (int n = kFirstPumpComPort; n <= kLastPumpComPort; ++n)
            ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), Path("absent").c_str(), 1);
    }
};

TEST_F(PumpSerialWindow, PollsEveryHalfSecondUntilUnlinked) {
    aitecssim::AitecsPumpSimulator sim;
    ASSERT_TRUE(sim.Ok());
    sim.Start();
    ::setenv("KAVREL_COM2", sim.PortPath().c_str(), 1);
    PumpKind = kPumpKindSerial;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    QTest::keyClick(dlg.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(InfusomatLink, nullptr);
    EXPECT_EQ(InfusomatLink->comNumber, 2);
    EXPECT_EQ(platform::FromQString(dlg.MenuItem(ID_PUMP_LINK)->text()), "Отключить соединение (^G)");
    EXPECT_TRUE(dlg.Pumps().TimerActive(kPumpPollTimerId));
    EXPECT_EQ(dlg.Pumps().TimerInterval(kPumpPollTimerId), kPumpPollIntervalMs);

    // Five gaps in a row within 100 ms of the timer's 500: on a loaded
    // machine a tick or the simulator's reading may come late, which makes
    // one gap long and the next short, so the run is looked for among the
    // polls of half a minute; a timer of another interval never gives it.
    std::size_t seen = 1, in_a_row = 0;
    std::string gaps;
    const bool steady = platform::ProcessEventsUntil(
        [&] {
            const auto polls = sim.Received(kPumpPoll);
            for (; seen < polls.size(); ++seen) {
                const int64_t gap = polls[seen].atMs - polls[seen - 1].atMs;
                gaps += " " + std::to_string(gap);
                const bool near = gap >= kPumpPollIntervalMs - 100 && gap <= kPumpPollIntervalMs + 100;
                in_a_row = near ? in_a_row + 1 : 0;
            }
            return in_a_row >= 5;
        },
        30000);
    EXPECT_TRUE(steady) << "gaps in ms:" << gaps;
    InfusomatLink->Stop(3);
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Stopped(3); }, 2000));

    QTest::keyClick(dlg.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_FALSE(dlg.Pumps().TimerActive(kPumpPollTimerId));
    const auto count = sim.Received(kPumpPoll).size();
    platform::ProcessEventsUntil([] { return false; }, 700);
    EXPECT_EQ(sim.Received(kPumpPoll).size(), count);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpSerialWindow, APanelsStopButtonSendsThatPumpsStopFrame) {
    aitecssim::AitecsPumpSimulator sim;
    ASSERT_TRUE(sim.Ok());
    sim.Start();
    ::setenv("KAVREL_COM2", sim.PortPath().c_str(), 1);
    PumpKind = kPumpKindSerial;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !dlg.InfusData[2].rect.IsRectEmpty(); }, 3000));
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(InfusomatLink, nullptr);

    const platform::Point stop = dlg.InfusData[2].stopButton.rect.CenterPoint();
    window_input::Click(dlg.ClientArea(), QPoint(stop.x, stop.y));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Stopped(3); }, 2000));
    const auto stops = sim.Received(kPumpStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].raw, (aitecssim::Bytes{0xC0, 0x06, 0x13, 0x00, 0x43, 0x00, 0x8C, 0xB6, 0xC1}));
    EXPECT_FALSE(sim.Stopped(1));
    EXPECT_FALSE(sim.Stopped(2));
    EXPECT_TRUE(boxes_.empty());
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
}

// A run started on the pump by hand ends with that pump's stop frame once
// its run time has passed.
TEST_F(PumpSerialWindow, ATimedRunEndsWithThatPumpsStopFrame) {
    platform::SetWindowTimerScaleForTests(0.01);  // 60 s pass in 600 ms
    aitecssim::AitecsPumpSimulator sim;
    ASSERT_TRUE(sim.Ok());
    sim.Start();
    ::setenv("KAVREL_COM2", sim.PortPath().c_str(), 1);
    PumpKind = kPumpKindSerial;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(InfusomatLink, nullptr);

    EXPECT_EQ(dlg.RunPump(2, 5, 60), 0);
    EXPECT_TRUE(dlg.Pumps().TimerActive(kPumpStopTimerIds[1]));
    // The link cannot start the pump: the staff are told to start it on the
    // pump itself; the reverse likewise.
    EXPECT_EQ(dlg.ReversePump(2), 0);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Инфузомат №2 запускается на самом насосе: связь с инфузоматами не передает пуск. "
                              "По истечении времени введения программа остановит его.");
    EXPECT_EQ(boxes_[1].text,
              "Обратный ход инфузомата №2 включается на самом насосе: связь с инфузоматами не передает его.");
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Stopped(2); }, 3000));
    const auto stops = sim.Received(kPumpStop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].raw, (aitecssim::Bytes{0xC0, 0x04, 0x13, 0x00, 0x43, 0x00, 0xEC, 0xD8, 0xC1}));
    EXPECT_FALSE(dlg.Pumps().TimerActive(kPumpStopTimerIds[1]));
    platform::ProcessEventsUntil([] { return false; }, 700);
    EXPECT_EQ(sim.Received(kPumpStop).size(), 1u);  // the run ended once
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
    platform::SetWindowTimerScaleForTests(0);
}

// A poll that finds the line gone is told once in a red line and ends the
// link, so that one Ctrl+G makes it again.
TEST_F(PumpSerialWindow, ALostLineEndsTheLinkAndOneCtrlGMakesIt) {
    aitecssim::AitecsPumpSimulator sim;
    ASSERT_TRUE(sim.Ok());
    sim.Start();
    ::setenv("KAVREL_COM2", sim.PortPath().c_str(), 1);
    PumpKind = kPumpKindSerial;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(InfusomatLink, nullptr);
    CleanShowStr();
    sim.miss_polls = true;
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return InfusomatLink == nullptr; }, 10000));
    EXPECT_EQ(platform::FromQString(dlg.MenuItem(ID_PUMP_LINK)->text()), "Установить связь (^G)");
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{kPumpLineLostText}));
    sim.miss_polls = false;
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(InfusomatLink, nullptr);
    EXPECT_TRUE(InfusomatLink->connected);
    EXPECT_TRUE(boxes_.empty());
    window_input::Press(&dlg, Qt::Key_G, Qt::ControlModifier);
}

}  // namespace
