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
#include <atomic>
#include <climits>
#include <thread>

#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "platform/recording_device_context.h"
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
        platform::WindowTimer::SetTimeScaleForTests(0);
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
    EXPECT_EQ(control->pos(), dlg.ClientArea()->mapToGlobal(QPoint(panel.rect.left + 3, panel.rect.top + 3)));
    EXPECT_EQ(control->size(), platform::DialogUnitsToPixels(control->font(), 277, 81));
    EXPECT_EQ(Text(Edit(control, 136)), "Статус: неизвестно");
    EXPECT_EQ(Text(Edit(control, 137)), "Тревога: -----");
    EXPECT_EQ(Text(Edit(control, 141)), "-----");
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
    Click(Button(control, 145));  // Стоп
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
    // The start armed pump 2's stop timer for the minute.
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[1]));
    EXPECT_EQ(dlg_->Pumps().TimerInterval(kPumpStopTimerIds[1]), 60000);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpPanels, AStepBeyondTheDriversRangeSendsNothingButArmsTheTimer) {
    Window();
    LinkCan();
    QCD_InfusManage* control = Control(1);
    EnterRate(control, "25", 1007, 1011);
    EnterTime(control, "2400", "", "");  // 8640000 s: the longest run
    Click(Button(control, 147));
    Serve(100);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[0]));
    EXPECT_EQ(dlg_->Pumps().TimerInterval(kPumpStopTimerIds[0]), int64_t{8640000} * 1000);
    EXPECT_EQ(dlg_->Pumps().TimerPieceMs(kPumpStopTimerIds[0]), INT_MAX);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PumpPanels, StopTimersEndEachRunAfterItsOwnTime) {
    // A hundredth of real time: 60 s pass in 600 ms.
    platform::WindowTimer::SetTimeScaleForTests(0.01);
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

TEST_F(PumpPanels, AStopTimerWithoutADriverWaitsForTheNextLink) {
    platform::WindowTimer::SetTimeScaleForTests(0.01);
    Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* control = Control(3);
    EnterRate(control, "4", 1007, 1011);
    EnterTime(control, "", "1", "");
    Click(Button(control, 147));
    ASSERT_TRUE(WaitForSent(1));
    TogglePumpLink();  // the link ends
    ASSERT_EQ(InfusomatLink, nullptr);
    Serve(800);  // the tick at 600 ms finds no driver
    EXPECT_TRUE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[2]));
    const size_t before = sim.Commands().size();
    TogglePumpLink();  // linked again: the init
    ASSERT_NE(InfusomatLink, nullptr);
    // The next tick, at 1200 ms, sends the stop.
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sim.Commands().size() >= before + 2; }, 3000));
    const auto commands = sim.Commands();
    EXPECT_EQ(commands[before].kind, cansim::Command::Init);
    EXPECT_EQ(commands[before + 1].kind, cansim::Command::Speed);
    EXPECT_EQ(commands[before + 1].pump, 3);
    EXPECT_EQ(commands[before + 1].step, 0);
    EXPECT_FALSE(dlg_->Pumps().TimerActive(kPumpStopTimerIds[2]));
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
    Click(Button(control, 147));  // a start by hand: no driver object, no timer
    Click(Button(control, 151));
    EXPECT_FALSE(dlg.Pumps().TimerActive(kPumpStopTimerIds[0]));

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

TEST_F(PumpPanels, AStatusReachesTheFirstPanelAndEveryOpenControlWindow) {
    CKavrelDlg& dlg = Window();
    cansim::CanPumpSimulator& sim = LinkCan();
    QCD_InfusManage* first = Control(1);
    QCD_InfusManage* second = Control(2);
    // Pump 2's panel changed without a word to its window: the status
    // rewrites every window's line from its own panel.
    dlg.InfusData[1].statusText = "проверка";
    sim.SendStatus({0x11, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00});  // motion -3, value 42
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return Text(Edit(first, 136)) == "Статус: обратный ход [42]"; }, 3000));
    EXPECT_EQ(dlg.InfusData[0].statusText, "обратный ход");
    EXPECT_EQ(Text(Edit(second, 136)), "Статус: проверка");
    // The panel shows it at the next paint.
    Serve(50);
    platform::RecordingDeviceContext dc;
    dlg.InfusData[0].Draw(dc, true);
    bool shown = false;
    for (const auto& call : dc.CallsOf(platform::DrawCall::Text)) shown |= call.text == "Статус: обратный ход";
    EXPECT_TRUE(shown);
}

TEST_F(PumpPanels, AStatusFromAnotherThreadGoesToTheGuiThread) {
    CKavrelDlg& dlg = Window();
    QCD_InfusManage* control = Control(1);
    std::thread adapter([&] { dlg.SetPumpMotion(0, 1, 0, 7); });
    adapter.join();
    EXPECT_EQ(dlg.InfusData[0].statusText, "неизвестно");  // not yet: it waits in the queue
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return Text(Edit(control, 136)) == "Статус: вводит [7]"; }, 3000));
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
    EXPECT_EQ(Text(Edit(control, 138)), "0.02г/мин");

    // A new window for the same pump shows the same values.
    ClickPanelButton(panel.controlButton);
    QCD_InfusManage* again = Control(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(Edit(again, 138)), "0.02г/мин");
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

}  // namespace
