// The pump panels in the main window, the pump control window and its entry
// dialogs, used as the staff use them: clicks and keys delivered through the
// windows' QWindows; pumps on the simulated CAN bus, whose simulator records
// every CAN message byte for byte.
#include <stdlib.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "platform/recording_device_context.h"
#include "platform/qt/testing/window_timer_speed.h"
#include "platform/qt/window_timer.h"
#include "tools/can_pump_simulator.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/links/infusomat.h"
#include "workstation/links/tests/link_test_support.h"
#include "workstation/pumps/infus_entry_dlgs.h"
#include "workstation/pumps/infus_manage_dlg.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/pumps/main_window_pumps.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/main_window/tests/window_input.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/pumps/pump_runs.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/shown/show_strings.h"

namespace {

using namespace window_input;
using Bytes = std::array<uint8_t, 8>;

std::string Text(QLineEdit* edit) { return platform::FromQString(edit->text()); }
QLineEdit* Edit(QWidget* window, int id) { return window->findChild<QLineEdit*>(QString::number(id)); }
QPushButton* Button(QWidget* window, int id) { return window->findChild<QPushButton*>(QString::number(id)); }
QRadioButton* Radio(QWidget* window, int id) { return window->findChild<QRadioButton*>(QString::number(id)); }

class PumpPanels : public WindowFixture {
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
        CleanShowStr();
        WindowFixture::TearDown();
    }

    // The main window shown and painted once, so that its panels have their
    // places.
    CKavrelDlg& Window() {
        dlg_ = std::make_unique<CKavrelDlg>();
        dlg_->OnInitDialog();
        dlg_->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !dlg_->InfusData[2].rect.IsRectEmpty(); }, 3000));
        return *dlg_;
    }
    // Ctrl+G in the main window, brought to the front first as the staff
    // would (a control window may have the keyboard).
    void TogglePumpLink() {
        dlg_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
        Press(dlg_.get(), Qt::Key_G, Qt::ControlModifier);
    }
    // A click at a point of the client area, through the main window.
    void ClickClient(platform::Point p) { Click(dlg_->ClientArea(), QPoint(p.x, p.y)); }
    void ClickPanelButton(const PanelButton& button) { ClickClient(button.rect.CenterPoint()); }

    // Pump `number`'s control window, opened by its panel's control button.
    QCD_InfusManage* Control(int number) {
        InfusDrawData& panel = dlg_->InfusData[number - 1];
        if (!panel.controlWindow) ClickPanelButton(panel.controlButton);
        EXPECT_NE(panel.controlWindow, nullptr);
        if (panel.controlWindow) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.controlWindow));
        }
        return panel.controlWindow;
    }

    // The CAN pumps linked with Ctrl+G; their own statuses off, so the
    // test decides each status the window gets.
    cansim::CanPumpSimulator& LinkCan() {
        sim_ = std::make_unique<cansim::CanPumpSimulator>(Path("bus"));
        EXPECT_TRUE(sim_->Ok());
        sim_->SetOwnStatuses(false);
        sim_->Start();
        ::setenv("KAVREL_CAN", ("sim:" + sim_->BusPath()).c_str(), 1);
        PumpKind = kPumpKindCan;
        TogglePumpLink();
        EXPECT_NE(InfusomatLink, nullptr);
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !sim_->Commands().empty(); }, 3000));
        return *sim_;
    }
    // The data bytes of the messages after the first `from`.
    std::vector<Bytes> Sent(size_t from = 1) {
        std::vector<Bytes> sent;
        const auto commands = sim_->Commands();
        for (size_t i = from; i < commands.size(); ++i) {
            Bytes b;
            std::copy(std::begin(commands[i].raw.data), std::end(commands[i].raw.data), b.begin());
            sent.push_back(b);
        }
        return sent;
    }
    bool WaitForSent(size_t count, size_t from = 1, int ms = 3000) {
        return platform::ProcessEventsUntil([&] { return Sent(from).size() >= count; }, ms);
    }
    // The bus gone, its loss not taken by the window yet: the next write
    // itself fails. False if writes still went through after 3 s.
    bool LoseBusUnderWindow(CKavrelDlg& dlg) {
        sim_.reset();
        UcanMessage probe;
        probe.id = kPumpCanId;
        probe.frameFormat = kUcanStandardFrame;
        probe.length = 8;
        dlg.Pumps().onLinkLost = nullptr;
        return platform::ProcessEventsUntil(
            [&] { return UcanWriteCanMsg(InfusomatLink->canHandle, &probe) != kUcanOk; }, 3000);
    }

    // Sets a rate through the control window's rate dialog: value keys of
    // the keypad, then the unit radios, then OK.
    void EnterRate(QCD_InfusManage* control, const char* digits, int amountRadio, int timeRadio) {
        auto ran = WhenShown<QCDInfus_SetVelocity>([&](QCDInfus_SetVelocity& d) {
            Click(Button(&d, 142));
            for (const char* c = digits; *c; ++c) Click(Button(&d, *c == '.' ? 155 : 145 + (*c - '0')));
            ClickIndicator(Radio(&d, amountRadio));
            ClickIndicator(Radio(&d, timeRadio));
            Click(Button(&d, 1));
        });
        Click(Button(control, 148));
        EXPECT_TRUE(*ran);
    }
    // Sets the run time through the time dialog: the hours, minutes and
    // seconds keypads, then OK.
    void EnterTime(QCD_InfusManage* control, const char* h, const char* m, const char* s) {
        auto ran = WhenShown<QCDInfus_SetTime>([&](QCDInfus_SetTime& d) {
            const int clear[3] = {142, 143, 144}, first[3] = {145, 157, 169};
            const char* fields[3] = {h, m, s};
            for (int f = 0; f < 3; ++f) {
                Click(Button(&d, clear[f]));
                for (const char* c = fields[f]; *c; ++c) Click(Button(&d, first[f] + (*c - '0')));
            }
            Click(Button(&d, 1));
        });
        Click(Button(control, 150));
        EXPECT_TRUE(*ran);
    }

    std::unique_ptr<CKavrelDlg> dlg_;
    std::unique_ptr<cansim::CanPumpSimulator> sim_;
};

TEST_F(PumpPanels, ThreePanelsOfTheFirstOnesSizeDownTheLeftSide) {
    CKavrelDlg& dlg = Window();
    const MainLayout& layout = dlg.Regions();
    for (int i = 0; i < kPumpPanelCount; ++i) {
        EXPECT_EQ(dlg.InfusData[i].rect, layout.pumpPanels[i]) << i;
        EXPECT_EQ(dlg.InfusData[i].rect.Width(), dlg.InfusData[0].rect.Width());
        EXPECT_EQ(dlg.InfusData[i].rect.Height(), dlg.InfusData[0].rect.Height());
    }
    EXPECT_EQ(dlg.InfusData[1].rect.top, dlg.InfusData[0].rect.bottom + kLayoutGap);
    EXPECT_EQ(dlg.InfusData[2].rect.top, dlg.InfusData[1].rect.bottom + kLayoutGap);
    EXPECT_EQ(layout.infoRegion.left, dlg.InfusData[0].rect.right + kLayoutGap);
    // The column is as wide as the first panel measures, or the placeholder.
    platform::QtDeviceContext dc(const_cast<QImage*>(&dlg.BackBuffer()));
    InfusDrawData probe;
    probe.number = 1;
    const platform::Size needed = probe.Draw(dc, false);
    EXPECT_GE(dlg.InfusData[0].rect.Width(), needed.cx);
    EXPECT_GE(dlg.InfusData[0].rect.Height(), needed.cy);
}

TEST_F(PumpPanels, TheControlButtonOpensTheWindowBesideThePanelAndClosesItAgain) {
    CKavrelDlg& dlg = Window();
    ASSERT_EQ(dlg.ExpertMode(), 0);  // the button is not drawn, and still works
    InfusDrawData& panel = dlg.InfusData[1];
    QCD_InfusManage* control = Control(2);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(platform::FromQString(control->windowTitle()), "(ID=IDD_INFUS_MANAGE) Управление инфузионным насосом №2");
    EXPECT_EQ(control->PumpIndex(), 1);
    // Beside the pump column, its top at its panel's top; moved left only
    // as far as the screen's right edge asks.
    const QPoint beside = dlg.ClientArea()->mapToGlobal(QPoint(panel.rect.right + kControlWindowGap, panel.rect.top));
    EXPECT_EQ(control->pos().y(), beside.y());
    const int screenRight = control->screen()->availableGeometry().right();
    EXPECT_TRUE(control->pos().x() == beside.x() ||
                (control->pos().x() < beside.x() && control->frameGeometry().right() == screenRight))
        << control->pos().x() << " " << beside.x() << " " << screenRight;
    EXPECT_EQ(control->size(), platform::DialogUnitsToPixels(control->font(), 277, 95));
    EXPECT_EQ(Text(Edit(control, 136)), "Статус: неизвестно");
    EXPECT_EQ(Text(Edit(control, 137)), "Тревога: -----");
    EXPECT_EQ(Text(Edit(control, 141)), "-----");
    EXPECT_EQ(Text(Edit(control, 142)), "Отправлено: ничего");
    for (int id : {138, 139, 140}) {
        EXPECT_EQ(Text(Edit(control, id)), "---") << id;
        EXPECT_TRUE(Edit(control, id)->isReadOnly());
    }
    const char* const captions[][2] = {{"145", "Стоп"}, {"146", "Откл.Тревогу"}, {"147", "Старт"},
                                       {"148", "Скорость"}, {"149", "Доза"}, {"150", "Время"},
                                       {"151", ">>>"}, {"152", "^"}, {"2", "Закрыть"}};
    for (const auto& c : captions) {
        auto* b = control->findChild<QPushButton*>(QString::fromLatin1(c[0]));
        ASSERT_NE(b, nullptr) << c[0];
        EXPECT_EQ(platform::FromQString(b->text()), c[1]);
        EXPECT_TRUE(b->isVisible()) << c[0];
    }
    EXPECT_FALSE(Button(control, 1)->isVisible());  // the hidden default button

    // A second pump's window beside it: the main window stays usable.
    QCD_InfusManage* third = Control(3);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, control);
    EXPECT_TRUE(control->isVisible());

    // A second click on the control button closes the window.
    QPointer<QCD_InfusManage> gone(control);
    ClickPanelButton(panel.controlButton);
    EXPECT_EQ(panel.controlWindow, nullptr);
    EXPECT_TRUE(gone.isNull() || !gone->isVisible());
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return gone.isNull(); }, 2000));
    EXPECT_TRUE(third->isVisible());
    // And the next click opens a new one.
    EXPECT_NE(Control(2), nullptr);
    EXPECT_TRUE(boxes_.empty());
}

// The staff click where they see the control button, with the control
// window open: the click goes to whatever window stands at that point of
// the screen, so a control window over its panel would take it ("Старт").
TEST_F(PumpPanels, ASecondClickOnTheScreenAtTheControlButtonClosesTheWindowAndStartsNothing) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    for (int number = 1; number <= kPumpPanelCount; ++number) {
        SCOPED_TRACE(number);
        InfusDrawData& panel = dlg.InfusData[number - 1];
        QPointer<QCD_InfusManage> control(Control(number));
        ASSERT_FALSE(control.isNull());
        // A run ready to go: "Старт" under the click would start it.
        EnterRate(control, "4", 1007, 1011);
        EnterTime(control, "", "1", "");
        const size_t sent = sim.Commands().size();
        // The window covers none of the panels' buttons.
        const QRect frame = control->frameGeometry();
        for (const InfusDrawData& each : dlg.InfusData) {
            for (const PanelButton* b : {&each.stopButton, &each.controlButton}) {
                const QRect button(dlg.ClientArea()->mapToGlobal(QPoint(b->rect.left, b->rect.top)),
                                   QSize(b->rect.Width(), b->rect.Height()));
                EXPECT_FALSE(frame.intersects(button)) << each.number;
            }
        }
        EXPECT_EQ(frame.top(), dlg.ClientArea()->mapToGlobal(QPoint(0, panel.rect.top)).y());

        const platform::Point c = panel.controlButton.rect.CenterPoint();
        const QPoint at = dlg.ClientArea()->mapToGlobal(QPoint(c.x, c.y));
        EXPECT_EQ(real_input::ClickAtScreen(at), &dlg);
        EXPECT_EQ(panel.controlWindow, nullptr);
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return control.isNull(); }, 2000));
        Serve(100);
        EXPECT_EQ(sim.Commands().size(), sent);
        EXPECT_FALSE(dlg.Pumps().TimerActive(kPumpStopTimerIds[number - 1]));
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpPanels, EnterEscAndCloseEndTheWindowWithoutStartingOrStopping) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    const size_t sent = sim.Commands().size();
    const auto ends = {std::function<void(QCD_InfusManage*)>([](QCD_InfusManage* c) { Press(c, Qt::Key_Return); }),
                       std::function<void(QCD_InfusManage*)>([](QCD_InfusManage* c) { Press(c, Qt::Key_Escape); }),
                       std::function<void(QCD_InfusManage*)>([](QCD_InfusManage* c) { Click(Button(c, 2)); }),
                       std::function<void(QCD_InfusManage*)>([](QCD_InfusManage* c) { c->windowHandle()->close(); })};
    int n = 0;
    for (const auto& end : ends) {
        QPointer<QCD_InfusManage> control(Control(1));
        ASSERT_FALSE(control.isNull());
        Click(Edit(control, 138));  // the focus on a read-only field
        end(control);
        EXPECT_EQ(dlg.InfusData[0].controlWindow, nullptr) << n;
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return control.isNull(); }, 2000)) << n;
        ++n;
    }
    Serve(100);
    EXPECT_EQ(sim.Commands().size(), sent);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpPanels, StartStopReverseAndUpGoOutAsCanMessages) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(2);
    EnterRate(control, "10", 1007, 1011);  // 10 мл/час
    EnterTime(control, "0", "1", "");     // 1 minute
    EXPECT_EQ(Text(Edit(control, 138)), "10мл/ч");
    EXPECT_EQ(Text(Edit(control, 140)), "1мин");

    Click(Button(control, 147));  // Старт: step 10 for pump 2
    // The start armed pump 2's stop timer for the minute.
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[1]));
    EXPECT_EQ(dlg_->Pumps().TimerInterval(kPumpStopTimerIds[1]), 60000);
    Click(Button(control, 145));  // Стоп, which ends the run and its timer
    Click(Button(control, 151));  // >>>
    Click(Button(control, 152));  // ^
    ASSERT_TRUE(WaitForSent(4));
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x02, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00},
                                          {0x02, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00},
                                          {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                                          {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}}));
    for (const cansim::Command& c : sim_->Commands()) {
        EXPECT_EQ(c.raw.id, kPumpCanId);
        EXPECT_EQ(c.raw.frameFormat, 0);
        EXPECT_EQ(c.raw.length, 8);
    }
    EXPECT_FALSE(dlg_->Pumps().StopArmed(2));
    EXPECT_TRUE(boxes_.empty());
}

// Pump 1 runs at 10 мл/ч for a minute. A new rate or run time entered
// meanwhile reaches the pump only with the next start: the staff are told so
// in a box, and nothing is sent. An entry that changes nothing, and entries
// once the panel's "Стоп" has ended the run, say nothing.
TEST_F(PumpPanels, ValuesChangedDuringARunAreToldToWaitForTheNextStart) {
    CKavrelDlg& dlg = Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "", "1", "");
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    ASSERT_TRUE(boxes_.empty());
    const char* const told =
        "Инфузомат №1 продолжает введение с прежними скоростью и временем. "
        "Новые значения вступят в силу после нажатия «Старт».";
    EnterRate(control, "5", 1007, 1011);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, told);
    EXPECT_EQ(dlg.InfusData[0].rateText, "5мл/ч");  // shown as entered
    EnterTime(control, "", "2", "");
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, told);
    EnterTime(control, "", "2", "");  // the same again
    EXPECT_EQ(boxes_.size(), 2u);
    Serve(50);
    EXPECT_EQ(Sent().size(), 1u);  // the start only
    EXPECT_EQ(dlg_->Pumps().TimerInterval(kPumpStopTimerIds[0]), 60000);

    ClickPanelButton(dlg.InfusData[0].stopButton);
    ASSERT_TRUE(WaitForSent(2));
    EXPECT_EQ(Sent()[1], (Bytes{0x01, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(dlg_->Pumps().StopArmed(1));
    EnterRate(control, "7", 1007, 1011);
    EXPECT_EQ(boxes_.size(), 2u);
}

// A rate the pumps cannot take (above 20.5 ml/h at K 3600, or 10 in the
// default unit "сек", 36000 ml/h) is refused: a box with the largest rate,
// nothing sent, nothing armed, the panel as it was.
TEST_F(PumpPanels, AStepBeyondThePumpsRangeIsRefusedAndArmsNothing) {
    CKavrelDlg& dlg = Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    const char* const refused = "Скорость введения больше наибольшей скорости насоса (20мл/ч). Введение отменено";
    EnterTime(control, "2400", "", "");  // 8640000 s: the longest run
    for (int timeRadio : {1011, 1009}) {  // 25 мл/час; 10 мл/сек
        SCOPED_TRACE(timeRadio);
        boxes_.clear();
        EnterRate(control, timeRadio == 1011 ? "25" : "10", 1007, timeRadio);
        const InfusDrawData before = dlg.InfusData[0];
        Click(Button(control, 147));
        Serve(100);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, refused);
        EXPECT_TRUE(Sent().empty());
        EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
        EXPECT_EQ(dlg.InfusData[0].statusText, before.statusText);
        EXPECT_EQ(dlg.InfusData[0].rateText, before.rateText);
        EXPECT_EQ(dlg.InfusData[0].timeText, before.timeText);
    }
    // The longest run is still armed as such once the rate can be taken.
    EnterRate(control, "20", 1007, 1011);
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    EXPECT_EQ(dlg_->Pumps().TimerInterval(kPumpStopTimerIds[0]), int64_t{8640000} * 1000);
    EXPECT_EQ(dlg_->Pumps().TimerPieceMs(kPumpStopTimerIds[0]), INT_MAX);
}

// 10.4 мл/час would run as step 10, 10 ml/h: refused with a box naming the
// rates the pump runs, nothing sent, nothing armed; 11 мл/час then starts.
TEST_F(PumpPanels, ARateBetweenThePumpsStepsIsRefusedAndArmsNothing) {
    CKavrelDlg& dlg = Window();
    LinkCan();
    QCD_InfusManage* control = Control(2);
    EnterTime(control, "", "1", "");
    EnterRate(control, "10.4", 1007, 1011);
    EXPECT_EQ(dlg.InfusData[1].rateText, "10.4мл/ч");
    Click(Button(control, 147));
    Serve(100);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "Насос не может вводить со скоростью 10.4мл/ч: ближайшие скорости насоса 10мл/ч и 11мл/ч. "
              "Введение отменено");
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[1]));
    boxes_.clear();
    EnterRate(control, "11", 1007, 1011);
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x02, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00}}));
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[1]));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpPanels, StopTimersEndEachRunAfterItsOwnTime) {
    // A hundredth of real time: 60 s pass in 600 ms.
    platform::SetWindowTimerScaleForTests(0.01);
    Window();
    LinkCan();
    QCD_InfusManage* second = Control(2);
    EnterRate(second, "5", 1007, 1011);
    EnterTime(second, "", "1", "");
    QCD_InfusManage* first = Control(1);
    EnterRate(first, "3", 1007, 1011);
    EnterTime(first, "", "2", "");
    QElapsedTimer clock;
    clock.start();
    Click(Button(second, 147));
    Click(Button(first, 147));
    ASSERT_TRUE(WaitForSent(2));
    EXPECT_EQ(Sent()[0], (Bytes{0x02, 0x00, 0x00, 25, 0, 0, 0, 0}));
    EXPECT_EQ(Sent()[1], (Bytes{0x01, 0x00, 0x00, 23, 0, 0, 0, 0}));

    ASSERT_TRUE(WaitForSent(3, 1, 5000));
    const qint64 secondStopped = clock.elapsed();
    EXPECT_EQ(Sent()[2], (Bytes{0x02, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[1]));
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
    ASSERT_TRUE(WaitForSent(4, 1, 5000));
    const qint64 firstStopped = clock.elapsed();
    EXPECT_EQ(Sent()[3], (Bytes{0x01, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
    EXPECT_GE(secondStopped, 590);
    EXPECT_LT(secondStopped, 1100);
    EXPECT_GE(firstStopped, 1190);
    Serve(700);  // no more stops: each timer ended with its stop
    EXPECT_EQ(Sent().size(), 4u);
}

// (b) Ending the link under a timed run asks first, naming the pump, with
// "Нет" the default. A run whose time then ends while there is no link is
// told at once, in a box and a red line, and stopped as soon as the link is
// made again, not a whole run time later.
TEST_F(PumpPanels, AStopDueWithoutALinkGoesOutAsSoonAsTheLinkIsMadeAgain) {
    platform::SetWindowTimerScaleForTests(0.01);
    Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* control = Control(3);
    EnterRate(control, "4", 1007, 1011);
    EnterTime(control, "", "2", "");  // 1200 ms
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    answers_ = {platform::IDNO};
    TogglePumpLink();  // asked, and answered "Нет": the link stays
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].type, platform::MB_YESNO | platform::MB_DEFBUTTON2);
    EXPECT_EQ(boxes_[0].text.rfind("Инфузомат №3: пуск 4мл/ч с ", 0), 0u) << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find("Разорвать связь с инфузоматами?"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(boxes_[0].text.find("№1"), std::string::npos);
    ASSERT_NE(InfusomatLink, nullptr);
    answers_ = {platform::IDYES};
    TogglePumpLink();  // the link ends
    ASSERT_EQ(InfusomatLink, nullptr);
    ASSERT_EQ(boxes_.size(), 2u);
    CleanShowStr();
    // The run's time ends at 1200 ms without a link.
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return boxes_.size() >= 3; }, 5000));
    Serve(300);
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[2]));
    const char* const due =
        "Время введения инфузомата №3 истекло, но связи с инфузоматами нет: насос продолжает вводить. "
        "Стоп будет отправлен при установке связи (^G)";
    ASSERT_EQ(boxes_.size(), 3u);  // told once
    EXPECT_EQ(boxes_[2].text, due);
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{due}));
    EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);
    const size_t before = sim.Commands().size();
    TogglePumpLink();  // linked again: the init, and at once the stop
    ASSERT_NE(InfusomatLink, nullptr);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Commands().size() >= before + 2; }, 3000));
    EXPECT_LT(since.elapsed(), 500);  // the timer's own next turn would come at 2400 ms
    const auto commands = sim.Commands();
    EXPECT_EQ(commands[before].kind, cansim::Command::Init);
    EXPECT_EQ(commands[before + 1].kind, cansim::Command::Speed);
    EXPECT_EQ(commands[before + 1].pump, 3);
    EXPECT_EQ(commands[before + 1].step, 0);
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[2]));
    Serve(1500);
    EXPECT_EQ(sim.Commands().size(), before + 2);  // one stop
}

// (c) The bus goes under a timed run: its loss is told at once in a red
// line, without a command failing first, and the link ends by itself, so
// that one Ctrl+G makes it again. The stop that falls due meanwhile is told
// and goes out with that link.
TEST_F(PumpPanels, ALostBusEndsTheLinkAndOneCtrlGMakesItWithTheDueStop) {
    platform::SetWindowTimerScaleForTests(0.01);
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "3", 1007, 1011);
    EnterTime(control, "", "1", "");  // 600 ms
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    CleanShowStr();
    sim_.reset();  // the bus is gone
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return InfusomatLink == nullptr; }, 3000));
    EXPECT_EQ(platform::FromQString(dlg_->MenuItem(ID_PUMP_LINK)->text()), "Установить связь (^G)");
    ASSERT_FALSE(linktest::ShownTexts().empty());
    EXPECT_EQ(linktest::ShownTexts()[0], kPumpBusLostText);
    EXPECT_EQ(dlg_->InfusData[0].statusText, "неизвестно");
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !boxes_.empty(); }, 3000));
    EXPECT_NE(boxes_[0].text.find("инфузомата №1 истекло"), std::string::npos) << boxes_[0].text;
    EXPECT_TRUE(dlg_->Pumps().StopArmed(1));
    const auto lines = linktest::ShownTexts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kPumpBusLostText)), 1);

    sim_ = std::make_unique<cansim::CanPumpSimulator>(Path("bus2"));
    ASSERT_TRUE(sim_->Ok());
    sim_->SetOwnStatuses(false);
    sim_->Start();
    ::setenv("KAVREL_CAN", ("sim:" + sim_->BusPath()).c_str(), 1);
    TogglePumpLink();
    ASSERT_NE(InfusomatLink, nullptr);
    ASSERT_TRUE(WaitForSent(1, 1, 300));  // after the init, before the timer's next turn
    EXPECT_EQ(Sent()[0], (Bytes{0x01, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
}

// With the bus gone, "Стоп" in the control window cannot be written: the
// staff are told in a box and in a red line naming the pump.
TEST_F(PumpPanels, AStopThatCannotBeWrittenIsToldNamingThePump) {
    CKavrelDlg& dlg = Window();
    LinkCan();
    QCD_InfusManage* control = Control(2);
    ASSERT_TRUE(LoseBusUnderWindow(dlg));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !linktest::ShownTexts().empty(); }, 3000));
    CleanShowStr();
    Click(Button(control, 145));
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{kPumpWriteFailedText}));
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"Не удается записать данные: инфузомат №2"}));
    EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);
    EXPECT_EQ(dlg.InfusData[1].statusText, "неизвестно");
}

TEST_F(PumpPanels, TheStartChecksAreToldInABoxAndSendNothing) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    Click(Button(control, 147));  // the run time was never set
    EnterTime(control, "0", "0", "0");
    Click(Button(control, 147));
    EnterTime(control, "", "30", "");
    Click(Button(control, 147));  // no rate yet
    EnterRate(control, "0.4", 1007, 1011);
    Click(Button(control, 147));
    SpeedFactorK = 0;
    EnterRate(control, "10", 1007, 1011);
    Click(Button(control, 147));
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Некорректное значение времени", "Не задано время введения",
                                               "Скорость введения отрицательно. Введение отменено",
                                               "Скорость введения нулевая. Введение отменено", kBadSpeedFactorText}));
    Serve(50);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
}

TEST_F(PumpPanels, WithoutALinkStopStartReverseAndUpSayWhyAndSendNothing) {
    PumpKind = kPumpKindCan;
    CKavrelDlg& dlg = Window();
    ASSERT_EQ(InfusomatLink, nullptr);
    QCD_InfusManage* control = Control(2);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "1", "", "");
    Click(Button(control, 145));
    Click(Button(control, 147));
    Click(Button(control, 151));
    Click(Button(control, 152));
    ClickPanelButton(dlg.InfusData[1].stopButton);
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Инфузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.",
                         "Инфузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.",
                         "Инфоузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.",
                         "Нет соединения с инфузоматом",
                         "Инфузоматы не подключены. Подключите их с помощью соотетствующего пункта меню."}));
    EXPECT_FALSE(dlg.Pumps().TimerActive(kPumpStopTimerIds[1]));
}

TEST_F(PumpPanels, ManualPumpsStartWithoutADriverAndTheirStopIsAnInstruction) {
    PumpKind = kPumpKindManual;
    CKavrelDlg& dlg = Window();
    ASSERT_EQ(InfusomatLink, nullptr);
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "1", "", "");
    // A start by hand: the staff are told to start it on the pump, and the
    // run time arms the stop timer; the reverse is told likewise.
    Click(Button(control, 147));
    Click(Button(control, 151));
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Запустите инфузомат №1 на самом насосе. "
                         "По истечении времени введения программа напомнит остановить его.",
                         "Обратный ход инфузомата №1 включается на самом насосе: "
                         "связь с инфузоматами не передает его."}));
    EXPECT_TRUE(dlg.Pumps().TimerActive(kPumpStopTimerIds[0]));
    EXPECT_EQ(dlg.Pumps().TimerInterval(kPumpStopTimerIds[0]), 3600000);
    boxes_.clear();

    // The panel's stop button: the instruction waits in the doctor-call
    // window until the staff confirm it with the mouse.
    std::string title, text;
    auto ran = WhenShown<QCD_DoctorCall>([&](QCD_DoctorCall& call) {
        title = platform::FromQString(call.windowTitle());
        text = platform::FromQString(call.findChild<QPlainTextEdit*>(QStringLiteral("135"))->toPlainText());
        Click(call.findChild<QPushButton*>(QStringLiteral("1")));  // the mouse is free for it
    });
    ClickPanelButton(dlg.InfusData[1].stopButton);
    EXPECT_TRUE(*ran);
    EXPECT_EQ(title, "Выполнить предписание инфузомату");
    EXPECT_EQ(text, "Остановить ввод инфузомата №2");
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{"Остановить ввод инфузомата №2"}));
    EXPECT_TRUE(boxes_.empty());
}

// The end of a manual pump's timed run is the written instruction to stop it.
TEST_F(PumpPanels, AManualPumpsTimedRunEndsWithTheInstruction) {
    platform::SetWindowTimerScaleForTests(0.01);
    PumpKind = kPumpKindManual;
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(3);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "", "1", "");  // 600 ms
    std::string text;
    auto ran = WhenShown<QCD_DoctorCall>([&](QCD_DoctorCall& call) {
        text = platform::FromQString(call.findChild<QPlainTextEdit*>(QStringLiteral("135"))->toPlainText());
        Click(call.findChild<QPushButton*>(QStringLiteral("1")));
    });
    Click(Button(control, 147));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return *ran; }, 5000));
    EXPECT_EQ(text, "Остановить ввод инфузомата №3");
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !dlg.Pumps().TimerActive(kPumpStopTimerIds[2]); }, 2000));
}

// Closing the program while a timed run waits for its stop: the question
// names each such pump; the staff may still close. Manual and CAN pumps.
TEST_F(PumpPanels, ClosingWithATimedStopArmedNamesThePumpsInTheQuestion) {
    for (int kind : {kPumpKindManual, kPumpKindCan}) {
        SCOPED_TRACE(kind);
        PumpKind = kind;
        CKavrelDlg& dlg = Window();
        if (kind == kPumpKindCan) LinkCan();
        for (int number : {1, 3}) {
            QCD_InfusManage* control = Control(number);
            EnterRate(control, "5", 1007, 1011);
            EnterTime(control, "1", "", "");
            Click(Button(control, 147));
        }
        boxes_.clear();
        answers_ = {platform::IDNO};
        Press(&dlg, Qt::Key_Escape);
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string& text = boxes_[0].text;
        EXPECT_NE(text.find("Введение инфузомата №1 не будет остановлено программой по времени.\n"
                            "Введение инфузомата №3 не будет остановлено программой по времени.\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("№2"), std::string::npos) << text;
        EXPECT_EQ(text.find("Установлена связь с инфузоматами."), kind == kPumpKindCan ? 0u : std::string::npos);
        EXPECT_NE(text.find("Закрыть программу?"), std::string::npos);
        EXPECT_TRUE(dlg.isVisible());
        answers_ = {platform::IDYES};
        Press(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        dlg_.reset();
        sim_.reset();
    }
}

// A value too long for its field loses its last characters, never its
// leading digits: each read-only field of the control window, rendered,
// begins as the same field showing only the text's first characters.
TEST_F(PumpPanels, ReadOnlyFieldsShowTheirTextsFromTheStart) {
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "1234.56", 1012, 1010);  // мг/мин
    EnterTime(control, "2399", "59", "59");     // the longest run but one second
    const InfusDrawData& panel = dlg.InfusData[0];
    struct Field {
        int id;
        std::string text;
        bool tooLong;
    } fields[] = {
        {138, "1234.56мг/мин", true},
        {139, DoseText(panel.dose, panel.amountUnit), true},  // 177776616.00мг or so
        {140, "2399:59:59", false},
        {136, "Статус: неизвестно", false},
    };
    Serve(50);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.id);
        QLineEdit* edit = Edit(control, f.id);
        ASSERT_EQ(Text(edit), f.text);
        ASSERT_TRUE(edit->isReadOnly());
        const QFontMetrics metrics(edit->font());
        // Too long for the template's field, and shown whole all the same:
        // the field took the width its text needs.
        if (f.tooLong) {
            EXPECT_GT(metrics.horizontalAdvance(edit->text()),
                      platform::DialogUnitsToPixels(edit->font(), 52, 14).width() - 8);
        }
        EXPECT_LE(metrics.horizontalAdvance(edit->text()), edit->contentsRect().width() - 4);
        const QImage shown = edit->grab().toImage();
        // The same field with the first three characters alone, which fit.
        const QString head = edit->text().left(3);
        const QString whole = edit->text();
        edit->setText(head);
        edit->setCursorPosition(0);
        const QImage start = edit->grab().toImage();
        edit->setText(whole);
        edit->setCursorPosition(0);
        ASSERT_EQ(shown.size(), start.size());
        const int width = std::min(shown.width(), edit->contentsRect().left() + 1 + metrics.horizontalAdvance(head));
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < width; ++x) differing += shown.pixel(x, y) != start.pixel(x, y);
        EXPECT_EQ(differing, 0) << platform::FromQString(whole);
    }
    // The widened fields stand apart, in the window.
    const QRect rate = Edit(control, 138)->geometry(), dose = Edit(control, 139)->geometry(),
                time = Edit(control, 140)->geometry(), close = Button(control, 2)->geometry();
    EXPECT_LT(rate.right(), dose.left());
    EXPECT_LT(dose.right(), time.left());
    EXPECT_LT(time.right(), close.left());
    EXPECT_LE(close.right(), control->width());
}

TEST_F(PumpPanels, AStatusReachesTheFirstPanelAndEveryOpenControlWindow) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* first = Control(1);
    QCD_InfusManage* second = Control(2);
    // Pump 2's panel changed without a word to its window: the status
    // rewrites every window's line from its own panel.
    dlg.InfusData[1].statusText = "проверка";
    sim.SendStatus({0x11, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00});  // motion -3, value 42
    // The status names no pump: the line says it is the bus's, not pump 1's.
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] { return Text(Edit(first, 136)) == "Статус (шина CAN, насос не указан): обратный ход [42]"; }, 3000));
    EXPECT_EQ(dlg.InfusData[0].statusText, "обратный ход");
    EXPECT_EQ(Text(Edit(second, 136)), "Статус (шина CAN, насос не указан): проверка");
    // The panel shows it at the next paint.
    Serve(50);
    platform::RecordingDeviceContext dc;
    dlg.InfusData[0].Draw(dc, true);
    bool shown = false;
    for (const auto& call : dc.CallsOf(platform::DrawCall::Text))
        shown |= call.text == "Статус (шина CAN, насос не указан): обратный ход";
    EXPECT_TRUE(shown);
}

TEST_F(PumpPanels, AStatusFromAnotherThreadGoesToTheGuiThread) {
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    std::thread adapter([&] { dlg.SetPumpMotion(0, 1, 0, 7); });
    adapter.join();
    EXPECT_EQ(dlg.InfusData[0].statusText, "неизвестно");  // not yet: it waits in the queue
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] { return Text(Edit(control, 136)) == "Статус (шина CAN, насос не указан): вводит [7]"; }, 3000));
    EXPECT_EQ(dlg.InfusData[0].statusValue, 7);
}

TEST_F(PumpPanels, TheControlWindowSurvivesItsEntryDialogsWhenThePanelClosesIt) {
    CKavrelDlg& dlg = Window();
    InfusDrawData& panel = dlg.InfusData[0];
    for (int entryButton : {148, 149, 150}) {
        QPointer<QCD_InfusManage> control(Control(1));
        ASSERT_FALSE(control.isNull());
        bool mainUsable = false;
        QPointer<QDialog> entry;
        auto ran = WhenShown<QDialog>(
            [&](QDialog& d) {
                entry = &d;
                // The entry dialog has a value typed, the control window
                // waits for it, and the panel's control button closes it.
                if (auto* value = Edit(&d, 135)) Type(value, "7");
                ClickPanelButton(panel.controlButton);
                mainUsable = panel.controlWindow == nullptr;
            },
            [&](QDialog& d) { return d.parentWidget() == control.data(); });
        Click(Button(control, entryButton));
        EXPECT_TRUE(*ran) << entryButton;
        EXPECT_TRUE(mainUsable) << entryButton;
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return control.isNull() && entry.isNull(); }, 2000))
            << entryButton;
        EXPECT_EQ(panel.rate, UnsetValue);
        EXPECT_EQ(panel.dose, UnsetValue);
        EXPECT_EQ(panel.runTime, UnsetValue);
        EXPECT_EQ(panel.rateText, "---");
    }
    // And a new window opens as before.
    EXPECT_NE(Control(1), nullptr);
}

TEST_F(PumpPanels, WhileAnEntryDialogIsOpenItsControlWindowTakesNoInput) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(2);
    auto ran = WhenShown<QCDInfus_SetVolume>([&](QCDInfus_SetVolume& d) {
        Click(Button(control, 145));  // Стоп of the waiting window: dropped
        Click(Button(&d, 2));
    });
    Click(Button(control, 149));
    EXPECT_TRUE(*ran);
    Serve(50);
    EXPECT_TRUE(Sent().empty());
    // Once the dialog is gone the window takes its buttons again.
    Click(Button(control, 145));
    ASSERT_TRUE(WaitForSent(1));
    EXPECT_EQ(Sent()[0], (Bytes{0x02, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
}

TEST_F(PumpPanels, EnteredValuesShowInTheWindowAndThePanel) {
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    InfusDrawData& panel = dlg.InfusData[0];
    EnterRate(control, "2", 1008, 1010);  // 2 л/мин
    EXPECT_EQ(panel.rate, 120000);
    EXPECT_EQ(panel.amountUnit, kUnitL);
    EXPECT_EQ(panel.timeUnit, kUnitMin);
    EXPECT_EQ(panel.dose, UnsetValue);
    EXPECT_EQ(Text(Edit(control, 138)), "2л/мин");
    EXPECT_EQ(Text(Edit(control, 139)), "----");
    EXPECT_EQ(Text(Edit(control, 140)), "----");
    EnterTime(control, "1", "30", "");
    EXPECT_EQ(panel.runTime, 5400);
    EXPECT_EQ(panel.dose, 180000);  // 2 л/мин for 90 minutes
    EXPECT_EQ(Text(Edit(control, 139)), "180л");
    EXPECT_EQ(Text(Edit(control, 140)), "1:30:00");
    EXPECT_EQ(panel.rateText, "2л/мин");
    EXPECT_EQ(panel.doseText, "180л");
    EXPECT_EQ(panel.timeText, "1:30:00");

    // The dose dialog: 1.5 г makes the rate follow over the run time.
    auto ran = WhenShown<QCDInfus_SetVolume>([&](QCDInfus_SetVolume& d) {
        EXPECT_EQ(Text(Edit(&d, 135)), "180.00");
        EXPECT_EQ(Text(Edit(&d, 136)), "л");
        ClickIndicator(Radio(&d, 1010));
        EXPECT_EQ(Text(Edit(&d, 136)), "г");
        Click(Button(&d, 142));
        for (int key : {146, 155, 150}) Click(Button(&d, key));  // 1 , 5
        Click(Button(&d, 1));
    });
    Click(Button(control, 149));
    ASSERT_TRUE(*ran);
    EXPECT_EQ(panel.dose, 1500);
    EXPECT_EQ(panel.amountUnit, kUnitG);
    EXPECT_DOUBLE_EQ(panel.rate, 1000);  // 1500 mg in 1.5 h
    EXPECT_EQ(Text(Edit(control, 139)), "1.5г");
    EXPECT_EQ(Text(Edit(control, 138)), "0.017г/мин");

    // A new window for the same pump shows the same values.
    ClickPanelButton(panel.controlButton);
    QCD_InfusManage* again = Control(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(Edit(again, 138)), "0.017г/мин");
    EXPECT_EQ(Text(Edit(again, 139)), "1.5г");
    EXPECT_EQ(Text(Edit(again, 140)), "1:30:00");
}

TEST_F(PumpPanels, PaintedPanelsShowTheirTexts) {
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "10", 1007, 1011);
    Serve(50);
    const QImage before = dlg.BackBuffer().copy();
    EnterTime(control, "0", "30", "");
    Serve(100);
    // The value row of panel 1 changed on the screen; panel 2 did not.
    auto changed = [&](const platform::Rect& r) {
        const QImage now = dlg.BackBuffer();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (now.pixel(x, y) != before.pixel(x, y)) return true;
        return false;
    };
    const platform::Rect first = dlg.InfusData[0].rect;
    const platform::Rect second = dlg.InfusData[1].rect;
    EXPECT_TRUE(changed({first.left, dlg.InfusData[0].controlButton.rect.bottom, first.right, first.bottom}));
    EXPECT_FALSE(changed(second));
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Pump 1 runs at 5 мл/ч while the CAN pumps report each second, pump 3
// last: panel 1's status line says that the status is the bus's and names
// no pump, and its sent line, on the panel and in the control window, what
// the program sent pump 1. The other panels sent nothing.
TEST_F(PumpPanels, APanelShowsWhatWasSentApartFromTheBusStatusThatNamesNoPump) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    sim.SetOwnStatuses(true);
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "5", 1007, 1011);
    EnterTime(control, "", "30", "");
    Click(Button(control, 147));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Pump(1).step == 5; }, 3000));
    // Pump 3 stands still and reports last.
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return dlg.InfusData[0].statusText == "неподвижен"; }, 3000));
    const InfusDrawData& panel = dlg.InfusData[0];
    EXPECT_EQ(PumpStatusLine(panel, false), "Статус (шина CAN, насос не указан): неподвижен");
    EXPECT_TRUE(StartsWith(Text(Edit(control, 136)), "Статус (шина CAN, насос не указан): неподвижен [")) << Text(Edit(control, 136));
    const PumpRun& run = dlg.Pumps().SentRecord(1);
    EXPECT_EQ(run.kind, PumpRun::kStarted);
    EXPECT_EQ(run.linkKind, kPumpKindCan);
    EXPECT_EQ(run.stopAt - run.since, 1800);
    const std::string sent = "Отправлено: пуск 5мл/ч в " + ClockText(run.since) + ", стоп в " + ClockText(run.stopAt);
    EXPECT_EQ(panel.sentText, sent);
    EXPECT_EQ(Text(Edit(control, 142)), sent);
    // The panel draws both lines, and is wide enough for them.
    Serve(50);
    platform::RecordingDeviceContext dc;
    InfusDrawData copy = panel;
    copy.owner = nullptr;
    const platform::Size size = copy.Draw(dc, true);
    int found = 0;
    SelectFontScope font(PumpTextDisplay.labelFont, 0xFFFFFF, dc, 0, 1);  // the panel's texts' font
    for (const auto& call : dc.CallsOf(platform::DrawCall::Text)) {
        if (call.text != sent && call.text != "Статус (шина CAN, насос не указан): неподвижен") continue;
        ++found;
        EXPECT_LE(call.points[0].x + dc.GetTextExtent(call.text).cx, copy.rect.left + size.cx) << call.text;
    }
    EXPECT_EQ(found, 2);
    EXPECT_GE(dlg.InfusData[0].rect.Width(), size.cx);
    for (int i = 1; i < kPumpPanelCount; ++i) EXPECT_EQ(dlg.InfusData[i].sentText, "Отправлено: ничего") << i;
}

// ">>>" on pump 2 reaches the pump as step -20 and is a run: shown as sent,
// named by the link question and the closing question, ended by "Стоп".
TEST_F(PumpPanels, AReverseIsShownAndCountsAsARunUntilItsStop) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* control = Control(2);
    Click(Button(control, 151));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Pump(2).step == -20; }, 3000));
    const PumpRun& run = dlg.Pumps().SentRecord(2);
    EXPECT_EQ(run.kind, PumpRun::kReversed);
    EXPECT_EQ(dlg.InfusData[1].sentText, "Отправлено: обратный ход в " + ClockText(run.since));
    EXPECT_EQ(Text(Edit(control, 142)), dlg.InfusData[1].sentText);
    EXPECT_TRUE(dlg.Pumps().PumpBusy(2));
    EXPECT_TRUE(boxes_.empty());
    // The link question names it; "Нет" keeps the link.
    answers_ = {platform::IDNO};
    TogglePumpLink();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes_[0].text, "Инфузомат №2: обратный ход с ")) << boxes_[0].text;
    EXPECT_NE(InfusomatLink, nullptr);
    // So does the closing question.
    answers_ = {platform::IDNO};
    Press(&dlg, Qt::Key_Escape);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].text.find("Обратный ход инфузомата №2 не будет остановлен программой.\n"), std::string::npos)
        << boxes_[1].text;
    EXPECT_TRUE(dlg.isVisible());
    // "Стоп" ends it as any run.
    Click(Button(control, 145));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Pump(2).step == 0; }, 3000));
    EXPECT_EQ(dlg.Pumps().SentRecord(2).kind, PumpRun::kStopped);
    EXPECT_TRUE(StartsWith(dlg.InfusData[1].sentText, "Отправлено: стоп в "));
    EXPECT_FALSE(dlg.Pumps().PumpBusy(2));
    TogglePumpLink();  // nothing to ask
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_EQ(boxes_.size(), 2u);
}

// The pump kind stays while a link is open or a pump runs or is owed a
// timed stop: "Выйти" with another kind is refused with a box naming the
// pumps, and the dialog stays open with the kind as it was.
TEST_F(PumpPanels, APumpKindChangeIsRefusedWhileALinkIsOpenOrAPumpRuns) {
    CKavrelDlg& dlg = Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "5", 1007, 1011);
    EnterTime(control, "", "30", "");
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    auto tryAitecs = [&] {
        bool stayed = false;
        auto ran = WhenShown<QCDGlobalParameters>([&](QCDGlobalParameters& d) {
            ClickIndicator(Radio(&d, 1009));
            Click(Button(&d, 1));  // Выйти
            stayed = d.isVisible();
            EXPECT_TRUE(Radio(&d, 1008)->isChecked());
            d.reject();
        });
        dlg.OnCommand(ID_PARAMETERS);
        EXPECT_TRUE(*ran);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(PumpKind, kPumpKindCan);
    };
    tryAitecs();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(StartsWith(boxes_[0].text, "Вид инфузоматов не изменен.\n")) << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find("Установлена связь с инфузоматами"), std::string::npos);
    EXPECT_NE(boxes_[0].text.find("Инфузомат №1: пуск 5мл/ч"), std::string::npos) << boxes_[0].text;
    // Without the link the run still holds the kind.
    answers_ = {platform::IDYES};
    TogglePumpLink();
    ASSERT_EQ(InfusomatLink, nullptr);
    boxes_.clear();
    tryAitecs();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.find("Установлена связь"), std::string::npos);
    EXPECT_NE(boxes_[0].text.find("Инфузомат №1: пуск 5мл/ч"), std::string::npos) << boxes_[0].text;
}

// A run holds the pump kind it began on, not another: after a restart under
// a kind other than its own (a settings file that could not be read), the
// kind may go back to the run's, so that its due stop goes out when the link
// is made; any other kind is still refused.
TEST_F(PumpPanels, ARunLetsTheKindGoBackToItsOwnForItsStop) {
    PumpRuns runs{};
    const std::time_t now = std::time(nullptr);
    runs[1] = {PumpRun::kStarted, kPumpKindCan, 10, kUnitMl, kUnitHour, now - 60, now - 20};
    ASSERT_TRUE(SavePumpRuns(DataRoot, runs));
    PumpKind = kPumpKindManual;
    CKavrelDlg& dlg = Window();
    ASSERT_TRUE(dlg.Pumps().StopArmed(2));
    boxes_.clear();
    // A link of the kind in force cannot carry the stop: said so, naming the
    // kind it needs.
    CleanShowStr();
    TogglePumpLink();
    ASSERT_NE(InfusomatLink, nullptr);
    ASSERT_EQ(linktest::ShownTexts().size(), 1u);
    EXPECT_TRUE(StartsWith(linktest::ShownTexts()[0], "Стоп инфузомата №2 не отправлен: насос запущен с видом "
                                                      "инфузоматов \"USB-CAN\""))
        << linktest::ShownTexts()[0];
    EXPECT_TRUE(dlg.Pumps().StopArmed(2));
    TogglePumpLink();
    ASSERT_EQ(InfusomatLink, nullptr);
    auto choose = [&](int kind) {
        auto ran = WhenShown<QCDGlobalParameters>([&](QCDGlobalParameters& d) {
            ClickIndicator(Radio(&d, 1007 + kind));
            Click(Button(&d, 1));  // Выйти
            if (d.isVisible()) d.reject();
        });
        dlg.OnCommand(ID_PARAMETERS);
        EXPECT_TRUE(*ran);
    };
    choose(kPumpKindSerial);
    EXPECT_EQ(PumpKind, kPumpKindManual);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("Инфузомат №2: пуск 10мл/ч"), std::string::npos) << boxes_[0].text;
    boxes_.clear();
    choose(kPumpKindCan);
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
    ASSERT_EQ(PumpKind, kPumpKindCan);
    LinkCan();
    ASSERT_TRUE(WaitForSent(1));
    EXPECT_EQ(Sent()[0], (Bytes{0x02, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.Pumps().SentRecord(2).kind, PumpRun::kStopped);
    EXPECT_FALSE(dlg.Pumps().StopArmed(2));
}

// The runs and their armed stops outlive the program: a window made anew
// (a restart) tells them in a box and red lines, shows what was sent, arms
// a stop still to come for the time that is left, and sends one already
// past as soon as the link is made.
TEST_F(PumpPanels, ARestartTellsTheRunsLeftAndKeepsTheirTimedStops) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(2);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "", "", "20");
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    const PumpRun started = dlg_->Pumps().SentRecord(2);
    // The program ends without stopping it (killed, or closed with "Да").
    dlg_.reset();
    sim_.reset();
    CleanShowStr();
    boxes_.clear();
    PumpKind = kPumpKindCan;
    CKavrelDlg& again = Window();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("Инфузомат №2 оставлен программой работающим: пуск 10мл/ч с " +
                                  ClockText(started.since) + " (USB-CAN), стоп по времени в " +
                                  ClockText(started.stopAt) + "; стоп по времени назначен снова."),
              std::string::npos)
        << boxes_[0].text;
    const auto lines = linktest::ShownTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "Инфузомат №2 оставлен программой работающим"));
    EXPECT_EQ(again.InfusData[1].sentText, SentLine(started));
    EXPECT_TRUE(again.Pumps().TimerActive(kPumpStopTimerIds[1]));
    EXPECT_LE(again.Pumps().TimerInterval(kPumpStopTimerIds[1]), 20000);
    EXPECT_GT(again.Pumps().TimerInterval(kPumpStopTimerIds[1]), 0);

    // A stop already past: told so, and sent right after the link's init.
    dlg_.reset();
    PumpRuns runs{};
    runs[1] = started;
    runs[1].since -= 60;
    runs[1].stopAt = started.since - 40;
    ASSERT_TRUE(SavePumpRuns(DataRoot, runs));
    boxes_.clear();
    CleanShowStr();
    Window();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("время стопа прошло, стоп будет отправлен при установке связи (^G)"),
              std::string::npos)
        << boxes_[0].text;
    EXPECT_TRUE(dlg_->Pumps().StopArmed(2));
    cansim::CanPumpSimulator& sim = LinkCan();
    ASSERT_TRUE(WaitForSent(1));
    EXPECT_EQ(Sent()[0], (Bytes{0x02, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
    EXPECT_EQ(sim.Commands()[0].kind, cansim::Command::Init);
    EXPECT_EQ(dlg_->Pumps().SentRecord(2).kind, PumpRun::kStopped);
    PumpRuns kept{};
    ASSERT_TRUE(LoadPumpRuns(DataRoot, kept));
    EXPECT_EQ(kept[1].kind, PumpRun::kStopped);
    EXPECT_EQ(boxes_.size(), 1u);
}

// What the runs file held when each command reached the pumps. A start and
// a reverse are kept before they go out, so that a program ended between the
// two finds the run at its restart (never a pump running that no restart
// knows of); a stop goes out before the run is kept as stopped. A start that
// cannot be written leaves the run kept before, on the panel and on disk.
TEST_F(PumpPanels, ARunIsKeptBeforeItsCommandGoesOut) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    std::mutex mutex;
    std::vector<std::pair<int, PumpRun>> seen;  // pump 2's step, and its run in the file then
    sim.SetOnCommand([&](const cansim::Command& c) {
        if (c.kind != cansim::Command::Speed || c.pump != 2) return;
        PumpRuns kept{};
        const bool read = LoadPumpRuns(DataRoot, kept);
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({c.step, read ? kept[1] : PumpRun{}});
    });
    auto seenCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    };
    QCD_InfusManage* control = Control(2);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "0", "1", "");
    Click(Button(control, 147));  // Старт
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return seenCount() >= 1; }, 3000));
    Click(Button(control, 151));  // >>>
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return seenCount() >= 2; }, 3000));
    Click(Button(control, 145));  // Стоп
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return seenCount() >= 3; }, 3000));
    sim.SetOnCommand({});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, 10);
    EXPECT_EQ(seen[0].second.kind, PumpRun::kStarted);
    EXPECT_EQ(seen[0].second.rate, 10);
    EXPECT_EQ(seen[0].second.stopAt - seen[0].second.since, 60);
    EXPECT_EQ(seen[1].first, -20);
    EXPECT_EQ(seen[1].second.kind, PumpRun::kReversed);
    EXPECT_EQ(seen[2].first, 0);
    EXPECT_EQ(seen[2].second.kind, PumpRun::kReversed);
    ASSERT_EQ(dlg.Pumps().SentRecord(2).kind, PumpRun::kStopped);

    // The bus gone under the window: the start cannot be written.
    const PumpRun stopped = dlg.Pumps().SentRecord(2);
    const std::string sentLine = dlg.InfusData[1].sentText;
    ASSERT_TRUE(LoseBusUnderWindow(dlg));
    boxes_.clear();
    Click(Button(control, 147));  // Старт
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, kPumpWriteFailedText);
    EXPECT_EQ(dlg.Pumps().SentRecord(2), stopped);
    EXPECT_EQ(dlg.InfusData[1].sentText, sentLine);
    EXPECT_FALSE(dlg.Pumps().StopArmed(2));
    PumpRuns kept{};
    ASSERT_TRUE(LoadPumpRuns(DataRoot, kept));
    EXPECT_EQ(kept[1], stopped);
}

// A start by hand is kept while its box waits for the staff's OK, and its
// time counts from the OK.
TEST_F(PumpPanels, AStartByHandIsKeptWhileItsBoxWaits) {
    PumpKind = kPumpKindManual;
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "10", 1007, 1011);
    EnterTime(control, "1", "", "");
    PumpRun keptWhileAsked;
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, int type) {
        boxes_.push_back({text, caption, type});
        PumpRuns kept{};
        if (LoadPumpRuns(DataRoot, kept)) keptWhileAsked = kept[0];
        return static_cast<int>(platform::IDOK);
    });
    Click(Button(control, 147));  // Старт
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.rfind("Запустите инфузомат №1 на самом насосе.", 0), 0u) << boxes_[0].text;
    EXPECT_EQ(keptWhileAsked.kind, PumpRun::kStarted);
    EXPECT_EQ(keptWhileAsked.rate, 10);
    EXPECT_EQ(keptWhileAsked.stopAt - keptWhileAsked.since, 3600);
    const PumpRun sent = dlg.Pumps().SentRecord(1);
    EXPECT_EQ(sent.kind, PumpRun::kStarted);
    EXPECT_EQ(sent.stopAt - sent.since, 3600);
    EXPECT_GE(sent.since, keptWhileAsked.since);
    EXPECT_TRUE(dlg.Pumps().TimerActive(kPumpStopTimerIds[0]));
    PumpRuns kept{};
    ASSERT_TRUE(LoadPumpRuns(DataRoot, kept));
    EXPECT_EQ(kept[0], sent);
}

// "^" reaches only CAN pumps: in manual and AITECS mode a box says so.
TEST_F(PumpPanels, UpSaysWhereItDoesNotApply) {
    for (int kind : {kPumpKindManual, kPumpKindSerial}) {
        SCOPED_TRACE(kind);
        PumpKind = kind;
        boxes_.clear();
        Window();
        Click(Button(Control(1), 152));
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text,
                  "Команда «^» передается только инфузоматам на шине CAN: в ручном режиме и с инфузоматами AITECS "
                  "она не действует.");
        dlg_.reset();
    }
}

// A timed stop goes out on the link its run began on, whatever the pump
// kind says when it falls due: a CAN run never ends in a manual instruction
// (the CAN pump would run on), and its stop goes out once a CAN link is made.
TEST_F(PumpPanels, ATimedStopGoesOutOnTheLinkItsRunBeganOn) {
    platform::SetWindowTimerScaleForTests(0.01);
    Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "3", 1007, 1011);
    EnterTime(control, "", "1", "");  // 600 ms
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    answers_ = {platform::IDYES};
    TogglePumpLink();
    ASSERT_EQ(InfusomatLink, nullptr);
    PumpKind = kPumpKindManual;  // as a settings file changed meanwhile would make it
    auto instruction = WhenShown<QCD_DoctorCall>([](QCD_DoctorCall& call) {
        Click(call.findChild<QPushButton*>(QStringLiteral("1")));
    });
    boxes_.clear();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !boxes_.empty(); }, 5000));  // at 600 ms
    Serve(100);
    EXPECT_FALSE(*instruction);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("инфузомата №1 истекло"), std::string::npos) << boxes_[0].text;
    EXPECT_TRUE(dlg_->Pumps().StopArmed(1));
    PumpKind = kPumpKindCan;
    const size_t before = sim.Commands().size();
    TogglePumpLink();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Commands().size() >= before + 2; }, 3000));
    EXPECT_EQ(sim.Commands()[before + 1].pump, 1);
    EXPECT_EQ(sim.Commands()[before + 1].step, 0);
    EXPECT_FALSE(dlg_->Pumps().StopArmed(1));
}

// "Стоп" in the control window for a run the program started goes out on
// the link that run began on, as its timed stop would, whatever the pump
// kind says now. Where that link is not open it goes out on no other link
// and is not handed to the staff as an instruction: a box and a red line
// say that the pump still runs, the stop is kept across a restart, and it
// goes out as soon as the run's link is made.
TEST_F(PumpPanels, AStaffStopOfARunGoesOutOnlyOnTheLinkItsRunBeganOn) {
    struct Case {
        const char* name;
        int runKind;        // the kind the run began on
        int kindInForce;    // the pump kind when "Стоп" is pressed
        bool canLinkOpen;   // a CAN link open then
        const char* told;   // the box and the red line
    } cases[] = {
        {"a CAN run under the manual kind", kPumpKindCan, kPumpKindManual, false,
         "Стоп инфузомата №2 не отправлен: насос запущен с видом инфузоматов \"USB-CAN\", и стоп уходит только по "
         "его связи; насос продолжает работать. Выберите вид \"USB-CAN\" в параметрах и установите связь (^G): стоп "
         "будет отправлен при ее установке"},
        {"an AITECS run under a CAN link", kPumpKindSerial, kPumpKindCan, true,
         "Стоп инфузомата №2 не отправлен: насос запущен с видом инфузоматов \"AITECS\", и стоп уходит только по "
         "его связи; насос продолжает работать. Выберите вид \"AITECS\" в параметрах и установите связь (^G): стоп "
         "будет отправлен при ее установке"},
        {"a CAN run without a link", kPumpKindCan, kPumpKindCan, false,
         "Стоп инфузомата №2 не отправлен: связи с инфузоматами нет, насос продолжает работать. "
         "Стоп будет отправлен при установке связи (^G)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::time_t now = std::time(nullptr);
        PumpRuns runs{};
        runs[1] = {PumpRun::kStarted, c.runKind, 10, kUnitMl, kUnitHour, now - 60, now + 600};
        ASSERT_TRUE(SavePumpRuns(DataRoot, runs));
        PumpKind = c.kindInForce;
        Window();
        if (c.canLinkOpen) LinkCan();
        QCD_InfusManage* control = Control(2);
        auto instruction = WhenShown<QCD_DoctorCall>([](QCD_DoctorCall& call) {
            Click(call.findChild<QPushButton*>(QStringLiteral("1")));
        });
        boxes_.clear();
        CleanShowStr();
        Click(Button(control, 145));  // Стоп
        Serve(200);
        EXPECT_FALSE(*instruction);
        if (c.canLinkOpen) {
            EXPECT_TRUE(Sent().empty());
        }
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.told);
        EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{c.told}));
        EXPECT_EQ(ShowStrList[ShowStrStart][0], kRedTransparentMarker);
        EXPECT_EQ(dlg_->Pumps().SentRecord(2).kind, PumpRun::kStarted);
        EXPECT_TRUE(dlg_->Pumps().StopArmed(2));
        // Pressed again, told again.
        Click(Button(control, 145));
        EXPECT_EQ(boxes_.size(), 2u);

        // The stop is owed from the press on, also to a program started anew.
        dlg_.reset();
        sim_.reset();
        boxes_.clear();
        CleanShowStr();
        PumpKind = c.runKind;
        Window();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].text.find("время стопа прошло, стоп будет отправлен при установке связи (^G)"),
                  std::string::npos)
            << boxes_[0].text;
        EXPECT_TRUE(dlg_->Pumps().StopArmed(2));
        if (c.runKind == kPumpKindCan) {
            // Its own link made: the stop goes out right after the init.
            LinkCan();
            ASSERT_TRUE(WaitForSent(1));
            EXPECT_EQ(Sent()[0], (Bytes{0x02, 0x00, 0x00, 0x14, 0, 0, 0, 0}));
            EXPECT_EQ(dlg_->Pumps().SentRecord(2).kind, PumpRun::kStopped);
            EXPECT_FALSE(dlg_->Pumps().StopArmed(2));
        }
        dlg_.reset();
        sim_.reset();
        boxes_.clear();
        CleanShowStr();
    }
}

// A runs file that is there but cannot be read is told at start: it may
// name pumps left running.
TEST_F(PumpPanels, AnUnreadableRunsFileIsToldAtStart) {
    Spit(Path("pars/PumpRuns.txt"), "PumpRuns 1\n1 started 1 x\n");
    Window();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("не читается: программа не знает, какие насосы она оставила работающими"),
              std::string::npos)
        << boxes_[0].text;
    ASSERT_EQ(linktest::ShownTexts().size(), 1u);
    EXPECT_EQ(linktest::ShownTexts()[0], boxes_[0].text);
}

// The bus goes while the link question stands: the staff's "Да" then makes
// no new link (the one they meant to end has ended by itself).
TEST_F(PumpPanels, ALinkLostUnderTheQuestionIsNotMadeAgainByItsYes) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    Click(Button(control, 151));  // a reverse: the question will be asked
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim_->Pump(1).step == -20; }, 3000));
    bool asked = false;
    platform::SetMessageBoxTestHook([&](const std::string&, const std::string&, int) {
        asked = true;
        sim_.reset();  // the bus goes while the staff read
        EXPECT_TRUE(platform::ProcessEventsUntil([] { return InfusomatLink == nullptr; }, 3000));
        return static_cast<int>(platform::IDYES);
    });
    TogglePumpLink();
    EXPECT_TRUE(asked);
    EXPECT_EQ(InfusomatLink, nullptr);
    EXPECT_EQ(platform::FromQString(dlg_->MenuItem(ID_PUMP_LINK)->text()), "Установить связь (^G)");
}

}  // namespace
