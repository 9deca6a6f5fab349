/*
 * Checks how monitor frames are read and how their records are dispatched, with no serial line
 * involved. Frames are built by the simulator's helpers, or written out byte by byte, and
 * `ReadFrom` hands them to `ReadMonitorFrame` through an in-memory stream. The fixture gives each
 * test its own folder to work in and hooks a stepping clock into the link, so the test itself sets
 * every time the link reads. It also resets the globals that tests share: `MonitorCuff`, the shown
 * strings, `MonitorStopCounter` and `ReplayFromFile`. `Replay` writes r.bin into that folder and
 * runs `RunMonitorSession` on the test thread, and the sink's `on_pass` callback asks for the
 * stop.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_system.h"
#include "platform/text.h"
#include "tools/monitor_frames.h"
#include "workstation/globals.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/tests/link_test_support.h"
#include "workstation/links/tests/recording_sink.h"

namespace {

namespace ms = monitorsim;
using linktest::RecordingSink;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// One read's outcome: the code `ReadMonitorFrame` returned and a copy of the records it filled
// before returning, which may be some records even when the code is an error.
struct FrameResult {
    int result;
    std::vector<MonitorRecord> records;
};

// Opens the bytes as a read-only `FILE` with POSIX `fmemopen` and reads a single frame. The
// `const_cast` only satisfies `fmemopen`'s signature, since mode "rb" does not write. With no port
// given, an unopened local one is passed, so the reader always has a port it can close.
FrameResult ReadFrom(const ms::Bytes& bytes, platform::SerialPort* port = nullptr) {
    platform::SerialPort none;
    std::FILE* stream = ::fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    StreamFrameSource source(stream);
    // Room for 64 records, while the frames in these tests hold at most five.
    MonitorRecord records[64];
    int count = 0;
    int result = ReadMonitorFrame(source, port ? port : &none, records, &count);
    std::fclose(stream);
    return {result, std::vector<MonitorRecord>(records, records + count)};
}

// Record kinds in read order, so a whole frame can be compared with a short list such as {2, 3}.
std::vector<int> Kinds(const std::vector<MonitorRecord>& records) {
    std::vector<int> kinds;
    for (const MonitorRecord& r : records) kinds.push_back(r.kind);
    return kinds;
}

// Concatenates frames into the byte string that `Replay::Run` writes as r.bin.
ms::Bytes Join(std::vector<ms::Bytes> parts) {
    ms::Bytes all;
    for (const ms::Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs in a folder of its own, with the link's clock stepping as it sleeps
// and Bangs.txt inside that folder.
class MonitorFrames : public ::testing::Test {
protected:
    // Entering the folder makes relative names such as r.bin land inside it. The clock is hooked
    // in before anything is dispatched, so oscillation stamps come only from `clock.Set`. The
    // globals are reset because every test shares them.
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("monitor-frames");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        temp->Enter();
        MonitorLinkClock().Set(&clock);
        MonitorCuff = CuffOscillations{};
        MonitorCuff.bangs_path = (folder / "Bangs.txt").string();
        CleanShowStr();
        MonitorStopCounter = 0;
        ReplayFromFile = 0;
    }
    // The replay is closed before the folder is removed, and the clock is unhooked so that no
    // later test reaches this fixture's clock after it is destroyed.
    void TearDown() override {
        CloseMonitorReplay();
        MonitorLinkClock().Set(nullptr);
        temp.reset();
    }
    // Wraps the record alone in a frame and reads it back, asserting exactly one record with a
    // zero checksum, so a bad builder fails here and not in the sink. An ASSERT in this helper
    // returns only from the helper, not from the test.
    void Dispatch(const ms::Bytes& record) {
        FrameResult frame = ReadFrom(ms::Frame({record}));
        ASSERT_EQ(frame.result, 0);
        ASSERT_EQ(frame.records.size(), 1u);
        ASSERT_EQ(frame.records[0].CheckSum(), 0);
        DispatchMonitorRecord(frame.records[0], sink);
    }
    // A cuff measurement with an oscillation at each of the given times (ms),
    // ended by a pressure record without the running flag.
    void Measure(const std::vector<int64_t>& oscillations, int64_t end_ms) {
        // Each oscillation record carries no values, only the running and oscillation flags, at
        // the time just set.
        for (int64_t at : oscillations) {
            clock.Set(at);
            Dispatch(ms::PressureRecord(ms::kNoValue, ms::kNoValue, ms::kCuffRunning | ms::kOscillation));
        }
        // The end record clears the running flag, which closes the measurement and settles its
        // pulse and Bangs.txt.
        clock.Set(end_ms);
        Dispatch(ms::PressureRecord(118, 76, 0));
    }
    std::vector<std::string> BangsLines() {
        std::vector<std::string> lines;
        platform::ReadTextLines(MonitorCuff.bangs_path, lines);
        return lines;
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    std::filesystem::path folder;
    // Stepping clock that the tests set directly; the link reads its time from here.
    linktest::SteppingClock clock;
    RecordingSink sink;
};

// Each case expects a code and the kinds read before it. 0 means a whole frame, 1 a header cut
// short, -8 an area cut short, -9 to -13 a cut record of each kind in turn, and -14 an unknown
// record type. Records ahead of the failing one are still returned, so "cut pressure" gives {2,
// 3}.
TEST_F(MonitorFrames, ReaderResults) {
    const ms::Bytes temp = ms::TemperatureRecord(0xA6, 0);
    const ms::Bytes oxi = ms::OximetryRecord(97, 72, -5);
    const ms::Bytes pressure = ms::PressureRecord(120, 80, 0);
    auto cut = [](ms::Bytes record) {
        record.pop_back();
        return record;
    };
    struct Case {
        const char* name;
        ms::Bytes bytes;
        int result;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"the temperature frame", {0xCA, 0xDA, 0xE7, 0xC7, 0x00, 0x04, 0x00, 0x70, 0xA6, 0x00, 0x16}, 0, {2}},
        {"every kind", ms::Frame({ms::EcgRecord(0, 0, 1, 2, 3), temp, oxi, pressure, ms::StatusRecord()}), 0,
         {1, 2, 3, 4, 5}},
        {"an empty area", ms::Frame({}), 0, {}},
        {"cut ECG", ms::Frame({temp, cut(ms::EcgRecord(0, 0, 0, 0, 0))}), -9, {2}},
        {"cut temperature", ms::Frame({oxi, cut(temp)}), -10, {3}},
        {"cut oximetry", ms::Frame({temp, cut(oxi)}), -11, {2}},
        {"cut pressure", ms::Frame({temp, oxi, cut(pressure)}), -12, {2, 3}},
        {"cut 0x60", ms::Frame({cut(ms::StatusRecord())}), -13, {}},
        {"unknown type 0x40", ms::Frame({temp, {0x40, 1, 2, 3}, oxi}), -14, {2}},
        {"the header comes up short", {0xCA, 0xDA, 0xE7}, 1, {}},
        {"the area comes up short", {0xCA, 0xDA, 0xE7, 0xC7, 0, 8, 0, 0x70, 0xA6}, -8, {}},
    };
    // The reader prints to the console; the output is captured only to keep it out of the test
    // log.
    CaptureStdout();
    for (const Case& c : cases) {
        FrameResult frame = ReadFrom(c.bytes);
        EXPECT_EQ(frame.result, c.result) << c.name;
        EXPECT_EQ(Kinds(frame.records), c.kinds) << c.name;
    }
    GetCapturedStdout();
    // None of these failures is shown to the staff, unlike the one in
    // `LostSyncIsShownAndClosesThePort`.
    EXPECT_TRUE(linktest::ShownTexts().empty());
}

TEST_F(MonitorFrames, LostSyncIsShownAndClosesThePort) {
    platform::SerialPort port(platform::test::OpenNullDescriptor());
    ASSERT_TRUE(port.IsOpen());
    // These are the bytes of the first frame in `ReaderResults` with the fourth byte changed to
    // 0x00. The read gives -7, closes the port it was handed and shows "bad data".
    EXPECT_EQ(ReadFrom({0xCA, 0xDA, 0xE7, 0x00, 0, 4, 0, 0x70, 0xA6, 0, 0x16}, &port).result, -7);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(linktest::ShownTexts(), std::vector<std::string>{"bad data"});
}

// The cases run in order against one link state. "the other channel without a sensor" gives no
// call only because channel 2 set the temperature just before it, and "a third channel" gives
// neither a call nor a console line.
TEST_F(MonitorFrames, RecordsReachTheirSinks) {
    struct Case {
        const char* name;
        ms::Bytes record;
        std::vector<std::string> calls;
        std::string console;
    };
    const Case cases[] = {
        {"ECG with a rate", ms::EcgRecord(ms::kEcgHasRate, 64, 10, 12, -20),
         {"SetEcgHeartRate(64)", "AddEcgSamples(10,12,-20)"}, ""},
        {"ECG without a rate", ms::EcgRecord(0, 64, -1, 2, 3), {"AddEcgSamples(-1,2,3)"}, ""},
        {"temperature on channel 1", ms::TemperatureRecord(0xA6, 0), {"SetTemperature(36.6)"},
         "Температура на 1 канале=36.599998\n"},
        {"temperature on channel 2", ms::TemperatureRecord(170, 1), {"SetTemperature(37.0)"},
         "Температура на 2 канале=37.000000\n"},
        // A channel without a sensor clears the temperature at once when it
        // gave the one shown, and leaves another channel's alone.
        {"sensor not applied", ms::TemperatureRecord(0, 1), {"SetTemperature(-1.0)"},
         "Температура на 2 канале: датчик не наложен на пациента\n"},
        {"sensor not connected", ms::TemperatureRecord(255, 0), {"SetTemperature(-1.0)"},
         "Температура на 1 канале: датчик не подключен\n"},
        {"temperature on channel 2 again", ms::TemperatureRecord(170, 1), {"SetTemperature(37.0)"},
         "Температура на 2 канале=37.000000\n"},
        {"the other channel without a sensor", ms::TemperatureRecord(255, 0), {},
         "Температура на 1 канале: датчик не подключен\n"},
        {"a third channel", ms::TemperatureRecord(170, 2), {}, ""},
        {"oximetry", ms::OximetryRecord(97, 72, -5),
         {"SetOximeterPulseRate(72)", "SetSpO2(97)", "AddPlethAndSpO2(97,-5)"}, "ЧП=72; ФПГ=-5\n\n"},
        {"oximetry without a pulse", ms::OximetryRecord(255, 255, 4),
         {"SetOximeterPulseRate(255)", "SetSpO2(255)", "AddPlethAndSpO2(255,4)"},
         "ЧП: нет значения; ФПГ=4\n\n"},
        {"pressure 120/80", ms::PressureRecord(120, 80, 0), {"SetPressure(80,120,0)"},
         "Сист.давление: 120; Диаст.давление: 80; Среднее давление: 100 \n"},
        {"pressure without values", ms::PressureRecord(255, 255, 0), {"SetPressure(255,255,0)"},
         "Сист.давление: нет значения; Диаст.давление: нет значения; \n"},
        {"the 0x60 record", ms::StatusRecord(), {}, ""},
    };
    for (const Case& c : cases) {
        // Only the sink is cleared between cases, not the link's memory of which channel gave the
        // shown temperature.
        sink.Clear();
        CaptureStdout();
        Dispatch(c.record);
        // The console shows UTF-8; the expected texts are the system's code page.
        std::string console = platform::Utf8ToCp1251(GetCapturedStdout());
        EXPECT_EQ(sink.Calls(), c.calls) << c.name;
        // The reader's own "t:" line for temperature records comes first.
        const std::string t_line = "t:\n";
        // The "t:" line is dropped only when it opens the output, so every expected console text
        // can leave it out.
        if (console.compare(0, t_line.size(), t_line) == 0) console.erase(0, t_line.size());
        EXPECT_EQ(console, c.console) << c.name;
    }
}

// Stamps run from 3000 to 15000, 800 ms apart. The 15 intervals, each one median of 800 ms, count
// as 15 beats over the 12 whole seconds from 3 to 15, so 15 * 60 / 12 = 75. Bangs.txt gets one
// line per interval, "3:800" being the stamp at 3800 ms. The cuff counters end at zero once the
// measurement closes.
TEST_F(MonitorFrames, CuffPulseFromSixteenOscillations) {
    std::vector<int64_t> at;
    for (int i = 0; i < 16; ++i) at.push_back(3000 + 800 * i);
    CaptureStdout();
    Measure(at, 16000);
    GetCapturedStdout();
    EXPECT_EQ(sink.Calls("SetCuffPulseRate"), std::vector<std::string>{"SetCuffPulseRate(75)"});
    std::vector<std::string> lines = BangsLines();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.front(), "3:800    800");
    EXPECT_EQ(lines.back(), "15:0    800");
    EXPECT_EQ(MonitorCuff.count, 0);
    EXPECT_EQ(MonitorCuff.stamp_count, 0);
    EXPECT_FALSE(sink.CuffMeasurement());
}

// Bangs.txt lies in a folder every user can write to: a link planted under
// its name is replaced, never written through.
TEST_F(MonitorFrames, BangsFileReplacesAPlantedLink) {
    // The planted link points at a file in the same folder, so it can be checked afterwards that
    // the file was left untouched.
    const std::filesystem::path victim = folder / "victim.txt";
    std::ofstream(victim) << "keep me\n";
    std::filesystem::create_symlink(victim, MonitorCuff.bangs_path);
    std::vector<int64_t> at;
    for (int i = 0; i < 16; ++i) at.push_back(3000 + 800 * i);
    CaptureStdout();
    Measure(at, 16000);
    GetCapturedStdout();
    std::vector<std::string> kept;
    platform::ReadTextLines(victim.string(), kept);
    EXPECT_EQ(kept, std::vector<std::string>{"keep me"});
    EXPECT_FALSE(std::filesystem::is_symlink(MonitorCuff.bangs_path));
    EXPECT_EQ(BangsLines().size(), 15u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    // The two regular files are the victim and the new Bangs.txt.
    EXPECT_EQ(files, 2) << "no temporary file is left";
}

TEST_F(MonitorFrames, MissedOscillationCountsAsTwoBeats) {
    // Twelve intervals of 800 ms and one of 1600: 14 beats in 11 s.
    std::vector<int64_t> at;
    // Thirteen stamps from 0 to 9600 ms, then one at 11200 ms. The 1600 ms interval counts as two
    // median intervals, which gives 14 beats over the 11 whole seconds to 11.2 s: 14 * 60 / 11 =
    // 76.4, rounded to 76.
    for (int i = 0; i < 13; ++i) at.push_back(800 * i);
    at.push_back(800 * 12 + 1600);
    CaptureStdout();
    Measure(at, 12000);
    GetCapturedStdout();
    EXPECT_EQ(sink.Calls("SetCuffPulseRate"), std::vector<std::string>{"SetCuffPulseRate(76)"});
    EXPECT_EQ(BangsLines().size(), 13u);
}

// Neither measurement gives a rate: two stamps are too few, and 11 stamps give only ten beats. The
// file ends with ten lines, one for each interval of the second measurement.
TEST_F(MonitorFrames, TooFewOscillationsGiveNoRate) {
    CaptureStdout();
    Measure({0, 800}, 2000);  // two stamps
    Measure({0, 800, 1600, 2400, 3200, 4000, 4800, 5600, 6400, 7200, 8000}, 9000);  // ten beats
    GetCapturedStdout();
    EXPECT_TRUE(sink.Calls("SetCuffPulseRate").empty());
    EXPECT_EQ(BangsLines().size(), 10u) << "the file is written all the same for more than 2 stamps";
    EXPECT_EQ(MonitorCuff.count, 0);
    EXPECT_EQ(MonitorCuff.stamp_count, 0);
}

// A running record raises the cuff flag at once, and an oscillation prints the bang line. While
// the measurement runs, the ECG's rate is not passed on and the temperature and oximetry records
// print nothing.
TEST_F(MonitorFrames, RunningMeasurementQuietsAndHoldsTheEcgRate) {
    CaptureStdout();
    Dispatch(ms::PressureRecord(255, 255, ms::kCuffRunning));
    EXPECT_TRUE(sink.CuffMeasurement());
    Dispatch(ms::PressureRecord(255, 255, ms::kCuffRunning | ms::kOscillation));
    std::string before = GetCapturedStdout();
    EXPECT_NE(before.find(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>> bang >>>>>>>>>>>>>>\n"), std::string::npos);

    sink.Clear();
    CaptureStdout();
    Dispatch(ms::EcgRecord(ms::kEcgHasRate, 70, 1, 1, 1));
    Dispatch(ms::TemperatureRecord(170, 0));
    Dispatch(ms::OximetryRecord(97, 72, 0));
    EXPECT_EQ(GetCapturedStdout(), "t:\n") << "only the reader's own line";
    EXPECT_EQ(sink.Calls(), (std::vector<std::string>{"AddEcgSamples(1,1,1)", "SetTemperature(37.0)",
                                                      "SetOximeterPulseRate(72)", "SetSpO2(97)",
                                                      "AddPlethAndSpO2(97,0)"}));
    CaptureStdout();
    Dispatch(ms::PressureRecord(120, 80, 0));
    GetCapturedStdout();
    EXPECT_FALSE(sink.CuffMeasurement());
}

// A measurement whose ending record was lost (a wrong checksum) is not
// followed past 3 minutes, longer than any cuff measurement lasts: the
// ECG's rates are taken again and the cuff flag goes down.
TEST_F(MonitorFrames, AMeasurementThatLostItsEndIsOverAfter3Minutes) {
    // The 3 minutes count from the first running record at 1000 ms, not from the oscillation at
    // 2000 ms. The ECG record at exactly 181000 ms is still held, and the one at 181001 ms ends
    // the measurement.
    CaptureStdout();
    clock.Set(1000);
    Dispatch(ms::PressureRecord(255, 255, ms::kCuffRunning));
    clock.Set(2000);
    Dispatch(ms::PressureRecord(255, 255, ms::kCuffRunning | ms::kOscillation));
    ASSERT_TRUE(sink.CuffMeasurement());
    sink.Clear();
    clock.Set(1000 + 180000);
    Dispatch(ms::EcgRecord(ms::kEcgHasRate, 70, 1, 1, 1));
    EXPECT_EQ(sink.Calls("SetEcgHeartRate"), std::vector<std::string>{}) << "3 minutes are not more";
    EXPECT_TRUE(sink.CuffMeasurement());
    clock.Set(1000 + 180001);
    Dispatch(ms::EcgRecord(ms::kEcgHasRate, 71, 1, 1, 1));
    GetCapturedStdout();
    EXPECT_EQ(sink.Calls("SetEcgHeartRate"), std::vector<std::string>{"SetEcgHeartRate(71)"});
    EXPECT_FALSE(sink.CuffMeasurement());
}

// {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives the element at index 2, which is 3. An empty array
// gives 0, and the caller's array keeps its order.
TEST(MedianOfInts, UpperMiddleOfASortedCopy) {
    struct Case {
        std::vector<int> values;
        int median;
    };
    const Case cases[] = {{{}, 0}, {{5}, 5}, {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 3}, {{800, 1600, 800}, 800}};
    for (const Case& c : cases) {
        std::vector<int> values = c.values;
        EXPECT_EQ(MedianOfInts(values.data(), static_cast<int>(values.size())), c.median);
        EXPECT_EQ(values, c.values) << "the input stays as it was";
    }
}

// A replayed r.bin: the link thread's loop in replay mode, run on this
// thread; the sink asks for the stop after `passes` passes.
class Replay : public MonitorFrames {
protected:
    // Writes r.bin into the test's folder, calling `Join` twice for the same bytes. It sets the
    // stop counter on pass `passes` and captures the console for the checks after.
    void Run(const std::vector<ms::Bytes>& frames, int passes) {
        std::ofstream("r.bin", std::ios::binary).write(reinterpret_cast<const char*>(Join(frames).data()),
                                                        static_cast<std::streamsize>(Join(frames).size()));
        ReplayFromFile = 1;
        sink.on_pass = [passes](int n) {
            if (n == passes) MonitorStopCounter = 1;
        };
        CaptureStdout();
        platform::SerialPort no_port;
        result = RunMonitorSession(&no_port, sink);
        console = GetCapturedStdout();
        ReplayFromFile = 0;
    }
    int result = 0;
    std::string console;
};

// Three frames and the end of the file make a cycle of four passes. A stop on pass 1 leaves 49
// passes, numbered 0 to 48, and 12 of them (3, 7, … 47) meet the end of the file, which gives
// NErrors=12. Each pass moves the clock on by 40 ms.
TEST_F(Replay, LoopsOverTheRecordingAt40MsPerFrame) {
    Run({ms::Frame({ms::TemperatureRecord(161, 0)}), ms::Frame({ms::TemperatureRecord(162, 0)}),
         ms::Frame({ms::TemperatureRecord(163, 0)})},
        1);
    // 49 passes: frames 1, 2, 3, the end of the file, 1, 2, 3, ...
    std::vector<std::string> expected;
    for (int pass = 0; pass < 49; ++pass)
        if (pass % 4 != 3) expected.push_back("SetTemperature(36." + std::to_string(pass % 4 + 1) + ")");
    EXPECT_EQ(sink.Calls(), expected);
    EXPECT_EQ(sink.Passes(), 49);
    EXPECT_EQ(MonitorStopCounter, 50) << "the thread clears it, not the loop";
    EXPECT_EQ(clock.NowMs(), 20 + 49 * 40);
    EXPECT_NE(console.find("NErrors=12\n"), std::string::npos);
}

TEST_F(Replay, WrongChecksumsAreSkippedAndCutFramesStillDeliver) {
    ms::Bytes bad_temp = ms::TemperatureRecord(170, 0);
    // Flipping every bit of the last byte gives that record a wrong checksum, and cutting the
    // pressure record to five bytes makes the second frame fail.
    bad_temp.back() ^= 0xFF;
    ms::Bytes cut_pressure = ms::PressureRecord(120, 80, 0);
    cut_pressure.resize(5);
    // The first frame gives only its oximetry, and the second gives its temperature and then fails
    // on the cut pressure. Of 50 passes, the 25 second-frame passes each give one SetTemperature,
    // and pass 50 ends on the failure, so the result is -1.
    Run({ms::Frame({bad_temp, ms::OximetryRecord(96, 70, 1)}),
         ms::Frame({ms::TemperatureRecord(171, 0), cut_pressure})},
        2);
    // Passes alternate between the two frames: the cut one fails, which
    // starts the file over.
    std::vector<std::string> calls = sink.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"SetOximeterPulseRate(70)", "SetSpO2(96)", "AddPlethAndSpO2(96,1)",
                                        "SetTemperature(37.1)"}));
    EXPECT_TRUE(sink.Calls("SetPressure").empty());
    EXPECT_EQ(sink.Calls("SetTemperature").size(), 25u) << "the good record of each cut frame";
    EXPECT_EQ(sink.Passes(), 50) << "a stop asked for on pass 2 lets 48 more run";
    EXPECT_EQ(result, -1) << "the last pass read the cut frame";
    EXPECT_NE(console.find("ERROR!!!\n"), std::string::npos);
}

// A recording damaged after its first frame starts over at the damage on
// every second pass: the staff see its error once, not every 80 ms.
TEST_F(Replay, DamagedRecordingShowsItsErrorOnce) {
    ms::Bytes damage = ms::Frame({ms::TemperatureRecord(162, 0)});
    // Zeroing the first byte costs the frame its sync. A stop on pass 1 leaves 49 passes, and the
    // 25 odd ones read the good frame.
    damage[0] = 0x00;  // no sync
    Run({ms::Frame({ms::TemperatureRecord(161, 0)}), damage}, 1);
    EXPECT_EQ(sink.Calls("SetTemperature").size(), 25u) << "the good frame of every pass";
    EXPECT_EQ(linktest::ShownTexts(), std::vector<std::string>{"bad data"});
    EXPECT_NE(console.find("ERROR!!!\n"), std::string::npos);

    // Another replay of it tells it again, once.
    CleanShowStr();
    MonitorStopCounter = 0;
    // The sink's pass numbers go on from the first run, so the stop is asked for on the first pass
    // after the 49 already counted.
    Run({ms::Frame({ms::TemperatureRecord(161, 0)}), damage}, sink.Passes() + 1);
    EXPECT_EQ(linktest::ShownTexts(), std::vector<std::string>{"bad data"});
}

// With no r.bin, each of the 49 passes fails: NErrors=49, the result is -1 and no record reaches
// the sink.
TEST_F(Replay, MissingRecordingFailsEveryPass) {
    platform::SerialPort no_port;
    ReplayFromFile = 1;
    sink.on_pass = [](int n) {
        if (n == 1) MonitorStopCounter = 1;
    };
    CaptureStdout();
    EXPECT_EQ(RunMonitorSession(&no_port, sink), -1);
    std::string console = GetCapturedStdout();
    ReplayFromFile = 0;
    EXPECT_NE(console.find("NErrors=49\n"), std::string::npos);
    EXPECT_TRUE(sink.Calls().empty());
}

}  // namespace
