// The main window's pump-link command (Ctrl+G, given to the window as the
// window system delivers keys) in manual and USB-CAN mode, a pump status
// carried from the adapter library's thread to the first panel's record on
// the GUI thread, and the manual stop's doctor-call window.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/testing/window_timer_speed.h"
#include "platform/qt/window_timer.h"
#include "tools/can_pump_simulator.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/links/infusomat.h"
#include "workstation/links/tests/link_test_support.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/shown/show_strings.h"

namespace {

using namespace std::chrono;

class PumpLinkWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ::unsetenv("KAVREL_CAN");
        CleanShowStr();
    }
    void TearDown() override {
        platform::SetWindowTimerScaleForTests(0);
        dlg_.reset();
        sim_.reset();
        WindowFixture::TearDown();
    }
    CKavrelDlg& Window() {
        dlg_ = std::make_unique<CKavrelDlg>();
        dlg_->OnInitDialog();
        dlg_->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
        return *dlg_;
    }
    void CtrlG() { QTest::keyClick(dlg_->windowHandle(), Qt::Key_G, Qt::ControlModifier); }
    std::string LinkText() { return platform::FromQString(dlg_->MenuItem(ID_PUMP_LINK)->text()); }
    cansim::CanPumpSimulator& Simulator() {
        sim_ = std::make_unique<cansim::CanPumpSimulator>(Path("bus"));
        EXPECT_TRUE(sim_->Ok());
        sim_->Start();
        ::setenv("KAVREL_CAN", ("sim:" + sim_->BusPath()).c_str(), 1);
        return *sim_;
    }

    std::unique_ptr<CKavrelDlg> dlg_;
    std::unique_ptr<cansim::CanPumpSimulator> sim_;
};

TEST_F(PumpLinkWindow, ManualKindMakesTheDriverWithoutOpeningAndRemovesIt) {
    PumpKind = kPumpKindManual;
    Window();
    ASSERT_EQ(LinkText(), "Установить связь (^G)");
    CtrlG();
    ASSERT_NE(InfusomatLink, nullptr);
    EXPECT_FALSE(InfusomatLink->connected);
    EXPECT_EQ(LinkText(), "Отключить соединение (^G)");
    CtrlG();
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_EQ(LinkText(), "Установить связь (^G)");
    EXPECT_TRUE(boxes_.empty());
}

// With the pumps' link open, Esc closes only after the staff answered Yes;
// with the manual kind no link is open and nothing is asked.
TEST_F(PumpLinkWindow, EscWithThePumpLinkOpenAsksFirst) {
    PumpKind = kPumpKindCan;
    Simulator();
    CKavrelDlg& dlg = Window();
    CtrlG();
    ASSERT_NE(InfusomatLink, nullptr);
    boxes_.clear();
    answers_ = {platform::IDNO};
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("Установлена связь с инфузоматами."), std::string::npos) << boxes_[0].text;
    EXPECT_TRUE(dlg.isVisible());
    answers_ = {platform::IDYES};
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(PumpLinkWindow, NoAdapterMeansTheBoxAndNoDriver) {
    PumpKind = kPumpKindCan;
    Window();
    CtrlG();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Не удается установить соединение с инфузоматом");
    EXPECT_EQ(boxes_[0].caption, AppName);
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_EQ(LinkText(), "Установить связь (^G)");
}

TEST_F(PumpLinkWindow, CanPumpsGetTheInitAndTheirStatusReachesTheFirstPanel) {
    PumpKind = kPumpKindCan;
    cansim::CanPumpSimulator& sim = Simulator();
    CKavrelDlg& dlg = Window();
    CtrlG();
    ASSERT_NE(InfusomatLink, nullptr);
    EXPECT_EQ(LinkText(), "Отключить соединение (^G)");
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !sim.Commands().empty(); }, 3000));
    EXPECT_EQ(sim.Commands()[0].kind, cansim::Command::Init);
    EXPECT_EQ(sim.Commands()[0].value, 1);
    // The simulator's answer to the init: three statuses, all for panel 1.
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return dlg.InfusData[0].statusText == "неподвижен"; }, 3000));
    sim.SetOwnStatuses(false);
    platform::ProcessEventsUntil([] { return false; }, 100);

    struct Case {
        std::array<uint8_t, 8> data;
        const char* text;
        int value;
    };
    for (const Case& c : {Case{{0x15, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00}, "вводит", 100},
                          Case{{0x11, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}, "обратный ход", 256},
                          Case{{0x14, 0x00, 0x03, 0x00, 0x00, 0x07, 0x00, 0x00}, "неподвижен", 7}}) {
        sim.SendStatus(c.data);
        EXPECT_TRUE(platform::ProcessEventsUntil(
            [&] { return dlg.InfusData[0].statusText == c.text && dlg.InfusData[0].statusValue == c.value; }, 3000))
            << c.text;
    }
    for (int i = 1; i < kPumpPanelCount; ++i) {
        EXPECT_EQ(dlg.InfusData[i].statusText, "неизвестно");
        EXPECT_EQ(dlg.InfusData[i].statusValue, UnsetValue);
        EXPECT_EQ(dlg.InfusData[i].number, i + 1);
    }
    CtrlG();
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_TRUE(boxes_.empty());
}

// What a pump reported stays its shown state only while its link lives
// and speaks: a pump that falls silent past the watch's limit, or whose link
// is closed, reads "неизвестно" again, without a value, until it reports.
TEST_F(PumpLinkWindow, AStatusFromASilentOrClosedLinkIsNotShownAsCurrent) {
    platform::SetWindowTimerScaleForTests(0.1);  // the pumps' silence limit in a tenth
    PumpKind = kPumpKindCan;
    cansim::CanPumpSimulator& sim = Simulator();
    CKavrelDlg& dlg = Window();
    CtrlG();
    ASSERT_NE(InfusomatLink, nullptr);
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return dlg.InfusData[0].statusText == "неподвижен"; }, 3000));
    sim.SetOwnStatuses(false);
    auto shows = [&](int panel, const char* text, int value) {
        return dlg.InfusData[panel].statusText == text && dlg.InfusData[panel].statusValue == value;
    };
    sim.SendStatus({0x15, 0x00, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00});  // pump 1 runs, 100
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return shows(0, "вводит", 100); }, 3000));
    const auto reported = steady_clock::now();
    // Silent: after the limit all three are not known any more, pump 1 too.
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return shows(0, "неизвестно", UnsetValue); }, 3000));
    EXPECT_GE(steady_clock::now() - reported, milliseconds(kPumpStatusSilenceMs / 10 - 50));
    for (int i = 1; i < kPumpPanelCount; ++i) EXPECT_TRUE(shows(i, "неизвестно", UnsetValue)) << i;
    // It speaks again, and is shown again; each status restarts its watch.
    for (int value : {101, 102, 103}) {
        sim.SendStatus({0x15, 0x00, 0x01, 0x00, 0x00, static_cast<uint8_t>(value), 0x00, 0x00});
        ASSERT_TRUE(platform::ProcessEventsUntil([&] { return shows(0, "вводит", value); }, 3000)) << value;
        platform::ProcessEventsUntil([] { return false; }, kPumpStatusSilenceMs / 10 / 2);
        EXPECT_TRUE(shows(0, "вводит", value)) << value;
    }
    // The link closed: nothing it said is shown as the pump's state.
    CtrlG();
    ASSERT_EQ(InfusomatLink, nullptr);
    EXPECT_TRUE(shows(0, "неизвестно", UnsetValue));
    platform::ProcessEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(shows(0, "неизвестно", UnsetValue));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpLinkWindow, UnlinkingWhileStatusesFloodInEndsWithinASecond) {
    PumpKind = kPumpKindCan;
    cansim::CanPumpSimulator& sim = Simulator();
    CKavrelDlg& dlg = Window();
    CtrlG();
    ASSERT_NE(InfusomatLink, nullptr);
    sim.SetFlood(true);
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return dlg.InfusData[0].statusValue != UnsetValue; }, 3000));
    platform::ProcessEventsUntil([] { return false; }, 200);  // the flood runs on
    const auto start = steady_clock::now();
    CtrlG();
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    EXPECT_EQ(InfusomatLink, nullptr);
    sim.SetFlood(false);
    platform::ProcessEventsUntil([] { return false; }, 100);  // calls still queued find nothing amiss
    // The adapter is free again.
    CtrlG();
    EXPECT_NE(InfusomatLink, nullptr);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpLinkWindow, AManualStopShowsTheInstructionUntilTheStaffConfirm) {
    PumpKind = kPumpKindManual;
    Window();
    ASSERT_EQ(InfusomatLink, nullptr);
    std::string title, text;
    bool was_open = false;
    // Looks for the window while the stop waits in it, then answers it with
    // the Enter key.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<QCD_DoctorCall*>(widget);
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle()) continue;
            was_open = true;
            title = platform::FromQString(dialog->windowTitle());
            text = platform::FromQString(dialog->findChild<QPlainTextEdit*>(QStringLiteral("135"))->toPlainText());
            probe.stop();
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        }
    });
    probe.start(50);
    EXPECT_EQ(StopInfusomat(2), 0);
    EXPECT_TRUE(was_open);
    EXPECT_EQ(title, "Выполнить предписание инфузомату");
    EXPECT_EQ(text, "Остановить ввод инфузомата №2");
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"Остановить ввод инфузомата №2"}));
    EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);  // a red cell
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
