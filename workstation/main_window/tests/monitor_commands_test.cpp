// The main window's monitor commands against the monitor simulator on a
// pseudo-terminal line mapped as COM2: connect, the cuff commands, disconnect.
#include <stdlib.h>

#include <QAction>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "tools/monitor_simulator.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/links/monitor_link.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/shown/tests/shown_lines.h"
#include "workstation/vitals/vital_values.h"

namespace {

class MonitorCommands : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        for (int n = 1; n <= 99; ++n)
            ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), Path("absent").c_str(), 1);
        MonitorCuff = CuffOscillations{};
        MonitorCuff.bangs_path = Path("Bangs.txt");
        // Nothing a test before left in the process counts as a reading.
        VitalValues = VitalValueSet{};
        CleanShowStr();
    }
    void TearDown() override {
        StopMonitorLink(10000);
        WindowFixture::TearDown();
    }
    static std::string Text(CKavrelDlg& dlg, int command) {
        return platform::FromQString(dlg.MenuItem(command)->text());
    }
};

TEST_F(MonitorCommands, ConnectMeasurePressureAndDisconnect) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    ::setenv("KAVREL_COM2", monitor.PortPath().c_str(), 1);
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(MonitorLinkOn, 0);

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    EXPECT_EQ(MonitorLinkOn, 1);
    EXPECT_TRUE(MonitorThread.Running());
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Разорвать соединение");
    EXPECT_TRUE(dlg.MenuItem(ID_START_PRESSURE)->isEnabled());
    EXPECT_TRUE(dlg.MenuItem(ID_STOP_PRESSURE)->isEnabled());
    // The window's sinks take the monitor's values.
    EXPECT_TRUE(platform::ProcessEventsUntil([] { return ReadVital(VitalValues.spo2) == 97; }, 10000));

    auto received = [&](int byte) {
        auto got = monitor.Received();
        return std::count(got.begin(), got.end(), byte);
    };
    dlg.OnCommand(ID_START_PRESSURE);
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return received(0xA1) == 1; }, 3000));
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return dlg.Sinks().CuffMeasurement(); }, 3000));
    dlg.OnCommand(ID_STOP_PRESSURE);
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return received(0xA2) == 1; }, 3000));

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    EXPECT_EQ(MonitorLinkOn, 0);
    EXPECT_FALSE(MonitorThread.Running());
    EXPECT_EQ(MonitorStopCounter.load(), 0);
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Установить связь (^F)");
    EXPECT_FALSE(dlg.MenuItem(ID_START_PRESSURE)->isEnabled());
    EXPECT_FALSE(dlg.MenuItem(ID_STOP_PRESSURE)->isEnabled());
    EXPECT_TRUE(boxes_.empty());
}

// The seconds the sinks count silence in, moved by the test; the link thread
// reads them too.
class TestSeconds : public platform::Clock {
public:
    int64_t NowMs() override { return ms_.load(); }
    std::time_t WallNow() override { return std::time(nullptr); }
    void SleepMs(int64_t) override {}
    void Advance(int seconds) { ms_ += seconds * 1000; }

private:
    std::atomic<int64_t> ms_{1000000};
};

// Pixels of a colour inside a value box in the window's back buffer.
int PixelsIn(const CKavrelDlg& dlg, const DataTypeDisplay& display, COLORREF colour) {
    const QImage& image = dlg.BackBuffer();
    const platform::Rect& r = display.boxRect;
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (platform::FromQColor(image.pixelColor(x, y)) == colour) ++count;
    return count;
}

// Pixels of a colour inside a rectangle of the window's back buffer.
int PixelsIn(const CKavrelDlg& dlg, const platform::Rect& r, COLORREF colour) {
    const QImage& image = dlg.BackBuffer();
    int count = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            if (platform::FromQColor(image.pixelColor(x, y)) == colour) ++count;
    return count;
}

constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kRed = 0x0000FF;

// A replay is the staff's to see for as long as it runs: a line at its
// start and end, and a yellow mark in the value area that no further line
// pushes away. The switch ticked under a running link waits for the next
// start; when the replay ends, its values and pressure go.
TEST_F(MonitorCommands, AReplayIsMarkedInTheValueAreaAndTakesItsValuesWithIt) {
    ASSERT_TRUE(monitorsim::WriteRecording("r.bin", 20, -1));
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.resize(1200, 700);
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    MonitorDataSinks& sinks = dlg.Panels().Sinks();
    auto yellow = [&] {
        dlg.ClientArea()->repaint();
        return PixelsIn(dlg, dlg.Regions().valuePanel, kYellow);
    };
    auto lines = [](const std::string& line) {
        const auto shown = ShownLines();
        return std::count(shown.begin(), shown.end(), line);
    };

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));  // no monitor anywhere
    ReplayFromFile = 1;
    platform::ProcessEventsUntil([] { return false; }, 300);
    EXPECT_EQ(ReadVital(VitalValues.spo2), -1) << "the switch took effect under a running link";
    EXPECT_EQ(yellow(), 0);
    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return ReadVital(VitalValues.spo2) == 97; }, 10000));
    EXPECT_EQ(lines(kReplayBeginsLine), 1);
    EXPECT_GT(yellow(), 100);
    EXPECT_EQ(dlg.Regions().valueMarks.top > 0, true);
    for (int i = 0; i < 45; ++i) AddShowStr(("строка " + std::to_string(i)).c_str());
    EXPECT_GT(yellow(), 100) << "the mark scrolled away with the lines";
    sinks.SetPressure(80, 120, 0);  // as the recording's measurement ends

    ReplayFromFile = 0;
    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    EXPECT_EQ(lines(kReplayEndsLine), 1);
    EXPECT_EQ(yellow(), 0);
    for (float value : {ReadVital(VitalValues.heartRate), ReadVital(VitalValues.spo2),
                        ReadVital(VitalValues.temperature), ReadVital(VitalValues.systolic),
                        ReadVital(VitalValues.diastolic), ReadVital(VitalValues.mean)})
        EXPECT_EQ(value, -1);
    KavrelPanels& panels = dlg.Panels();
    EXPECT_EQ(panels.Spo2Wave().samples.Count() + panels.Ecg(1).samples.Count(), 0);
}

// A monitor that falls silent looks silent: 10 s on, its curves are empty
// panels, one red line says that it does not answer, and its pressure is
// grey; when it speaks again one line says so and its pressure is shown as
// current. Silence is counted on the sinks' clock, which the test moves.
TEST_F(MonitorCommands, ASilentMonitorLooksSilentUntilItSpeaksAgain) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    ::setenv("KAVREL_COM2", monitor.PortPath().c_str(), 1);
    CleanShowStr();
    VitalValues = VitalValueSet{};
    TestSeconds seconds;  // outlives the window and its link
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.resize(1200, 700);
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    MonitorDataSinks& sinks = dlg.Panels().Sinks();
    sinks.Clock().Set(&seconds);
    KavrelPanels& panels = dlg.Panels();
    auto traces = [&] {
        return panels.Spo2Wave().samples.Count() + panels.Ecg(1).samples.Count() + panels.Ecg(2).samples.Count();
    };
    auto lines = [](const std::string& line) {
        const auto shown = ShownLines();
        return std::count(shown.begin(), shown.end(), line);
    };
    const std::string silentLine = std::string("\x01") + MonitorDataSinks::kMonitorSilentLine;
    const std::string backLine = MonitorDataSinks::kMonitorBackLine;

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] { return ReadVital(VitalValues.spo2) == 97 && panels.Spo2Wave().samples.Count() > 10 &&
                     panels.Ecg(1).samples.Count() > 10; },
        10000));
    sinks.SetPressure(80, 120, 0);  // as a cuff measurement ends
    dlg.OnExpiryTick();
    dlg.ClientArea()->repaint();
    const COLORREF shown = PressureDisplay.ValueColour3(80, 120, 93);
    ASSERT_GT(PixelsIn(dlg, PressureDisplay, shown), 20);
    const int greyBefore = PixelsIn(dlg, PressureDisplay, DataTypeDisplay::kNoValueColour);

    monitor.silent = true;
    // Until the frames on their way have come in.
    bool quiet = false;
    for (int i = 0; i < 10 && !quiet; ++i) {
        const auto before = panels.Spo2Wave().samples.CurrentProgress();
        platform::ProcessEventsUntil([] { return false; }, 1500);
        quiet = panels.Spo2Wave().samples.CurrentProgress() == before;
    }
    ASSERT_TRUE(quiet);
    seconds.Advance(10);
    dlg.OnExpiryTick();
    EXPECT_GT(traces(), 0);
    EXPECT_EQ(lines(silentLine), 0);
    seconds.Advance(1);
    dlg.OnExpiryTick();
    EXPECT_EQ(traces(), 0);
    EXPECT_EQ(lines(silentLine), 1);
    // Lasting: in the value area, whatever lines follow.
    for (int i = 0; i < 45; ++i) AddShowStr(("строка " + std::to_string(i)).c_str());
    dlg.ClientArea()->repaint();
    EXPECT_GT(PixelsIn(dlg, dlg.Regions().valueMarks, kRed), 100);
    for (int i = 0; i < 5; ++i) {
        seconds.Advance(1);
        dlg.OnExpiryTick();
    }
    EXPECT_EQ(lines(silentLine), 1);
    dlg.ClientArea()->repaint();
    EXPECT_EQ(PixelsIn(dlg, PressureDisplay, shown), 0);
    EXPECT_GT(PixelsIn(dlg, PressureDisplay, DataTypeDisplay::kNoValueColour), greyBefore + 20);
    EXPECT_EQ(ReadVital(VitalValues.systolic), 120);
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Разорвать соединение");

    monitor.silent = false;
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return panels.Spo2Wave().samples.Count() > 10; }, 10000));
    dlg.OnExpiryTick();
    EXPECT_EQ(lines(backLine), 1);
    dlg.OnExpiryTick();
    EXPECT_EQ(lines(backLine), 1);
    dlg.ClientArea()->repaint();
    EXPECT_GT(PixelsIn(dlg, PressureDisplay, shown), 20);
    EXPECT_EQ(PixelsIn(dlg, dlg.Regions().valuePanel, kRed), 0) << "the mark outlived the silence";

    // A stopped link's pressure is grey at once.
    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    dlg.ClientArea()->repaint();
    EXPECT_EQ(PixelsIn(dlg, PressureDisplay, shown), 0);
    EXPECT_EQ(lines(silentLine), 1);
}

// A link whose thread has not ended since its stop was asked for, as a
// disconnect whose wait ran out leaves it, keeps a new one from starting:
// Ctrl+F waits a while for it, then tells the staff, and the menu stays as
// it was. Once that thread has ended, Ctrl+F connects.
TEST_F(MonitorCommands, ALinkThatCannotStartIsToldAndTheMenuStays) {
    platform::VirtualClock clock;  // the earlier thread sleeps on it until it is moved
    MonitorLinkClock().Set(&clock);
    // However the test ends, no link thread stays asleep on that clock.
    struct WakeAtEnd {
        platform::VirtualClock& clock;
        ~WakeAtEnd() {
            MonitorStopCounter.store(1);
            MonitorLinkClock().Set(nullptr);
            clock.Advance(1000, 0);
            StopMonitorLink(10000);
        }
    } wakeAtEnd{clock};
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto ctrlF = [&] { QTest::keyClick(dlg.windowHandle(), Qt::Key_F, Qt::ControlModifier); };
    ASSERT_TRUE(StartMonitorLink(&dlg.Sinks()));
    ASSERT_TRUE(clock.WaitForSleepers(1, 30000));
    ASSERT_FALSE(StopMonitorLink(0));

    // Should the window wait for that thread without end, it is let go
    // after a while, so that the test ends and shows what the window did.
    std::promise<void> answered;
    std::thread release([&clock, done = answered.get_future()] {
        done.wait_for(std::chrono::seconds(8));
        clock.Advance(1000, 0);
    });
    ctrlF();
    answered.set_value();
    release.join();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Не удается установить связь с монитором: прежнее соединение еще не завершилось");
    EXPECT_EQ(boxes_[0].caption, AppName);
    EXPECT_EQ(MonitorLinkOn, 0);
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Установить связь (^F)");
    EXPECT_FALSE(dlg.MenuItem(ID_START_PRESSURE)->isEnabled());
    EXPECT_FALSE(dlg.MenuItem(ID_STOP_PRESSURE)->isEnabled());

    ASSERT_TRUE(MonitorThread.WaitForEnd(10000));
    MonitorLinkClock().Set(nullptr);
    ctrlF();
    EXPECT_EQ(MonitorLinkOn, 1);
    EXPECT_TRUE(MonitorThread.Running());
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Разорвать соединение");
    ctrlF();
    EXPECT_EQ(MonitorLinkOn, 0);
    EXPECT_FALSE(MonitorThread.Running());
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Установить связь (^F)");
    EXPECT_EQ(boxes_.size(), 1u);
}

// A disconnect whose link thread does not end within its wait counts the
// link as ended and says that it did not end.
TEST_F(MonitorCommands, ADisconnectWhoseLinkDoesNotEndIsTold) {
    platform::VirtualClock clock;  // the link thread sleeps on it until it is moved
    MonitorLinkClock().Set(&clock);
    struct WakeAtEnd {
        platform::VirtualClock& clock;
        ~WakeAtEnd() {
            MonitorStopCounter.store(1);
            MonitorLinkClock().Set(nullptr);
            clock.Advance(1000, 0);
            StopMonitorLink(10000);
        }
    } wakeAtEnd{clock};
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto ctrlF = [&] { QTest::keyClick(dlg.windowHandle(), Qt::Key_F, Qt::ControlModifier); };
    ctrlF();
    ASSERT_EQ(MonitorLinkOn, 1);
    ASSERT_TRUE(clock.WaitForSleepers(1, 30000));
    ctrlF();  // waits its 10 s for the sleeping thread
    EXPECT_EQ(MonitorLinkOn, 0);
    EXPECT_EQ(Text(dlg, ID_MONITOR_LINK), "Установить связь (^F)");
    const auto shown = ShownLines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         std::string("\x01") + "Связь с монитором разорвана, но соединение не завершилось за 10 с: "
                                               "новая связь станет возможной, когда оно завершится"),
              1);
    // The thread ends before the window it reports to.
    MonitorLinkClock().Set(nullptr);
    clock.Advance(1000, 0);
    EXPECT_TRUE(MonitorThread.WaitForEnd(10000));
}

// A monitor whose frames come but cannot be read is told as such, not as
// silent, in a red line and a red mark. Ending the link greys every value
// and empties every curve at once.
TEST_F(MonitorCommands, UnreadableFramesAreToldAndTheEndOfTheLinkGreysEverything) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    ::setenv("KAVREL_COM2", monitor.PortPath().c_str(), 1);
    TestSeconds seconds;
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.resize(1200, 700);
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    MonitorDataSinks& sinks = dlg.Panels().Sinks();
    sinks.Clock().Set(&seconds);
    KavrelPanels& panels = dlg.Panels();
    const std::string unreadableLine = std::string("\x01") + MonitorDataSinks::kMonitorUnreadableLine;
    const std::string silentLine = std::string("\x01") + MonitorDataSinks::kMonitorSilentLine;

    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] { return ReadVital(VitalValues.temperature) > 0 && panels.Ecg(1).samples.Count() > 10; }, 10000));
    monitor.unknown_types = true;
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sinks.UnreadableFrames() > 0; }, 10000));
    // 11 s on, with unreadable frames on the way, as time runs for them.
    for (int step : {6, 5}) {
        seconds.Advance(step);
        const int64_t frames = sinks.UnreadableFrames();
        ASSERT_TRUE(platform::ProcessEventsUntil([&] { return sinks.UnreadableFrames() > frames; }, 10000));
    }
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] {
            dlg.OnExpiryTick();
            const auto shown = ShownLines();
            return std::count(shown.begin(), shown.end(), unreadableLine) == 1;
        },
        10000));
    const auto shown = ShownLines();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), silentLine), 0);
    dlg.ClientArea()->repaint();
    EXPECT_GT(PixelsIn(dlg, dlg.Regions().valueMarks, kRed), 100);

    monitor.unknown_types = false;
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return panels.Ecg(1).samples.Count() > 10; }, 10000));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ReadVital(VitalValues.spo2) == 97; }, 10000));
    ASSERT_TRUE(dlg.OnCommand(ID_MONITOR_LINK));
    EXPECT_EQ(ReadVital(VitalValues.heartRate), -1);
    EXPECT_EQ(ReadVital(VitalValues.spo2), -1);
    EXPECT_EQ(ReadVital(VitalValues.temperature), -1);
    EXPECT_EQ(panels.Spo2Wave().samples.Count() + panels.Ecg(1).samples.Count() + panels.Ecg(2).samples.Count(), 0);
    dlg.ClientArea()->repaint();
    EXPECT_EQ(PixelsIn(dlg, dlg.Regions().valuePanel, kRed), 0);
}

}  // namespace
