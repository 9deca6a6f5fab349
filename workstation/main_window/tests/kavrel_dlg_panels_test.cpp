#include <gtest/gtest.h>

#include <QTest>
#include <thread>

#include "platform/clock.h"
#include "platform/qt/gui_thread.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/shown/show_strings.h"
#include "workstation/main_window/tests/window_fixture.h"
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

}  // namespace
