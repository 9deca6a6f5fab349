/*
 * Tests of the CKavrelDlg main window, from start-up to close. They cover the menu's state at
 * start, toggle commands and their accelerators, the settings files read at start and written on
 * close, the Yes/No question before closing while a protocol runs or a link is open, fitting to
 * the screen, keyboard access to the menu bar, the back buffer and the patient dialog. The
 * fixture's boxes_ collects the message boxes shown and answers_ supplies their replies. Tests
 * that need real input run the window through RunMainWindowWhileStaff and read its state only
 * through real_input::OnGui.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "platform/text.h"
#include "protocol-library/nuvor.h"
#include "workstation/display/data_type_display.h"
#include "workstation/host/protocol_host.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/main_window/patient_info_dlg.h"
#include "workstation/settings_files.h"
#include "workstation/main_window/tests/menu_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "platform/testing/real_input.h"

namespace {

using MainWindow = WindowFixture;

// Dereferences MenuItem(command) without a check, so callers must know the command exists;
// EveryCommandAfterStartUp asserts that first.
std::string ItemText(const CKavrelDlg& dlg, int command) {
    return platform::FromQString(dlg.MenuItem(command)->text());
}

// The expected state of one menu action right after OnInitDialog; a null text means the item must
// read whatever GetAlgName() returns.
struct ItemState {
    int command;
    const char* text;
    bool checkable;
    bool checked;
    bool enabled;
};

// Every menu command as the window opens on a fresh start.
const ItemState kStartUpItems[] = {
    {32808, nullptr, false, false, true},  // the protocol's name
    {32809, "Остановить работу алгоритма", false, false, false},
    {32771, "Экспертный режим (^E)", true, false, true},
    {32800, "Параметры", false, false, true},
    {32810, "Задать общую информацию по пациенту", false, false, true},
    {32772, "Кривая SpO2 (^S)", true, true, true},
    {32773, "Отведение ЭКГ №1 (^1)", true, true, true},
    {32774, "Отведение ЭКГ №2 (^2)", true, true, true},
    {32775, "Отведение ЭКГ №3 (^3)", true, false, true},
    {32776, "Отведение ЭКГ №4 (^4)", true, false, true},
    {32777, "Отведение ЭКГ №5 (^5)", true, false, true},
    {32778, "Отведение ЭКГ №6 (^6)", true, false, true},
    {32779, "Отведение ЭКГ №7 (^7)", true, false, true},
    {32780, "Отведение ЭКГ №8(^8)", true, false, true},
    {32801, "Тренд ЧСС", true, false, true},
    {32802, "Тренд ЧДД", true, false, true},
    {32803, "Тренд SpO2", true, false, true},
    {32804, "Тренд температуры", true, false, true},
    {32805, "Тренд давления", true, false, true},
    {32782, "Установить связь (^F)", false, false, true},
    {32781, "Обновить (^R)", false, false, true},
    {32806, "Измерить давление", false, false, false},
    {32807, "Остановить измерение давления", false, false, false},
    {32783, "Обновить (^T)", false, false, true},
    {32784, "Установить связь (^G)", false, false, true},
};

TEST_F(MainWindow, EveryCommandAfterStartUp) {
    CKavrelDlg dlg;
    // MainDlg already points at the window after construction alone, before OnInitDialog runs.
    EXPECT_EQ(MainDlg.load(), &dlg);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(dlg.InitDone());
    EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "Комплекс поддержания жизнедеятельности");
    for (const ItemState& item : kStartUpItems) {
        ASSERT_NE(dlg.MenuItem(item.command), nullptr) << item.command;
        // The protocol item has no fixed text in the table, so its expected text is the loaded
        // protocol's name.
        EXPECT_EQ(ItemText(dlg, item.command), item.text ? item.text : GetAlgName()) << item.command;
        EXPECT_EQ(dlg.MenuItem(item.command)->isCheckable(), item.checkable) << item.command;
        EXPECT_EQ(dlg.MenuItem(item.command)->isChecked(), item.checked) << item.command;
        EXPECT_EQ(dlg.MenuItem(item.command)->isEnabled(), item.enabled) << item.command;
    }
    // With no settings files present, a fresh start shows no message box at all.
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindow, StartUpNamesTheProtocolAndInitialisesTheDisplayRecords) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    // Without this guard an empty name would let the check below pass trivially against an empty
    // item text.
    ASSERT_NE(std::string(GetAlgName()), "");
    EXPECT_EQ(ItemText(dlg, ID_START_PROTOCOL), GetAlgName());
    const platform::LOGFONT message = platform::SystemMessageFont();
    EXPECT_EQ(HeartRateDisplay.label, "ЧСС:");
    EXPECT_EQ(HeartRateDisplay.labelFont, message);
    // The value font's height is exactly twice the message font's, with the same sign, as 2 *
    // lfHeight compares.
    EXPECT_EQ(HeartRateDisplay.valueFont.lfHeight, 2 * message.lfHeight);
    EXPECT_EQ(PressureDisplay.bounds[4], 60);
    EXPECT_EQ(PumpHeaderDisplay.valueFont, message);
    EXPECT_EQ(SpO2Display.alarmValueColour, 255u);
}

// The curve panels draw at the scale their settings files hold; the panels
// without a file keep the default one.
TEST_F(MainWindow, CurvePanelsTakeTheScaleOfTheSettingsFiles) {
    // Writes a FontSpO2.bin with a -20..20 scale before the window starts, so OnInitDialog must
    // load it rather than keep its defaults.
    DataTypeDisplay saved;
    saved.Init(platform::SystemMessageFont(), platform::SystemMessageFont(), 255, 255, "SpO2:", "999", "10",
               90, 100, nullptr);
    saved.fileName = "FontSpO2.bin";
    saved.scaleMin = -20;
    saved.scaleMax = 20;
    // Save returns 0 on success; any other value means the file the test depends on was not
    // written.
    ASSERT_EQ(saved.Save(), 0);

    CKavrelDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.Panels().Spo2Wave().scaleMin, -20);
    EXPECT_EQ(dlg.Panels().Spo2Wave().scaleMax, 20);
    // Trend index 2 reads the same FontSpO2.bin as the SpO2 wave, so it takes the same maximum.
    EXPECT_EQ(dlg.Panels().Trend(2).scaleMax, 20);  // the SpO2 trend
    // No file was written for the ECG panels, so they keep the default -100..100 scale.
    EXPECT_EQ(dlg.Panels().Ecg(1).scaleMin, -100);
    EXPECT_EQ(dlg.Panels().Ecg(1).scaleMax, 100);
}

TEST_F(MainWindow, ExpertModeStartsFromTheDebugSwitch) {
    // The global flag must be set before OnInitDialog, which reads it when it sets the expert mode
    // and its check mark.
    CommandLineExpertFlag = 1;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.ExpertMode(), 1);
    EXPECT_TRUE(dlg.MenuItem(ID_EXPERT_MODE)->isChecked());
}

TEST_F(MainWindow, ToggleCommandsFlipTheirFlagAndCheckMark) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    struct Toggle {
        int command;
        std::function<int()> flag;
    };
    // Each toggle pairs a command number with a reader of the flag that command flips.
    std::vector<Toggle> toggles = {
        {ID_EXPERT_MODE, [&] { return dlg.ExpertMode(); }},
        {ID_SHOW_SPO2_CURVE, [&] { return dlg.spo2_curve_visible; }},
    };
    // Lead commands are consecutive numbers from ID_SHOW_ECG_LEAD_1; the lambda captures lead by
    // value because the loop variable is gone before the lambdas run.
    for (int lead = 0; lead < kEcgLeadsInUse; ++lead)
        toggles.push_back({ID_SHOW_ECG_LEAD_1 + lead, [&dlg, lead] { return dlg.ecg_visible[lead]; }});
    // Trend commands likewise follow ID_SHOW_TREND_HEART_RATE in order, one per trend.
    for (int trend = 0; trend < kTrendCount; ++trend)
        toggles.push_back({ID_SHOW_TREND_HEART_RATE + trend, [&dlg, trend] { return dlg.trend_visible[trend]; }});
    // Each command is flipped twice, once through OnCommand and once through the menu action, so
    // every flag ends where it began and the order of toggles does not matter.
    for (const Toggle& toggle : toggles) {
        const int before = toggle.flag();
        ASSERT_TRUE(dlg.OnCommand(toggle.command));
        EXPECT_EQ(toggle.flag(), before ? 0 : 1) << toggle.command;
        EXPECT_EQ(dlg.MenuItem(toggle.command)->isChecked(), before == 0) << toggle.command;
        dlg.MenuItem(toggle.command)->trigger();  // the menu item reaches the same handler
        EXPECT_EQ(toggle.flag(), before) << toggle.command;
        EXPECT_EQ(dlg.MenuItem(toggle.command)->isChecked(), before != 0) << toggle.command;
    }
    // Leads 9 and 10 have no command.
    EXPECT_EQ(dlg.ecg_visible[8], 0);
    // Only the file loaded at start can set these two leads; no menu command reaches them.
    EXPECT_EQ(dlg.ecg_visible[9], 0);
}

TEST_F(MainWindow, AcceleratorsReachTheMenuHandlers) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    dlg.activateWindow();
    // Shortcuts fire only in the active window, so the test waits for activation before sending
    // any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    struct Key {
        Qt::Key key;
        std::function<int()> flag;
    };
    const Key keys[] = {
        {Qt::Key_E, [&] { return dlg.ExpertMode(); }},
        {Qt::Key_S, [&] { return dlg.spo2_curve_visible; }},
        {Qt::Key_1, [&] { return dlg.ecg_visible[0]; }},
        {Qt::Key_4, [&] { return dlg.ecg_visible[3]; }},
        {Qt::Key_8, [&] { return dlg.ecg_visible[7]; }},
    };
    for (const Key& key : keys) {
        const int before = key.flag();
        // Each Ctrl+key press must flip the same flag that its menu command flips.
        QTest::keyClick(&dlg, key.key, Qt::ControlModifier);
        EXPECT_EQ(key.flag(), before ? 0 : 1) << key.key;
    }
    // The accelerator's own number goes to the same handler.
    EXPECT_TRUE(dlg.OnCommand(ID_SHOW_ECG_LEAD_1 + 1 + kAcceleratorOffset));
    EXPECT_EQ(dlg.ecg_visible[1], 0);
    EXPECT_FALSE(dlg.MenuItem(ID_SHOW_ECG_LEAD_1 + 1)->isChecked());

    // Ctrl+R and Ctrl+T do nothing.
    QTest::keyClick(&dlg, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(&dlg, Qt::Key_T, Qt::ControlModifier);
    // These two accelerators are handled but show nothing, so no box has been recorded.
    EXPECT_TRUE(boxes_.empty());

    // Ctrl+F and Ctrl+G act as their menu items do: Ctrl+F connects the
    // monitor and its item disconnects it; Ctrl+G makes the (manual) pump
    // link and its item removes it.
    QTest::keyClick(&dlg, Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F sets the global MonitorLinkOn and relabels the item as a disconnect command;
    // triggering the item then drops the link.
    EXPECT_EQ(MonitorLinkOn, 1);
    EXPECT_EQ(ItemText(dlg, ID_MONITOR_LINK), "Разорвать соединение");
    dlg.MenuItem(ID_MONITOR_LINK)->trigger();
    // Ctrl+G relabels the pump item as a disconnect command; triggering the item restores its
    // original text.
    QTest::keyClick(&dlg, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ItemText(dlg, ID_PUMP_LINK), "Отключить соединение (^G)");
    dlg.MenuItem(ID_PUMP_LINK)->trigger();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ItemText(dlg, ID_MONITOR_LINK), "Установить связь (^F)");
    EXPECT_EQ(ItemText(dlg, ID_PUMP_LINK), "Установить связь (^G)");
    EXPECT_EQ(MonitorLinkOn, 0);

    // Numbers that are neither a command nor its accelerator go nowhere.
    EXPECT_FALSE(dlg.OnCommand(ID_PARAMETERS + kAcceleratorOffset));
    EXPECT_FALSE(dlg.OnCommand(ID_START_PROTOCOL + kAcceleratorOffset));
}

TEST_F(MainWindow, StartUpTakesParamsBinAndGlobalParams) {
    // Golden copies are placed in the data folder before start: params.bin supplies curve
    // visibility and patient lines, and GlobalParams.txt supplies PumpKind and SpeedFactorK.
    Spit(Path("params.bin"), Golden("params_patient.bin"));
    Spit(Path("pars/GlobalParams.txt"), Golden("GlobalParams.txt"));
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.MenuItem(ID_SHOW_SPO2_CURVE)->isChecked());
    EXPECT_TRUE(dlg.MenuItem(ID_SHOW_ECG_LEAD_1)->isChecked());
    EXPECT_FALSE(dlg.MenuItem(ID_SHOW_ECG_LEAD_1 + 1)->isChecked());
    EXPECT_TRUE(dlg.MenuItem(ID_SHOW_ECG_LEAD_1 + 2)->isChecked());
    // The file can turn on lead 10, which has no command of its own.
    EXPECT_EQ(dlg.ecg_visible[9], 1);
    EXPECT_EQ(dlg.PatientInfoLines[0], "Иванов Иван Иванович");
    EXPECT_EQ(dlg.PatientInfoLines[9], "Вес 80 кг");
    EXPECT_EQ(PumpKind, 1);
    EXPECT_EQ(SpeedFactorK, 1800);
}

TEST_F(MainWindow, EnterDoesNothingAndEscClosesSavingParams) {
    auto dlg = std::make_unique<CKavrelDlg>();
    dlg->OnInitDialog();
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    // Neither Return nor Enter closes the window, and neither writes params.bin.
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    QTest::keyClick(dlg.get(), Qt::Key_Enter);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(std::filesystem::exists(Path("params.bin")));

    // Turns lead 3 on so the saved file shows that Esc stores the state at the moment of closing,
    // not the start state.
    dlg->OnCommand(ID_SHOW_ECG_LEAD_1 + 2);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    // Esc closes through rejection and writes params.bin as it does so.
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    ParamsBinContent saved;
    ReadParamsBin(Path("params.bin"), saved);
    EXPECT_EQ(saved.spo2_visible, 1);
    EXPECT_EQ(saved.ecg_visible[2], 1);

    // The destructor empties LocalPar.txt and clears MainDlg.
    Spit(Path("pars/LocalPar.txt"), "left over\n");
    dlg.reset();
    EXPECT_EQ(MainDlg.load(), nullptr);
    EXPECT_EQ(std::filesystem::file_size(Path("pars/LocalPar.txt")), 0u);
    EXPECT_TRUE(boxes_.empty());
}

// Each dimension is clamped to the available area on its own. For example, 1205x610 in a 1024x768
// area gives 1024x610; in a 1024x560 area starting at y 30, it gives 1024x560, since the offset
// does not change the size.
TEST(MainWindowSize, FitsTheAvailableAreaKeepingItsSizeWhereThereIsRoom) {
    struct Case {
        QSize wanted;
        QRect available;
        QSize fitted;
    };
    const Case cases[] = {
        {{1205, 610}, {0, 0, 1600, 1000}, {1205, 610}},
        {{1205, 610}, {0, 0, 1024, 768}, {1024, 610}},
        {{1205, 610}, {0, 30, 1024, 560}, {1024, 560}},
        {{1205, 610}, {0, 0, 1205, 610}, {1205, 610}},
        {{900, 700}, {0, 0, 1024, 600}, {900, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FittedFrameSize(c.wanted, c.available), c.fitted);
}

// The window the program opens at start lies wholly on the screen's
// available area: the offscreen screen (800 pixels wide) is narrower than the
// window's template.
TEST_F(MainWindow, OpensWithinTheScreensAvailableArea) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    // Read before the window is shown, so this is the unfitted size from the window's template.
    const QSize template_size = dlg.size();
    RunMainWindowWhileStaff(dlg, [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        const QRect available = real_input::OnGui([&] { return dlg.screen()->availableGeometry(); });
        const QRect frame = real_input::OnGui([&] { return dlg.frameGeometry(); });
        // Guards the test's premise: the window only has to shrink if the template is wider than
        // the screen.
        ASSERT_GT(template_size.width(), available.width()) << "the screen leaves room for the whole window";
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                               << frame.height();
        // The frame fills the available width exactly, while the height shrinks only if the
        // template is taller than the screen.
        EXPECT_EQ(frame.width(), available.width());
        EXPECT_EQ(dlg.height(), std::min(template_size.height(), available.height()));
        // The client area and its layout take the new size.
        QWidget* client = real_input::OnGui([&] { return dlg.findChild<QWidget*>(QStringLiteral("ClientArea")); });
        EXPECT_EQ(real_input::OnGui([&] { return client->width(); }), real_input::OnGui([&] { return dlg.width(); }));
    });
}

// A menu opened by a click and closed with Escape: the keyboard is back in
// the window, and the next Escape closes it as on a fresh start. Without a
// window manager there is no other way to close it.
TEST_F(MainWindow, EscapeClosesTheWindowAgainAfterAMenuClosedWithEscape) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    bool closed = false;
    RunMainWindowWhileStaff(dlg, [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        QMenuBar* bar = real_input::OnGui([&] { return dlg.findChild<QMenuBar*>(); });
        QMenu* menu = nullptr;
        QPoint title;
        real_input::OnGui([&] {
            // value(1) gives null when the bar has fewer than two menus, and the assertion below
            // catches that; title is the centre of that menu's caption on the bar.
            menu = bar->findChildren<QMenu*>().value(1);
            title = bar->actionGeometry(menu->menuAction()).center();
            return 0;
        });
        ASSERT_NE(menu, nullptr);
        real_input::Click(bar, Qt::LeftButton, Qt::NoModifier, title);
        ASSERT_TRUE(real_input::WaitUntil([&] { return menu->isVisible(); }));
        real_input::Press(Qt::Key_Escape);
        ASSERT_TRUE(real_input::WaitUntil([&] { return !menu->isVisible(); }));
        // The first Esc closes only the menu; keyboard focus must return to the window before the
        // second Esc can close it.
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        real_input::Press(Qt::Key_Escape);
        closed = real_input::WaitUntil([&] { return !dlg.isVisible(); }, 2000);
    });
    // closed is read after RunMainWindowWhileStaff returns, once the staff lambda has finished.
    EXPECT_TRUE(closed);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// F10, and Alt pressed and released alone, open the menu bar's first menu
// from the keyboard; Right goes to the next menu and Down and Enter choose
// an item there. Alt held with another key opens nothing.
TEST_F(MainWindow, F10AndALoneAltOpenTheMenuBar) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    RunMainWindowWhileStaff(dlg, [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        QMenuBar* bar = real_input::OnGui([&] { return dlg.findChild<QMenuBar*>(); });
        QMenu* protocols = real_input::OnGui([&] { return bar->findChildren<QMenu*>().value(0); });
        QMenu* settings = real_input::OnGui([&] { return bar->findChildren<QMenu*>().value(1); });
        ASSERT_NE(settings, nullptr);
        // A menu that is not to open is given half a second.
        auto open_by = [&](const std::function<void()>& keys, bool expected = true) {
            keys();
            const bool opened = real_input::WaitUntil([&] { return protocols->isVisible(); }, expected ? 5000 : 500);
            if (opened) {
                real_input::Press(Qt::Key_Escape);
                EXPECT_TRUE(real_input::WaitUntil([&] { return !protocols->isVisible(); }));
            }
            return opened;
        };
        // Sends single press or release events to the focused window on the GUI thread, so that
        // Alt can be pressed and released as separate events.
        auto key = [](QTest::KeyAction action, Qt::Key k, Qt::KeyboardModifiers modifiers) {
            real_input::OnGui([&] {
                QTest::sendKeyEvent(action, QGuiApplication::focusWindow(), k, QString(), modifiers);
                return 0;
            });
        };
        EXPECT_TRUE(open_by([] { real_input::Press(Qt::Key_F10); })) << "F10";
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        EXPECT_TRUE(open_by([&] {
            key(QTest::Press, Qt::Key_Alt, Qt::AltModifier);
            key(QTest::Release, Qt::Key_Alt, Qt::NoModifier);
        })) << "a lone Alt";
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        // Alt held while X is pressed must not open the menu bar when Alt is released.
        EXPECT_FALSE(open_by([&] {
            key(QTest::Press, Qt::Key_Alt, Qt::AltModifier);
            key(QTest::Press, Qt::Key_X, Qt::AltModifier);
            key(QTest::Release, Qt::Key_X, Qt::AltModifier);
            key(QTest::Release, Qt::Key_Alt, Qt::NoModifier);
        }, false)) << "Alt+X";
        // F10, Right to "Установки", Down to "Экспертный режим (^E)", Enter.
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        real_input::Press(Qt::Key_F10);
        ASSERT_TRUE(real_input::WaitUntil([&] { return protocols->isVisible(); }));
        real_input::Press(Qt::Key_Right);
        ASSERT_TRUE(real_input::WaitUntil([&] { return settings->isVisible(); }));
        // Down is pressed only when no item is active yet, so Return lands on the first item
        // whether or not opening the menu made it active.
        if (!real_input::OnGui([&] { return settings->activeAction() != nullptr; })) real_input::Press(Qt::Key_Down);
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(real_input::WaitUntil([&] { return dlg.ExpertMode() == 1; }));
    });
}

// A protocol library of one entry block that runs until the test lets it
// end, through the host's own start steps.
std::atomic<bool> entry_block_may_end{false};
const char* HeldAlgName() { return "Проба"; }
int HeldSetAddData(int, void*, int) { return 0; }
int HeldEntryBlock() {
    while (!entry_block_may_end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}
// The protocol table built from the three functions above, started through the host's own
// StartProtocolRun.
const ProtocolLibrary kHeldProtocol{&HeldAlgName, &HeldSetAddData, &HeldEntryBlock};
bool StartHeldRun() {
    // Resets the flag first, so a flag left true by an earlier case cannot end the new run at
    // once.
    entry_block_may_end = false;
    return StartProtocolRun(kHeldProtocol, {});
}
bool EndHeldRun() {
    entry_block_may_end = true;
    // Lets the entry block return, then waits up to 5 seconds for the worker thread; the result
    // tells whether it finished in time.
    return WaitForProtocolWorker(5000);
}

// Esc and the close box end a running protocol or an open link only after
// the staff answered Yes; No is the default answer and keeps everything.
TEST_F(MainWindow, ClosingWhileAProtocolRunsOrTheLinkIsOpenAsksFirst) {
    struct Case {
        bool protocol, link;
        const char* says;
    } cases[] = {
        {false, true, "Установлена связь с прикроватным монитором."},
        {true, false, "Работает алгоритм '"},
        {true, true, "Работает алгоритм '"},
    };
    for (const Case& c : cases) {
        // Each case starts with no params.bin and no recorded boxes, so the checks below see only
        // what this case did.
        std::filesystem::remove(Path("params.bin"));
        boxes_.clear();
        auto dlg = std::make_unique<CKavrelDlg>();
        dlg->OnInitDialog();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        if (c.protocol) ASSERT_TRUE(StartHeldRun());
        MonitorLinkOn = c.link ? 1 : 0;

        // Two No answers: one for the Esc key and one for the close box sent to the window handle
        // next; each asks on its own.
        answers_ = {platform::IDNO, platform::IDNO};
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        dlg->windowHandle()->close();
        QApplication::processEvents();
        ASSERT_EQ(boxes_.size(), 2u) << c.says;
        for (const RecordedBox& box : boxes_) {
            EXPECT_NE(box.text.find(c.says), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("Закрыть программу?"), std::string::npos) << box.text;
            // The question offers Yes and No with the second button, No, as the default.
            EXPECT_EQ(box.type, platform::MB_YESNO | platform::MB_DEFBUTTON2);
        }
        EXPECT_TRUE(dlg->isVisible()) << c.says;
        EXPECT_EQ(MonitorLinkOn, c.link ? 1 : 0);
        // A refused close writes nothing.
        EXPECT_FALSE(std::filesystem::exists(Path("params.bin")));

        // After Yes the window closes, the monitor link drops and params.bin is written, whatever
        // kept it open.
        answers_ = {platform::IDYES};
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible()) << c.says;
        EXPECT_EQ(MonitorLinkOn, 0);
        EXPECT_TRUE(std::filesystem::exists(Path("params.bin")));
        EXPECT_TRUE(EndHeldRun());
        // The running flag is cleared by hand so the next case starts as if no protocol had run.
        ProtocolRunning = 0;
    }
}

// The question names the protocol while a thread of its run goes on, also
// after the stop command while its blocks still end; a run that has ended
// is not named, though without the stop command the running state stays 1
// (the staff give the stop before a new start), and nothing holds the close.
TEST_F(MainWindow, ClosingNamesTheProtocolOnlyWhileItsRunGoesOn) {
    struct Case {
        const char* run;
        bool stop_command, ended, asks;
    } cases[] = {
        {"running", false, false, true},
        {"stopped while it still ends", true, false, true},
        {"ended by itself", false, true, false},
        {"ended after the stop command", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        boxes_.clear();
        auto dlg = std::make_unique<CKavrelDlg>();
        dlg->OnInitDialog();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        ASSERT_TRUE(StartHeldRun());
        // StopProtocolRun clears the running flag at once, while the worker may still be running;
        // without it the flag stays 1 even after the run ends.
        if (c.stop_command) StopProtocolRun();
        if (c.ended) ASSERT_TRUE(EndHeldRun());
        // So the flag follows the stop command only, not whether the worker has ended.
        EXPECT_EQ(LoadShared(ProtocolRunning), c.stop_command ? 0 : 1);

        answers_ = {platform::IDNO};
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
        if (c.asks) {
            ASSERT_EQ(boxes_.size(), 1u);
            // The question quotes the name held in the first algorithm slot.
            EXPECT_EQ(boxes_[0].text, "Работает алгоритм '" + AlgorithmSlots[0].name + "'.\nЗакрыть программу?");
            EXPECT_TRUE(dlg->isVisible());
        } else {
            // The extra message is printed only if this check fails, which means boxes_ is not
            // empty, so index 0 is valid then.
            EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
            EXPECT_FALSE(dlg->isVisible());
        }
        EXPECT_TRUE(EndHeldRun());
        // Restores the shared flag that an unstopped case leaves at 1.
        StoreShared(ProtocolRunning, 0);
    }
}

// Settings files that exist but cannot be read are told once, in one box and
// on the console, and are never replaced by the defaults the program runs
// on. A folder in a file's place could not be replaced anyway; a link that
// leads round in a circle, or a file without read permission, would be.
TEST_F(MainWindow, UnreadableSettingsFilesAreToldOnceAndNeverReplaced) {
    namespace fs = std::filesystem;
    // make creates the unreadable thing at a path, and unchanged checks that it is still exactly
    // as made. why is the reason expected in parentheses; when it is null, only the opening " ("
    // is checked.
    struct Kind {
        const char* name;
        void (*make)(const fs::path&);
        bool (*unchanged)(const fs::path&);
        const char* why;  // the reason told; nullptr: whatever the system says
        bool superuser_reads_it;
    };
    const Kind kinds[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }, "на его месте папка", false},
        {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == p.filename(); }, nullptr, false},
        {"no read permission",
         [](const fs::path& p) {
             // Four bytes of content with every permission removed; the unchanged check later
             // compares the size against those four bytes.
             std::ofstream(p) << "kept";
             fs::permissions(p, fs::perms::none);
         },
         [](const fs::path& p) {
             // symlink_status keeps the check from following a link, so the entry must still be a
             // plain file.
             return fs::is_regular_file(fs::symlink_status(p)) && fs::status(p).permissions() == fs::perms::none &&
                    fs::file_size(p) == 4;
         },
         "нет прав на чтение", true},
    };
    const std::string files[] = {"params.bin", "FontSpO2.bin", "pars/GlobalParams.txt"};
    // The forms in which each file is named in the box and on the console: params.bin with a
    // leading "./", and GlobalParams.txt under DataRoot.
    const std::string told_as[] = {"./params.bin", "FontSpO2.bin", DataRoot + "pars/GlobalParams.txt"};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const std::string& file : files) kind.make(Path(file));
        // If the file still opens despite having no permissions, the process reads everything and
        // this kind cannot be shown; its files are removed so the next kind starts clean.
        if (kind.superuser_reads_it && std::ifstream(Path(files[0]))) {
            // The superuser reads every file whatever its permissions.
            for (const std::string& file : files) fs::remove(Path(file));
            continue;
        }
        boxes_.clear();
        testing::internal::CaptureStderr();
        {
            CKavrelDlg dlg;
            dlg.OnInitDialog();
            const std::string console = testing::internal::GetCapturedStderr();
            ASSERT_EQ(boxes_.size(), 1u);
            const std::string& told = boxes_[0].text;
            for (const std::string& path : told_as) {
                // For example: the path followed by " (" and the reason, such as "на его месте
                // папка" for a folder.
                const std::string entry = path + " (" + (kind.why ? kind.why : "");
                EXPECT_NE(told.find(entry), std::string::npos) << told;
                EXPECT_NE(console.find(path), std::string::npos) << path;
            }
            EXPECT_NE(told.find("не перезапишет"), std::string::npos) << told;
            // The console carries the text converted from CP1251 to UTF-8, so the phrase is
            // converted the same way before the search.
            EXPECT_NE(console.find(platform::Cp1251ToUtf8("не перезапишет")), std::string::npos);

            // Nothing the run does replaces them.
            dlg.PatientInfoLines[0] = "Иванов";
            SpO2Display.bounds[0] = 85;
            SpO2Display.Save();
            EXPECT_EQ(WriteGlobalParams(), 0);
            dlg.OnBnClickedCancel();
        }
        for (const std::string& file : files) EXPECT_TRUE(kind.unchanged(Path(file))) << file;
        // Closing after the failed reads adds no second box.
        EXPECT_EQ(boxes_.size(), 1u) << "told once";
        // The problem record outlives the window, so it is cleared before the next kind.
        GlobalParamsProblem.clear();
        for (const std::string& file : files) fs::remove(Path(file));
    }
}

// A params.bin that cannot be written is told to the staff: their patient
// lines of this run are not kept.
TEST_F(MainWindow, FailedSaveOfParamsBinIsTold) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    ASSERT_TRUE(boxes_.empty());
    // The folder appears after a successful start, so only the save at close can fail.
    std::filesystem::create_directory(Path("params.bin"));  // a folder took its place meanwhile
    testing::internal::CaptureStderr();
    dlg.OnBnClickedCancel();
    const std::string console = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes_.size(), 1u);
    // The box names the path and tells that this session's patient details and curve view were not
    // kept.
    EXPECT_EQ(boxes_[0].text, "Не удалось записать ./params.bin: сведения о пациенте и вид кривых этого "
                              "сеанса не сохранены.");
    EXPECT_NE(console.find(platform::Cp1251ToUtf8("Не удалось записать ./params.bin")), std::string::npos);
}

// Temporaries left by a run killed while it replaced one of the program's
// files are removed at start; files that only look alike stay.
TEST_F(MainWindow, StartRemovesStaleTemporariesOfReplacedFiles) {
    // Temporary names have the form of a program file's name followed by ".tmp-" and six
    // characters, in the data folder or under pars.
    const std::vector<std::string> stale = {"params.bin.tmp-a1B2c3", "FontP.bin.tmp-Q1w2E3",
                                            "FontInfusText.bin.tmp-zzzzzz", "pars/GlobalParams.txt.tmp-000000"};
    for (const std::string& name : stale) Spit(Path(name), "half");
    Spit(Path("params.bin.backup"), "mine");
    // The name pattern alone is not enough: a temporary of a file the program does not own stays,
    // as does a non-temporary name such as the backup.
    Spit(Path("notes.txt.tmp-a1B2c3"), "not ours");
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    EXPECT_TRUE(std::filesystem::exists(Path("params.bin.backup")));
    EXPECT_TRUE(std::filesystem::exists(Path("notes.txt.tmp-a1B2c3")));
}

TEST_F(MainWindow, ClosingAFreshStartWritesTheDefaultParamsBin) {
    {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        dlg.show();
        // The close box takes the same path as Esc, so params.bin is written as the window closes.
        dlg.close();  // the close box goes the way of Esc
        EXPECT_FALSE(dlg.isVisible());
    }
    // The file a fresh start writes must match the golden copy byte for byte.
    EXPECT_EQ(Slurp(Path("params.bin")), Golden("params_fresh.bin"));
    // The destructor empties LocalPar.txt but leaves it in place.
    EXPECT_TRUE(std::filesystem::exists(Path("pars/LocalPar.txt")));
}

TEST_F(MainWindow, ClosingWithoutParsFolderShowsTheLocalParBox) {
    std::filesystem::remove_all(Path("pars"));
    {
        CKavrelDlg dlg;
        dlg.OnInitDialog();
        // The start has told that the settings cannot be kept there.
        ASSERT_EQ(boxes_.size(), 1u);
        // Start already told, in one box, that the pars folder is missing.
        EXPECT_NE(boxes_[0].text.find(DataRoot + "pars/ (папки нет)"), std::string::npos) << boxes_[0].text;
        dlg.OnBnClickedCancel();
    }
    ASSERT_EQ(boxes_.size(), 2u);
    // On close LocalPar.txt cannot be created, which shows a second box naming its full path;
    // params.bin, outside pars, is still written.
    EXPECT_EQ(boxes_[1].caption, "Can't open file");
    EXPECT_EQ(boxes_[1].text, DataRoot + "pars/LocalPar.txt");
    EXPECT_TRUE(std::filesystem::exists(Path("params.bin")));
}

TEST_F(MainWindow, BackBufferFollowsTheClientSizeOnceInitialised) {
    CKavrelDlg dlg;
    dlg.ClientArea()->resize(300, 200);
    // The client area resize arrives before OnInitDialog, so no buffer exists yet.
    EXPECT_TRUE(dlg.BackBuffer().isNull());  // a resize before initialisation is ignored
    dlg.OnInitDialog();
    dlg.show();
    dlg.resize(640, 400);
    QApplication::processEvents();
    // After initialisation each resize reallocates the buffer to the client size, and ClientRect
    // matches the client widget's rect.
    EXPECT_EQ(dlg.BackBuffer().size(), dlg.ClientArea()->size());
    EXPECT_EQ(dlg.ClientRect(), dlg.ClientArea()->rect());
    dlg.ClientArea()->resize(0, 0);
    QApplication::processEvents();
    // A zero-sized client area leaves a zero-sized buffer rather than keeping the old pixels.
    EXPECT_EQ(dlg.BackBuffer().size(), QSize(0, 0)) << "an empty client area holds no pixels";
}

TEST_F(MainWindow, RendersOffscreenWithMenuAndBlackClientArea) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    QApplication::processEvents();
    QImage image = dlg.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // grab() returns device pixels, so the image is the logical size times the pixel ratio.
    EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatio());
    QPoint inside = dlg.ClientArea()->geometry().center();
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::black));
    // The menu bar above the client area is drawn too.
    EXPECT_NE(image.pixelColor(QPoint(inside.x(), dlg.ClientArea()->geometry().top() / 2)),
              QColor(Qt::black));
}

TEST_F(MainWindow, PatientInformationOkSavesParamsBin) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.PatientInfoLines[0] = "Старая строка";
    bool answered = false;
    // A zero-delay timer fires inside the modal loop that OnCommand starts, finds the dialog as
    // the active modal widget, fills edit "135" and presses button "1".
    QTimer::singleShot(0, [&] {
        auto* patient = dynamic_cast<QCD_CommonPatientInfoSet*>(QApplication::activeModalWidget());
        ASSERT_NE(patient, nullptr);
        patient->findChild<QPlainTextEdit*>(QStringLiteral("135"))
            ->setPlainText(platform::ToQString("Петров\nПалата 5"));
        patient->findChild<QPushButton*>(QStringLiteral("1"))->click();
        answered = true;
    });
    dlg.OnCommand(ID_PATIENT_INFO);
    // answered shows the timer ran before OnCommand returned, so the dialog was really answered
    // from inside its own loop.
    EXPECT_TRUE(answered);
    // The text is split at line breaks into consecutive patient lines, and OK writes them to
    // params.bin.
    EXPECT_EQ(dlg.PatientInfoLines[0], "Петров");
    EXPECT_EQ(dlg.PatientInfoLines[1], "Палата 5");
    ParamsBinContent saved;
    ReadParamsBin(Path("params.bin"), saved);
    EXPECT_EQ(saved.patient_lines[1], "Палата 5");

    // Cancel changes nothing and writes nothing.
    std::filesystem::remove(Path("params.bin"));
    // Button "2" cancels after the edit was cleared; the lines stay as they were and params.bin is
    // not written again.
    QTimer::singleShot(0, [&] {
        auto* patient = dynamic_cast<QCD_CommonPatientInfoSet*>(QApplication::activeModalWidget());
        ASSERT_NE(patient, nullptr);
        patient->findChild<QPlainTextEdit*>(QStringLiteral("135"))->clear();
        patient->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    dlg.OnCommand(ID_PATIENT_INFO);
    EXPECT_EQ(dlg.PatientInfoLines[0], "Петров");
    EXPECT_FALSE(std::filesystem::exists(Path("params.bin")));
}

}  // namespace
