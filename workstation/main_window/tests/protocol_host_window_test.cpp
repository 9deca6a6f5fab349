// The main window runs the example protocol (a block that checks SpO2 every
// 10 s and calls the doctor below 90 %), whose libNuvor.so this test loads in
// place of the shipped one, on a virtual clock: the start
// question answered through the message-box hook, the doctor-call dialog
// answered as the staff would, the menus, the blink timer and the shown lines.
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/host/protocol_host.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/shown/tests/shown_lines.h"
#include "workstation/main_window/tests/menu_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "platform/testing/real_input.h"
#include "workstation/vitals/vital_values.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/vitals/set_value_by_hands_dlg.h"
#include "workstation/links/monitor_sink.h"

extern "C" void BrevixSetClock(platform::Clock* clock);

namespace {

constexpr int kSpO2Flag = 4;

class ProtocolHostWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        BrevixSetClock(&clock);
        // The host's own time, which tells a stop that has not taken effect,
        // moves only when a test moves it.
        ProtocolHostClock().Set(&host_clock);
        CleanShowStr();
    }
    void TearDown() override {
        StopProtocolRun();
        EXPECT_TRUE(AdvanceUntilWorkerEnds());
        ProtocolHostClock().Set(nullptr);
        BrevixSetClock(nullptr);
        WindowFixture::TearDown();
    }
    // The entry block looks for running blocks every 100 ms of the
    // library's time; GUI events go on meanwhile.
    bool AdvanceUntilWorkerEnds() {
        for (int step = 0; step < 300; ++step) {
            if (WaitForProtocolWorker(0)) return true;
            clock.Advance(100, 0);
            platform::ProcessEventsUntil([] { return false; }, 5);
        }
        return WaitForProtocolWorker(0);
    }
    static QCD_DoctorCall* OpenDoctorCall() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QCD_DoctorCall*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    static bool Enabled(CKavrelDlg& dlg, int command) { return dlg.MenuItem(command)->isEnabled(); }
    // The example's block, woken by a low SpO2, waits in its doctor call.
    QCD_DoctorCall* BlockInADoctorCall() {
        if (!clock.WaitForSleepers(2)) return nullptr;
        WriteVital(VitalValues.spo2, 85);
        clock.Advance(10000, 1);
        platform::ProcessEventsUntil([] { return OpenDoctorCall() != nullptr; }, 5000);
        return OpenDoctorCall();
    }
    // The start item returns once the stopped run has ended.
    static bool StartComesBack(CKavrelDlg& dlg) {
        return platform::ProcessEventsUntil([&] { return Enabled(dlg, ID_START_PROTOCOL); }, 5000);
    }

    platform::VirtualClock clock;
    platform::VirtualClock host_clock;
};

TEST_F(ProtocolHostWindow, RunWithDoctorCallStoppedWhileTheDialogIsOpen) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    const std::string name = AlgorithmSlots[0].name;
    ASSERT_EQ(name, "Пример протокола: контроль SpO2");
    EXPECT_EQ(platform::FromQString(dlg.MenuItem(ID_START_PROTOCOL)->text()), name);

    dlg.OnCommand(ID_START_PROTOCOL);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Запустить алгоритм '" + name + "'?");
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));
    EXPECT_TRUE(Enabled(dlg, ID_STOP_PROTOCOL));
    EXPECT_EQ(dlg.BlinkTimerId(), 102);
    EXPECT_EQ(LoadShared(ProtocolRunning), 1);

    // The monitor delivers a low SpO2; the block wakes after its 10 s.
    ASSERT_TRUE(clock.WaitForSleepers(2));
    WriteVital(VitalValues.spo2, 85);
    clock.Advance(10000, 1);
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return OpenDoctorCall() != nullptr; }, 5000));
    QCD_DoctorCall* call = OpenDoctorCall();
    EXPECT_EQ(platform::FromQString(call->windowTitle()), "Вызов врача из блока 'контроль_спо2'!!!");
    EXPECT_EQ(LoadShared(ProtocolNeedValueFlags[kSpO2Flag]), 1);
    // The blink timer ticks while the dialog is open.
    EXPECT_TRUE(platform::ProcessEventsUntil([] { return IsBlinkPhaseOn(); }, 2000));
    EXPECT_TRUE(platform::ProcessEventsUntil([] { return !IsBlinkPhaseOn(); }, 2000));

    // The main window stays usable: the staff stop the protocol meanwhile.
    dlg.OnCommand(ID_STOP_PROTOCOL);
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));  // until the block in the call has ended
    EXPECT_FALSE(Enabled(dlg, ID_STOP_PROTOCOL));
    EXPECT_EQ(dlg.BlinkTimerId(), 0);
    EXPECT_EQ(LoadShared(ProtocolStopFlag), 1);
    EXPECT_EQ(LoadShared(ProtocolRunning), 0);
    EXPECT_TRUE(ProtocolWorkerRunning());

    call->findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_TRUE(AdvanceUntilWorkerEnds());
    EXPECT_TRUE(StartComesBack(dlg));
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{
                                "Запущен алгоритм '" + name + "'",
                                "Контроль SpO2 каждые 10 секунд",
                                "Активирован блок 'контроль_спо2'",
                                "\x01SpO2 ниже 90%",
                                "Остановлен блок 'контроль_спо2'",
                                "Все блоки завершили работу",
                                "Алгоритм '" + name + "' остановлен",
                            }));
}

TEST_F(ProtocolHostWindow, StartWhileTheStoppedRunStillEndsIsRefused) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.OnCommand(ID_START_PROTOCOL);
    QCD_DoctorCall* call = BlockInADoctorCall();
    ASSERT_TRUE(call);
    dlg.OnCommand(ID_STOP_PROTOCOL);

    // The block waits in its doctor call: a new start would run beside it.
    // The menu does not offer one, and a start command that comes all the
    // same is refused.
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));
    boxes_.clear();
    dlg.OnCommand(ID_START_PROTOCOL);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].text.find("ещё работает"), std::string::npos);
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));
    EXPECT_FALSE(Enabled(dlg, ID_STOP_PROTOCOL));
    EXPECT_EQ(dlg.BlinkTimerId(), 0);
    EXPECT_EQ(LoadShared(ProtocolStopFlag), 1);

    call->findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_TRUE(AdvanceUntilWorkerEnds());
    EXPECT_TRUE(StartComesBack(dlg));
    boxes_.clear();
    dlg.OnCommand(ID_START_PROTOCOL);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));
    EXPECT_EQ(LoadShared(ProtocolStopFlag), 0);
}

// A block that does not end on the stop (here one waiting in its doctor
// call; one in a loop without stop points never ends): some seconds after
// the stop one red line says that the stop was asked and names the block,
// and the start item stays unavailable until the block has ended.
TEST_F(ProtocolHostWindow, AStopThatDoesNotTakeEffectIsToldAndKeepsTheStartAway) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    const std::string name = AlgorithmSlots[0].name;
    dlg.OnCommand(ID_START_PROTOCOL);
    QCD_DoctorCall* call = BlockInADoctorCall();
    ASSERT_TRUE(call);
    dlg.OnCommand(ID_STOP_PROTOCOL);
    const std::string told = "\x01Остановка алгоритма '" + name +
                             "' запрошена, но ещё работают блоки: 'контроль_спо2'. Новый запуск возможен, когда "
                             "они завершатся";
    auto count_told = [&] {
        const std::vector<std::string> lines = ShownLines();
        return std::count(lines.begin(), lines.end(), told);
    };

    host_clock.Advance(kStopNotTakenMs - 1);
    platform::ProcessEventsUntil([] { return false; }, 500);
    EXPECT_EQ(count_told(), 0) << "told before its time";
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));

    host_clock.Advance(1);
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return count_told() == 1; }, 5000));
    host_clock.Advance(kStopNotTakenMs);
    platform::ProcessEventsUntil([] { return false; }, 500);
    EXPECT_EQ(count_told(), 1) << "told once";
    EXPECT_FALSE(Enabled(dlg, ID_START_PROTOCOL));
    EXPECT_FALSE(Enabled(dlg, ID_STOP_PROTOCOL));

    // The block ends at last: the start is offered again.
    call->findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_TRUE(AdvanceUntilWorkerEnds());
    EXPECT_TRUE(StartComesBack(dlg));
    const std::vector<std::string> lines = ShownLines();
    EXPECT_EQ(lines.back(), "Алгоритм '" + name + "' остановлен");
}

// The entry block itself in a loop that never looks at the stop: it is the
// block named.
TEST(StopNotTaken, NamesTheEntryBlockWhenNoOtherBlockRuns) {
    ProtocolLibrary library;
    library.runningBlockNames = [](char* names, int size) {
        if (size > 0) names[0] = '\0';
        return 0;
    };
    AlgorithmSlots[0].name = "Пример";
    EXPECT_EQ(StopNotTakenLine(library),
              "Остановка алгоритма 'Пример' запрошена, но ещё работают блоки: 'вход'. Новый запуск возможен, когда "
              "они завершатся");
    library.runningBlockNames = [](char* names, int size) {
        std::snprintf(names, size, "%s", "первый\nвторой\n");
        return 2;
    };
    EXPECT_NE(StopNotTakenLine(library).find("блоки: 'первый', 'второй'."), std::string::npos);
}

TEST_F(ProtocolHostWindow, CancelledStartLeavesTheWindowAsItWas) {
    platform::SetMessageBoxTestHook([](const std::string&, const std::string&, int) { return platform::IDCANCEL; });
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.OnCommand(ID_START_PROTOCOL);
    EXPECT_TRUE(Enabled(dlg, ID_START_PROTOCOL));
    EXPECT_FALSE(Enabled(dlg, ID_STOP_PROTOCOL));
    EXPECT_EQ(dlg.BlinkTimerId(), 0);
    EXPECT_FALSE(ProtocolWorkerRunning());
    EXPECT_TRUE(ShownLines().empty());
}

// The entry stands beside the information region with its bottom on the
// shown list's bottom: the newest lines, at the list's top, and the pump
// panels stay uncovered.
TEST_F(ProtocolHostWindow, NumberEntryStandsBesideTheInformationRegionBelowTheNewestLines) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.move(0, 0);
    dlg.resize(800, 760);
    dlg.show();
    QImage image(dlg.ClientArea()->size(), QImage::Format_RGB32);
    dlg.ClientArea()->render(&image);
    const platform::Rect info = dlg.Regions().infoRegion;
    const platform::Rect list = dlg.InfoRegion().shownList;
    ASSERT_GT(info.Width(), 0);
    auto to_screen = [&](const platform::Rect& r) {
        return QRect(dlg.ClientArea()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    };
    const QRect shown = to_screen(list);
    const QPoint info_right = dlg.ClientArea()->mapToGlobal(QPoint(info.right, list.bottom));

    QCD_InputDoubleValue entry("Вес, кг", 30, 200);
    entry.OnInitDialog();
    entry.show();
    const QRect frame = entry.frameGeometry();
    EXPECT_EQ(frame.x() + frame.width(), std::max(info_right.x(), frame.width()));
    EXPECT_EQ(frame.y() + frame.height(), info_right.y());
    const int line = QFontMetrics(dlg.ClientArea()->font()).height() + 2;
    EXPECT_GE(frame.top(), shown.top() + 5 * line);
    for (const platform::Rect& pump : dlg.Regions().pumpPanels) EXPECT_FALSE(frame.intersects(to_screen(pump)));
}

// A block that asks for the doctor after the main window has gone finds
// no destroyed window: its dialog stands alone and its line is kept.
TEST_F(ProtocolHostWindow, BlocksOutliveTheMainWindow) {
    {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        dlg.OnCommand(ID_START_PROTOCOL);
        ASSERT_TRUE(clock.WaitForSleepers(2));
    }
    WriteVital(VitalValues.spo2, 85);
    clock.Advance(10000, 1);
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return OpenDoctorCall() != nullptr; }, 5000));
    OpenDoctorCall()->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(LoadShared(ProtocolNeedValueFlags[kSpO2Flag]), 1);
    const std::vector<std::string> lines = ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\x01SpO2 ниже 90%"), lines.end());
}

// The whole run as the staff give it: the main window runs as the program
// runs it, the start question is a real box, the doctor-call window takes
// the keyboard while the main window goes on taking clicks and keys, and
// Esc on the main window ends it with its closing steps although the
// protocol still runs.
TEST_F(ProtocolHostWindow, StaffRunTheProtocolThroughTheWindowsWhileTheMainWindowStaysUsable) {
    platform::SetMessageBoxTestHook({});
    const QString main_title = platform::ToQString("Комплекс поддержания жизнедеятельности");
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    const std::string name = AlgorithmSlots[0].name;
    std::filesystem::remove(Path("params.bin"));
    const int result = RunMainWindowWhileStaff(dlg, [&] {
        ASSERT_NE(real_input::WaitForWindow(main_title), nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));

        ChooseMenuCommand(dlg, ID_START_PROTOCOL);
        QWidget* question = real_input::WaitForWindow(QStringLiteral("Kavrel"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(real_input::WaitForFocus(question));
        real_input::Press(Qt::Key_Return);
        ASSERT_TRUE(real_input::WaitUntil([] { return ProtocolWorkerRunning(); }));

        ASSERT_TRUE(clock.WaitForSleepers(2));
        WriteVital(VitalValues.spo2, 85);
        clock.Advance(10000, 1);
        QWidget* call = real_input::WaitForWindow(platform::ToQString("Вызов врача из блока 'контроль_спо2'!!!"));
        ASSERT_NE(call, nullptr);
        QPointer<QWidget> call_alive;
        real_input::OnGui([&] { call_alive = call; return true; });
        EXPECT_TRUE(real_input::WaitForFocus(call));

        // The main window takes a click and an accelerator meanwhile.
        real_input::Click(dlg.ClientArea());
        EXPECT_TRUE(real_input::WaitForFocus(&dlg));
        real_input::Press(Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(real_input::OnGui([&] { return dlg.MenuItem(ID_EXPERT_MODE)->isChecked(); }));
        ChooseMenuCommand(dlg, ID_STOP_PROTOCOL);
        EXPECT_TRUE(real_input::WaitUntil([] { return LoadShared(ProtocolStopFlag) == 1; }));

        // Back to the doctor call, whose OK the staff give by Enter.
        real_input::Click(call);
        real_input::Press(Qt::Key_Return);
        // The window deletes itself once it has closed.
        EXPECT_TRUE(real_input::WaitUntil([&] { return !call_alive || !call_alive->isVisible(); }));

        // Closing the main window while the run still ends: the question
        // comes first, No by default; Yes runs the closing steps.
        real_input::Click(dlg.ClientArea());
        real_input::Press(Qt::Key_Escape);
        QWidget* closing = real_input::WaitForWindow(QStringLiteral("Kavrel"));
        ASSERT_NE(closing, nullptr);
        EXPECT_TRUE(real_input::WaitForFocus(closing));
        QAbstractButton* yes = real_input::OnGui([&] {
            return static_cast<QAbstractButton*>(qobject_cast<QMessageBox*>(closing)->button(QMessageBox::Yes));
        });
        ASSERT_NE(yes, nullptr);
        real_input::Click(yes);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(std::filesystem::exists(Path("params.bin")));
    ASSERT_TRUE(AdvanceUntilWorkerEnds());
    const std::vector<std::string> lines = ShownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\x01SpO2 ниже 90%"), lines.end());
    EXPECT_EQ(lines.back(), "Алгоритм '" + name + "' остановлен");
}

// What the staff type into the SpO2 box is what the running protocol reads:
// 95 passes the block's check, 85 makes it call the doctor; the monitor's
// next reading then takes the value's place.
TEST_F(ProtocolHostWindow, AValueTypedInByHandIsWhatTheProtocolReads) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.resize(1200, 700);
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    dlg.OnCommand(ID_START_PROTOCOL);
    ASSERT_TRUE(clock.WaitForSleepers(2));
    EXPECT_EQ(ReadVital(VitalValues.spo2), -1);
    dlg.ClientArea()->repaint();
    auto type_spo2 = [&](const char* typed) {
        dialog_input::WhenModal<QCD_SetValueByHands>([typed](QCD_SetValueByHands*) {
            dialog_input::TypeText(typed);
            dialog_input::Press(Qt::Key_Return);
        });
        const platform::Point centre = SpO2Display.boxRect.CenterPoint();
        dialog_input::Click(dlg.ClientArea(), QPoint(centre.x, centre.y));
    };

    type_spo2("95");
    EXPECT_EQ(ReadVital(VitalValues.spo2), 95);
    clock.Advance(10000, 1);
    // The block has checked and sleeps again: no doctor call holds it.
    ASSERT_TRUE(clock.WaitForSleepers(2));
    QApplication::processEvents();
    EXPECT_EQ(OpenDoctorCall(), nullptr);

    type_spo2("85");
    for (int second = 0; second < 40 && !OpenDoctorCall(); ++second) {
        clock.Advance(1000, 1);
        platform::ProcessEventsUntil([] { return OpenDoctorCall() != nullptr; }, 20);
    }
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return OpenDoctorCall() != nullptr; }, 5000));
    const std::vector<std::string> lines = ShownLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\x01SpO2 ниже 90%"), 1);
    OpenDoctorCall()->findChild<QPushButton*>(QStringLiteral("1"))->click();

    dlg.Sinks().SetSpO2(97);
    EXPECT_EQ(ReadVital(VitalValues.spo2), 97);
}

}  // namespace
