/*
 * Tests KavrelPanels, the set made of the SpO2 wave, the ECG leads and the trend panels. It checks
 * each panel's name, display, mode and visibility, and which panels mouse clicks reach. It also
 * checks that samples handed to Sinks from another thread land in the right rings, and that
 * repaint requests from other threads reach the window through its event loop. CountingWidget
 * counts paint events, so a test can see a repaint arrive by comparing the count against one taken
 * before.
 */
#include "workstation/panels/kavrel_panels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/qt/gui_thread.h"
#include "workstation/shown/show_strings.h"

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    // Only counts; the counter is how tests see that a posted repaint reached the window.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class Panels : public ::testing::Test {
protected:
    Panels() {
        window_.resize(400, 300);
        window_.show();
        // Waits up to 2000 ms for the first paint, so that paint is over before any test takes its
        // count.
        platform::ProcessEventsUntil([&] { return window_.paints > 0; }, 2000);
    }
    std::vector<CurveDrawData*> All() {
        std::vector<CurveDrawData*> all{&panels_.Spo2Wave()};
        for (int lead = 1; lead <= kEcgPanelCount; ++lead) all.push_back(&panels_.Ecg(lead));
        for (int t = 0; t < kTrendCount; ++t) all.push_back(&panels_.Trend(t));
        return all;
    }

    CountingWidget window_;
    // Declared after window_, so the panels are built on a live window and destroyed before it.
    KavrelPanels panels_{&window_};
};

TEST_F(Panels, SixteenPanelsWithTheirNamesDisplaysAndModes) {
    EXPECT_EQ(panels_.Spo2Wave().name, "SpO2");
    EXPECT_EQ(panels_.Spo2Wave().display, &SpO2Display);
    EXPECT_EQ(panels_.Ecg(1).name, "ЭКГ#1");
    EXPECT_EQ(panels_.Ecg(10).name, "ЭКГ#10");
    EXPECT_EQ(panels_.Ecg(7).display, &HeartRateDisplay);
    const char* trend_names[] = {"ЧСС", "ЧДД", "Тренд SpO2", "T", "Давление"};
    DataTypeDisplay* trend_displays[] = {&HeartRateDisplay, &RespirationDisplay, &SpO2Display,
                                         &TemperatureDisplay, &PressureDisplay};
    for (int t = 0; t < kTrendCount; ++t) {
        EXPECT_EQ(panels_.Trend(t).name, trend_names[t]);
        EXPECT_EQ(panels_.Trend(t).display, trend_displays[t]);
        EXPECT_EQ(panels_.Trend(t).intervalMode, 1);
        // Trends start in interval mode and hidden.
        EXPECT_EQ(panels_.Trend(t).visible, 0);
    }
    int visible = 0;
    for (CurveDrawData* panel : All()) {
        visible += panel->visible;
        EXPECT_EQ(panel->samples.Capacity(), 1000);
        EXPECT_EQ(panel->samples.Window(), 512);
    }
    // Of all the panels only three start visible, lead 2 among them.
    EXPECT_EQ(visible, 3);
    EXPECT_EQ(panels_.Ecg(2).visible, 1);
}

TEST_F(Panels, ClicksGoToTheWaveAndLeadsAlwaysAndToVisibleTrendsOnly) {
    // All panels lie on one rect, so the first taker wins.
    for (CurveDrawData* panel : All()) {
        panel->rect = {0, 0, 400, 90};
        panel->LayoutButtons();
    }
    // Centre of the wave's narrow-window button; a press and release there halves the window from
    // 512 to 256.
    platform::Point narrow = panels_.Spo2Wave().Button(kNarrowWindowButton).rect.CenterPoint();
    panels_.Spo2Wave().visible = 0;
    EXPECT_TRUE(panels_.OnLButtonDown(narrow));
    panels_.OnLButtonUp(narrow);
    // The wave is hidden yet takes the click first, so lead 1 on the same rect keeps its 512.
    EXPECT_EQ(panels_.Spo2Wave().samples.Window(), 256) << "a hidden wave still takes clicks";
    EXPECT_EQ(panels_.Ecg(1).samples.Window(), 512);

    // Move the wave and leads 1 to 8 away: lead 9 and 10 are never offered
    // clicks, hidden trends neither.
    for (CurveDrawData* panel : All()) {
        // Leads 9 and 10 and the trends stay on the clicked rect; everything else moves away.
        if (panel == &panels_.Ecg(9) || panel == &panels_.Ecg(10) || panel->intervalMode) continue;
        panel->rect = {1000, 1000, 1400, 1090};
        panel->LayoutButtons();
    }
    // No panel takes the click: leads 9 and 10 are not offered clicks and the trends are hidden.
    EXPECT_FALSE(panels_.OnLButtonDown(narrow));
    panels_.Trend(3).visible = 1;
    // Once trend 3 is visible it takes the click.
    EXPECT_TRUE(panels_.OnLButtonDown(narrow));
    panels_.OnLButtonUp(narrow);
    EXPECT_EQ(panels_.Trend(3).samples.Window(), 256);
    EXPECT_EQ(panels_.Ecg(9).samples.Window(), 512);
}

TEST_F(Panels, MonitorSamplesFeedTheWaveAndTheFirstTwoLeads) {
    MonitorRecord ecg;
    ecg.kind = kMonitorEcg;
    ecg.type = 0x30;
    ecg.body[3] = 10;
    ecg.body[4] = 12;
    ecg.body[6] = 20;
    // body[10] is set to the sum of the type and the three set body bytes.
    ecg.body[10] = 0x30 + 10 + 12 + 20;
    MonitorRecord oximetry;
    oximetry.kind = kMonitorOximetry;
    oximetry.type = 0x50;
    oximetry.body[0] = 97;
    oximetry.body[6] = 8;
    // The records are fed from a thread other than the GUI's.
    std::thread link([&] {
        panels_.Sinks().AddEcgSamples(ecg);
        panels_.Sinks().AddPlethAndSpO2(oximetry);
    });
    link.join();
    EXPECT_EQ(panels_.Ecg(1).samples.Count(), 2);
    EXPECT_EQ(panels_.Ecg(2).samples.Count(), 2);
    EXPECT_EQ(panels_.Ecg(3).samples.Count(), 0);
    EXPECT_EQ(panels_.Spo2Wave().samples.Count(), 2);
    // Besides the wave samples, the oximetry record sets the SpO2 vital to 97.
    EXPECT_EQ(ReadVital(VitalValues.spo2), 97);
    int before = window_.paints;
    // The repaint posted from the link thread arrives only once events are processed here.
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return window_.paints > before; }, 2000))
        << "the link's repaint reaches the window";
}

TEST_F(Panels, ShownLinesRepaintTheWindow) {
    int before = window_.paints;
    // A line shown from another thread also repaints the window.
    std::thread writer([] { AddShowStr("line"); });
    writer.join();
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return window_.paints > before; }, 2000));
}

// Part repaints asked for from another thread, however many, reach the
// window's part repaint together, at most once per display frame and at
// most 25 times a second.
TEST_F(Panels, PartRepaintsAreGatheredIntoOnePerFrame) {
    std::vector<unsigned> flushes;
    panels_.Host().SetPartRepaint([&flushes](unsigned parts) { flushes.push_back(parts); });
    std::thread link([&] {
        for (int i = 0; i < 1000; ++i) panels_.Host().RepaintParts(i % 2 ? kShownEcgLead1 : kShownSpo2Wave);
    });
    link.join();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !flushes.empty(); }, 2000));
    // Another 50 ms of events shows that no second flush follows the first.
    platform::ProcessEventsUntil([] { return false; }, 50);
    // All 1000 requests merge into one flush carrying both bits.
    EXPECT_EQ(flushes, std::vector<unsigned>{kShownEcgLead1 | kShownSpo2Wave});

    // A stream of requests for 300 ms: one flush in 40 ms at the most.
    flushes.clear();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> stop{false};
    std::thread stream([&] {
        while (!stop.load()) {
            panels_.Host().RepaintParts(kShownEcgLead2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    platform::ProcessEventsUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); }, 2000);
    stop.store(true);
    stream.join();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(flushes.size(), 2u);
    // At one flush per 40 ms, about 300 ms allows at most 300 / 40 + 2 = 9 flushes.
    EXPECT_LE(static_cast<int64_t>(flushes.size()), elapsed.count() / 40 + 2) << "within " << elapsed.count() << " ms";

    // The whole window goes to the window itself, not to the part repaint.
    flushes.clear();
    const int before = window_.paints;
    // The whole-window bit goes to a widget repaint, not to the part callback.
    std::thread writer([&] { panels_.Host().RepaintParts(kShownWholeWindow); });
    writer.join();
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return window_.paints > before; }, 2000));
    EXPECT_TRUE(flushes.empty());
}

TEST(PanelsGone, ShownLinesNoLongerReachTheirWindow) {
    {
        CountingWidget window;
        // The panels and their window are destroyed before the line is written.
        KavrelPanels panels(&window);
    }
    std::thread writer([] { AddShowStr("after"); });
    writer.join();
    QCoreApplication::processEvents();
    platform::SingleLock lock(ShowStrMutex);
    ASSERT_TRUE(lock.Lock(0));
    // (ShowStrEnd + kShowStrSlots - 1) % kShowStrSlots is the slot before ShowStrEnd; when
    // ShowStrEnd is 0 it wraps to kShowStrSlots - 1. The line is still stored there.
    EXPECT_NE(ShowStrList[(ShowStrEnd + kShowStrSlots - 1) % kShowStrSlots].find("after"), std::string::npos);
}

}  // namespace
