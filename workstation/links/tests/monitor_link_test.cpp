// The link against the simulator on pseudo-terminal lines mapped as COM
// ports, with real time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "tools/monitor_simulator.h"
#include "workstation/globals.h"
#include "workstation/vitals/monitor_data_sinks.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/serial_routines.h"
#include "workstation/links/tests/link_test_support.h"
#include "workstation/links/tests/recording_sink.h"
#include "workstation/shown/show_strings.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using linktest::RecordingSink;

bool WaitFor(const std::function<bool()>& condition, milliseconds limit = seconds(10)) {
    auto until = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Waits until `condition` holds while a stream moves on: false once
// `progress` has grown by `limit` without it, or when it has stood still
// for 10 s (then whatever makes the stream has hung). A bound of this kind
// is a place in the stream, which a busy machine does not move.
bool WhileTheStreamGoesOn(const std::function<bool()>& condition, const std::function<int64_t()>& progress,
                          int64_t limit = std::numeric_limits<int64_t>::max()) {
    const int64_t first = progress();
    int64_t last = first;
    auto moved = steady_clock::now();
    while (!condition()) {
        const int64_t now = progress();
        if (now - first >= limit) return condition();
        if (now != last) {
            last = now;
            moved = steady_clock::now();
        } else if (steady_clock::now() - moved > seconds(10)) {
            return condition();
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// The oscillation stamps, in milliseconds, of a Bangs.txt: each line holds
// a stamp as seconds:milliseconds and its interval from the one before, so
// the first stamp is the second one less its interval. Empty when a line
// does not read so or its interval does not fit the stamps.
std::vector<int64_t> BangsStamps(const std::string& text) {
    std::vector<int64_t> stamps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        long long seconds = 0;
        int ms = 0, interval = 0;
        char more = 0;
        if (std::sscanf(line.c_str(), "%lld:%d %d%c", &seconds, &ms, &interval, &more) != 3) return {};
        const int64_t stamp = seconds * 1000 + ms;
        if (stamps.empty()) stamps.push_back(stamp - interval);
        if (stamp - stamps.back() != interval) return {};
        stamps.push_back(stamp);
    }
    return stamps;
}

// The pulse from oscillation stamps in milliseconds: each interval counts
// as its nearest whole number of median intervals (the upper middle one),
// and the beats so counted are taken over the whole seconds from the first
// stamp to the last. -1 when they give no rate.
int PulseFromStamps(const std::vector<int64_t>& stamps) {
    if (stamps.size() < 3) return -1;
    std::vector<int64_t> intervals;
    for (size_t i = 1; i < stamps.size(); ++i) intervals.push_back(stamps[i] - stamps[i - 1]);
    std::vector<int64_t> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const int64_t median = sorted[sorted.size() / 2];
    if (median <= 0) return -1;
    int64_t beats = 0;
    for (int64_t interval : intervals) beats += (median / 2 + interval) / median;
    const int64_t seconds = stamps.back() / 1000 - stamps.front() / 1000;
    if (beats <= 10 || seconds <= 0) return -1;
    return static_cast<int>(std::floor(static_cast<double>(beats) * 60 / static_cast<double>(seconds) + 0.5));
}

// Every COM port leads nowhere unless a test maps it; the link's console
// lines go to the test's output.
class MonitorLink : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("monitor-link");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        for (int n = 1; n <= 99; ++n) Map(n, (folder / ("absent" + std::to_string(n))).string());
        MonitorCuff = CuffOscillations{};
        MonitorCuff.bangs_path = (folder / "Bangs.txt").string();
    }
    void TearDown() override {
        StopMonitorLink(10000);
        temp.reset();
    }
    void Map(int n, const std::string& path) {
        ::setenv(("KAVREL_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
    }
    // A COM path that can be pointed at another line later on.
    std::string Relink(const std::string& name, const std::string& target) {
        fs::path link = folder / name, fresh = folder / (name + ".new");
        fs::remove(fresh);
        fs::create_symlink(target, fresh);
        fs::rename(fresh, link);
        return link.string();
    }
    bool SinkSees(const std::string& call, milliseconds limit = seconds(10)) {
        return WaitFor([&] { return Contains(sink.Calls(), call); }, limit);
    }
    // Waits until the link has dispatched the simulator's frame `index`
    // whole. It reads the stream in order and every frame begins with one
    // ECG record, so that frame is done once a later frame's ECG record has
    // been handed on; the opening sync hunt costs the link at least the
    // first frame, so the n-th record handed on is from frame n - 1 or later.
    bool LinkReads(int64_t index) {
        return WhileTheStreamGoesOn([&] { return sink.EcgRecords() >= index + 2; },
                                    [&] { return sink.EcgRecords(); });
    }
    // The first frame with `cuff` that the simulator has sent from frame
    // `from` on, or none when it sends `within` frames more without one.
    std::optional<monitorsim::MonitorSimulator::CuffFrame> SentCuff(const monitorsim::MonitorSimulator& monitor,
                                                                  monitorsim::MonitorPatient::Cuff cuff,
                                                                  int64_t from, int64_t within) {
        std::optional<monitorsim::MonitorSimulator::CuffFrame> found;
        WhileTheStreamGoesOn(
            [&] {
                for (const auto& frame : monitor.CuffFrames())
                    if (frame.cuff == cuff && frame.frame >= from) {
                        found = frame;
                        return true;
                    }
                return false;
            },
            [&] { return monitor.FramesSent(); }, within);
        return found;
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
    RecordingSink sink;
    std::atomic<int> stopping_passes{0};  // passes that saw a stop request
};

TEST_F(MonitorLink, FindsTheMonitorOnTheThirdOfThreeMappedPorts) {
    platform::PseudoTerminal quiet_line;  // a line where nothing answers
    ASSERT_TRUE(quiet_line.Ok());
    std::ofstream(folder / "not-a-tty") << "x";
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(1, quiet_line.SlavePath());
    Map(2, (folder / "not-a-tty").string());
    Map(3, monitor.PortPath());

    int number = 0;
    platform::SerialPort port(FindMonitorPort(&number));
    EXPECT_EQ(number, 3);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(monitor.Received().front(), 0x0E) << "the data request goes out at opening";
    platform::SerialPort first(platform::OpenSerialDevice(quiet_line.SlavePath()));
    EXPECT_TRUE(first.IsOpen()) << "ports tried on the way are closed again";
    EXPECT_EQ(platform::OpenSerialDevice(monitor.PortPath()), -1) << "the found port stays locked";
}

TEST_F(MonitorLink, LiveValuesCuffCommandsAndStop) {
    using Cuff = monitorsim::MonitorPatient::Cuff;
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(2, monitor.PortPath());
    sink.on_pass = [this](int) {
        if (MonitorStopCounter.load() != 0) ++stopping_passes;
    };
    ASSERT_TRUE(StartMonitorLink(&sink));

    // A second of the stream carries every value.
    ASSERT_TRUE(LinkReads(60));
    EXPECT_TRUE(Contains(sink.Calls(), "SetTemperature(36.6)"));
    EXPECT_TRUE(Contains(sink.Calls(), "SetSpO2(97)"));
    EXPECT_TRUE(Contains(sink.Calls(), "SetOximeterPulseRate(72)"));
    EXPECT_TRUE(Contains(sink.Calls(), "SetEcgHeartRate(72)"));
    EXPECT_FALSE(sink.Calls("AddEcgSamples").empty());
    EXPECT_FALSE(sink.Calls("AddPlethAndSpO2").empty());

    // The window's cuff command: a measurement of 16 oscillations 800 ms
    // apart, then the result. The link follows it from the first running
    // record it reads and is done with it at the result.
    const int64_t before = monitor.FramesSent();
    EXPECT_EQ(SendStartPressure(&MonitorPort), 0);
    const auto running = SentCuff(monitor, Cuff::Running, before, 50);
    ASSERT_TRUE(running) << "the monitor never started the measurement";
    ASSERT_TRUE(LinkReads(running->frame));
    EXPECT_TRUE(sink.CuffMeasurement());
    const auto result = SentCuff(monitor, Cuff::Result, running->frame, 1250);
    ASSERT_TRUE(result) << "the measurement never ended";
    ASSERT_TRUE(LinkReads(result->frame));
    EXPECT_TRUE(Contains(sink.Calls(), "SetPressure(80,120,0)"));
    EXPECT_FALSE(sink.CuffMeasurement());

    // The pulse is counted from the times at which the link had the
    // oscillations, and each of those is when it handled the oscillation's
    // record: no earlier than the monitor sent it, after the sink had that
    // record's pressure values and before the sink's next call. Each frame
    // of the measurement holds one pressure record, so the link's first
    // pressure call is the first running frame's, and each next one the
    // next frame's.
    std::vector<int64_t> sent, frames;
    for (const auto& frame : monitor.CuffFrames())
        if (frame.cuff == Cuff::Oscillation) {
            sent.push_back(frame.sent_ms);
            frames.push_back(frame.frame);
        }
    ASSERT_EQ(sent.size(), 16u);
    std::ifstream bangs(MonitorCuff.bangs_path);
    const std::string bangs_text((std::istreambuf_iterator<char>(bangs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(bangs_text.begin(), bangs_text.end(), '\n'), 15) << bangs_text;
    const std::vector<int64_t> stamps = BangsStamps(bangs_text);
    ASSERT_EQ(stamps.size(), sent.size()) << bangs_text;
    const auto timed = sink.TimedCalls();
    std::vector<size_t> pressures;
    for (size_t i = 0; i < timed.size(); ++i)
        if (timed[i].call.rfind("SetPressure(", 0) == 0) pressures.push_back(i);
    ASSERT_EQ(static_cast<int64_t>(pressures.size()), result->frame - running->frame + 1)
        << "every pressure record of the measurement, and no other";
    for (size_t i = 0; i < sent.size(); ++i) {
        const size_t call = pressures[static_cast<size_t>(frames[i] - running->frame)];
        EXPECT_EQ(timed[call].call, "SetPressure(255,255,0)");
        EXPECT_GE(stamps[i], sent[i]) << "oscillation " << i;
        EXPECT_GE(stamps[i], timed[call].ms) << "oscillation " << i;
        if (call + 1 < timed.size()) {
            EXPECT_LE(stamps[i], timed[call + 1].ms) << "oscillation " << i;
        }
    }
    const std::vector<std::string> rates = sink.Calls("SetCuffPulseRate");
    ASSERT_EQ(rates.size(), 1u);
    const int rate = std::atoi(rates[0].c_str() + std::string("SetCuffPulseRate(").size());
    EXPECT_EQ(rate, PulseFromStamps(stamps)) << bangs_text;

    EXPECT_EQ(SendStopPressure(&MonitorPort), 0);
    EXPECT_TRUE(WhileTheStreamGoesOn(
        [&] {
            auto got = monitor.Received();
            return std::count(got.begin(), got.end(), 0xA1) == 1 && std::count(got.begin(), got.end(), 0xA2) == 1;
        },
        [&] { return monitor.FramesSent(); }, 50));

    // A stop lets 48 more passes run, one more when it comes in mid-pass.
    EXPECT_TRUE(StopMonitorLink(30000));
    EXPECT_GE(stopping_passes, 48);
    EXPECT_LE(stopping_passes, 49);
    EXPECT_EQ(MonitorStopCounter, 0);
    EXPECT_FALSE(MonitorPort.IsOpen());
}

// A normal disconnect of a live monitor reads its frames to the end: no
// read fails while the stop request counts its passes.
TEST_F(MonitorLink, StopOnALiveStreamEndsWithoutErrors) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(1, monitor.PortPath());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(StartMonitorLink(&sink));
    const bool live = SinkSees("SetSpO2(97)");
    const bool stopped = StopMonitorLink(10000);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(live);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(console.find("ERROR!!!"), std::string::npos) << console;
    EXPECT_NE(console.find("NErrors=0\n"), std::string::npos);
}

TEST_F(MonitorLink, ValuesReachTheVitalValuesAndCurves) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(1, monitor.PortPath());
    VitalValueSet values;
    CurveSamples pleth, lead1, lead2;
    for (CurveSamples* curve : {&pleth, &lead1, &lead2}) curve->SetSize(1000, 512);
    std::atomic<int> repaints{0};
    MonitorDataSinks sinks(values, {&pleth, &lead1, &lead2}, [&] { ++repaints; });
    ASSERT_TRUE(StartMonitorLink(&sinks));

    EXPECT_TRUE(WaitFor([&] { return ReadVital(values.temperature) > 0 && ReadVital(values.spo2) > 0; }));
    EXPECT_FLOAT_EQ(ReadVital(values.temperature), 36.6f);
    EXPECT_FLOAT_EQ(ReadVital(values.spo2), 97);
    EXPECT_FLOAT_EQ(ReadVital(values.heartRate), 72);
    // The status request is answered with a pressure record: 120/80.
    EXPECT_EQ(SendPressureStatusRequest(&MonitorPort), 0);
    EXPECT_TRUE(WaitFor([&] { return ReadVital(values.systolic) > 0; }, seconds(3)));
    EXPECT_FLOAT_EQ(ReadVital(values.systolic), 120);
    EXPECT_FLOAT_EQ(ReadVital(values.diastolic), 80);
    EXPECT_FLOAT_EQ(ReadVital(values.mean), 93);
    EXPECT_TRUE(WaitFor([&] { return pleth.Count() > 50 && lead1.Count() > 100; }));
    EXPECT_EQ(lead2.Count(), lead1.Count()) << "the midpoint fills lead 2 to lead 1's rate";
    EXPECT_GT(repaints, 0);

    // The end of the link takes the monitor's values and curves at once;
    // its pressure stays, to be shown grey.
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_EQ(pleth.Count() + lead1.Count() + lead2.Count(), 0);
    EXPECT_EQ(ReadVital(values.heartRate), -1);
    EXPECT_EQ(ReadVital(values.spo2), -1);
    EXPECT_EQ(ReadVital(values.temperature), -1);
    EXPECT_FLOAT_EQ(ReadVital(values.systolic), 120);
}

TEST_F(MonitorLink, SurvivesTheMonitorVanishingMidFrameAndReconnects) {
    auto first = std::make_unique<monitorsim::MonitorSimulator>();
    ASSERT_TRUE(first->Ok());
    first->Start();
    Map(1, Relink("com1", first->PortPath()));
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(SinkSees("SetTemperature(36.6)"));

    first->VanishMidFrame();
    std::this_thread::sleep_for(milliseconds(1500));
    first.reset();
    monitorsim::MonitorPatient::Values warmer;
    warmer.temperature = 171;
    monitorsim::MonitorSimulator second(warmer);
    ASSERT_TRUE(second.Ok());
    second.Start();
    Relink("com1", second.PortPath());
    EXPECT_TRUE(SinkSees("SetTemperature(37.1)", seconds(15)));

    auto start = steady_clock::now();
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_LT(steady_clock::now() - start, seconds(5));
}

TEST_F(MonitorLink, FaultyRecordsNeverReachTheSinks) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.corrupt_checksums = true;
    monitor.Start();
    Map(1, monitor.PortPath());
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(WaitFor([&] { return sink.Calls("AddEcgSamples").size() > 60; }));
    EXPECT_TRUE(sink.Calls("SetTemperature").empty());
    EXPECT_TRUE(sink.Calls("SetSpO2").empty());

    monitor.corrupt_checksums = false;
    monitor.unknown_types = true;  // in front of every other record
    std::this_thread::sleep_for(milliseconds(200));
    sink.Clear();
    int passes = sink.Passes();
    ASSERT_TRUE(WaitFor([&] { return sink.Passes() > passes + 50; }));
    for (const std::string& call : sink.Calls()) ADD_FAILURE() << call;

    monitor.unknown_types = false;
    EXPECT_TRUE(SinkSees("SetTemperature(36.6)")) << "good frames again";
    EXPECT_TRUE(StopMonitorLink(10000));
}

// The monitor answers in a pass whose frame gave a record with a right
// checksum, once per such pass; a stream of garbage tells nothing.
TEST_F(MonitorLink, OnlyFramesWithAGoodRecordTellThatTheMonitorAnswers) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.corrupt_checksums = true;  // oximetry and temperature; ECG stays good
    monitor.Start();
    Map(1, monitor.PortPath());
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(WaitFor([&] { return sink.EcgRecords() > 30; }));

    monitor.corrupt_checksums = false;
    monitor.unknown_types = true;  // no record of a frame is taken
    std::this_thread::sleep_for(milliseconds(200));
    const int64_t data = sink.DataPasses();
    const int passes = sink.Passes();
    ASSERT_TRUE(WaitFor([&] { return sink.Passes() > passes + 50; }));
    EXPECT_EQ(sink.DataPasses(), data);

    monitor.unknown_types = false;
    ASSERT_TRUE(WaitFor([&] { return sink.DataPasses() > data + 10; }));
    EXPECT_TRUE(StopMonitorLink(10000));
    // Every frame of the simulator holds one ECG record.
    EXPECT_EQ(sink.DataPasses(), sink.EcgRecords());
}

TEST_F(MonitorLink, StopEndsTheThreadQuicklyOnASilentLineAndWithNoMonitorAtAll) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Map(1, monitor.PortPath());
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(SinkSees("SetSpO2(97)"));
    monitor.silent = true;
    std::this_thread::sleep_for(milliseconds(300));
    auto start = steady_clock::now();
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_LT(steady_clock::now() - start, seconds(2));

    // Nothing on any port: every pass rescans; the stop still ends it, and a
    // new link may start at once after.
    Map(1, (folder / "absent1").string());
    ASSERT_TRUE(StartMonitorLink(&sink));
    std::this_thread::sleep_for(milliseconds(300));
    start = steady_clock::now();
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_LT(steady_clock::now() - start, seconds(2));
    EXPECT_EQ(MonitorStopCounter, 0);
}

// A monitor that is off or unplugged leaves no port to read: the link looks
// for it again a few times a second, not thousands of times in a busy loop
// that takes a processor core of the bedside machine; it finds the monitor
// as soon as one answers, and a stop still ends it at once.
TEST_F(MonitorLink, NoMonitorIsLookedForAFewTimesASecond) {
    Map(1, Relink("com1", (folder / "absent1").string()));
    ASSERT_TRUE(StartMonitorLink(&sink));
    std::this_thread::sleep_for(milliseconds(200));
    const int before = sink.Passes();
    const auto from = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(1000));
    const int passes = sink.Passes() - before;
    const double seconds_taken = duration<double>(steady_clock::now() - from).count();
    EXPECT_GT(passes, 0);
    EXPECT_LE(passes / seconds_taken, 50.0) << passes << " searches in " << seconds_taken << " s";

    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.Start();
    Relink("com1", monitor.PortPath());
    EXPECT_TRUE(SinkSees("SetSpO2(97)", seconds(5)));

    monitor.silent = true;
    std::this_thread::sleep_for(milliseconds(300));
    const auto start = steady_clock::now();
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_LT(steady_clock::now() - start, seconds(2));
}

TEST_F(MonitorLink, ReplayOfARecordingGivesTheSameValuesEachTime) {
    const fs::path old_folder = fs::current_path();
    fs::current_path(folder);
    ASSERT_TRUE(monitorsim::WriteRecording("r.bin", 20, 2));
    const int frames = 20 * 1000 / monitorsim::kTickMs;
    linktest::SteppingClock clock;
    MonitorLinkClock().Set(&clock);
    ReplayFromFile = 1;
    size_t first_loop_end = 0, second_loop_end = 0;
    sink.on_pass = [&](int n) {
        if (n == frames + 1) first_loop_end = sink.Calls().size();
        if (n == 2 * (frames + 1)) {
            second_loop_end = sink.Calls().size();
            MonitorStopCounter = 1;
        }
    };
    testing::internal::CaptureStdout();
    platform::SerialPort no_port;
    RunMonitorSession(&no_port, sink);
    testing::internal::GetCapturedStdout();
    ReplayFromFile = 0;
    MonitorLinkClock().Set(nullptr);
    fs::current_path(old_folder);

    std::vector<std::string> calls = sink.Calls();
    ASSERT_GT(first_loop_end, 0u);
    ASSERT_EQ(second_loop_end, 2 * first_loop_end);
    std::vector<std::string> once(calls.begin(), calls.begin() + first_loop_end);
    std::vector<std::string> again(calls.begin() + first_loop_end, calls.begin() + second_loop_end);
    EXPECT_TRUE(once == again);
    EXPECT_TRUE(Contains(once, "SetTemperature(36.6)"));
    EXPECT_TRUE(Contains(once, "SetPressure(80,120,0)"));
    EXPECT_EQ(std::count_if(once.begin(), once.end(),
                            [](const std::string& c) { return c.rfind("SetCuffPulseRate(", 0) == 0; }),
              1);
}

// The replay switch is taken as the link starts: ticked under a running
// link it changes nothing until the next start, and unticked under a
// replaying one the replay goes on. A replay is told as it begins and
// ends, and a replay started again reads r.bin from its beginning, also
// when r.bin was replaced in between.
TEST_F(MonitorLink, TheReplaySwitchTakesEffectAtTheNextStartAndAReplayStartsAtTheBeginning) {
    const fs::path old_folder = fs::current_path();
    fs::current_path(folder);
    auto write = [](int spo2) {
        monitorsim::MonitorPatient::Values values;
        values.spo2 = static_cast<uint8_t>(spo2);
        const monitorsim::Bytes bytes = monitorsim::Recording(20, -1, values);
        {
            std::ofstream out("r.bin.new", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) return false;
        }
        // A new file in place of the old one, as a copy over it makes it.
        fs::rename("r.bin.new", "r.bin");
        return true;
    };
    ASSERT_TRUE(write(91));
    CleanShowStr();

    // No monitor on any port: a live link gives nothing.
    ReplayFromFile = 0;
    ASSERT_TRUE(StartMonitorLink(&sink));
    ReplayFromFile = 1;
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_TRUE(sink.Calls("SetSpO2").empty()) << "the switch took effect under a running link";
    EXPECT_TRUE(StopMonitorLink(10000));
    EXPECT_TRUE(linktest::ShownTexts().empty());

    sink.Clear();
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(SinkSees("SetSpO2(91)"));
    ReplayFromFile = 0;
    const size_t before = sink.Calls("SetSpO2").size();
    EXPECT_TRUE(WaitFor([&] { return sink.Calls("SetSpO2").size() > before + 5; }))
        << "unticked under the replay, the replay stopped";
    // Part of the way into the recording, r.bin is replaced.
    ASSERT_TRUE(write(93));
    ReplayFromFile = 1;
    EXPECT_TRUE(StopMonitorLink(10000));
    std::vector<std::string> calls = sink.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "OnLinkBegins(1)");
    EXPECT_EQ(calls.back(), "OnLinkEnds()");
    EXPECT_EQ(linktest::ShownTexts(), (std::vector<std::string>{kReplayBeginsLine, kReplayEndsLine}));

    sink.Clear();
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(WaitFor([&] { return !sink.Calls("SetSpO2").empty(); }));
    EXPECT_EQ(sink.Calls("SetSpO2").front(), "SetSpO2(93)") << "the replay went on in the old file";
    EXPECT_TRUE(StopMonitorLink(10000));
    ReplayFromFile = 0;
    CleanShowStr();
    fs::current_path(old_folder);
}

// A monitor lost in the middle of a cuff measurement ends the measurement:
// the monitor on the line after it has its ECG's rates taken, and the cuff
// flag is down.
TEST_F(MonitorLink, AMonitorLostDuringACuffMeasurementLeavesNoMeasurementBehind) {
    using Cuff = monitorsim::MonitorPatient::Cuff;
    auto first = std::make_unique<monitorsim::MonitorSimulator>();
    ASSERT_TRUE(first->Ok());
    first->Start();
    Map(1, Relink("com1", first->PortPath()));
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(LinkReads(10));
    const int64_t before = first->FramesSent();
    EXPECT_EQ(SendStartPressure(&MonitorPort), 0);
    const auto oscillation = SentCuff(*first, Cuff::Oscillation, before, 200);
    ASSERT_TRUE(oscillation) << "no oscillation in the measurement";
    ASSERT_TRUE(LinkReads(oscillation->frame));
    ASSERT_TRUE(sink.CuffMeasurement());

    first->VanishMidFrame();
    std::this_thread::sleep_for(milliseconds(500));
    first.reset();
    monitorsim::MonitorSimulator second;
    ASSERT_TRUE(second.Ok());
    second.Start();
    sink.Clear();
    Relink("com1", second.PortPath());
    EXPECT_TRUE(SinkSees("SetEcgHeartRate(72)", seconds(15))) << "the ECG's rates stay ignored";
    EXPECT_FALSE(sink.CuffMeasurement());
    EXPECT_TRUE(StopMonitorLink(10000));
}

// Lost samples are told by wave: a cut oximetry record is a gap in the
// plethysmogram only, a frame that cannot be read further a gap in every
// wave. Frames that come but give nothing readable are told as such, never
// as data.
TEST_F(MonitorLink, LostSamplesAndUnreadableFramesAreTold) {
    monitorsim::MonitorSimulator monitor;
    ASSERT_TRUE(monitor.Ok());
    monitor.cut_records = true;  // the last record of a frame: mostly the oximetry record
    monitor.Start();
    Map(1, monitor.PortPath());
    ASSERT_TRUE(StartMonitorLink(&sink));
    ASSERT_TRUE(LinkReads(100));
    std::vector<int> gaps = sink.Gaps();
    EXPECT_GT(std::count(gaps.begin(), gaps.end(), kMonitorOximetry), 50);
    EXPECT_EQ(std::count(gaps.begin(), gaps.end(), kMonitorEcg), 0);
    EXPECT_EQ(sink.UnreadablePasses(), 0) << "every frame gave its ECG record";

    monitor.cut_records = false;
    monitor.unknown_types = true;
    std::this_thread::sleep_for(milliseconds(200));
    const int64_t unreadable = sink.UnreadablePasses();
    const size_t gaps_before = sink.Gaps().size();
    const int passes = sink.Passes();
    ASSERT_TRUE(WaitFor([&] { return sink.Passes() > passes + 50; }));
    EXPECT_GT(sink.UnreadablePasses(), unreadable + 40);
    gaps = sink.Gaps();
    EXPECT_GT(std::count(gaps.begin() + static_cast<std::ptrdiff_t>(gaps_before), gaps.end(), 0), 40);
    EXPECT_TRUE(StopMonitorLink(10000));
}

}  // namespace
