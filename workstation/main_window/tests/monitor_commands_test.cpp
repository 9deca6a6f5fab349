// The main window's monitor commands against the monitor simulator on a
// pseudo-terminal line mapped as COM2: connect, the cuff commands, disconnect.
#include <stdlib.h>

#include <QAction>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "tools/monitor_simulator.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/links/monitor_link.h"
#include "workstation/main_window/tests/window_fixture.h"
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

}  // namespace
