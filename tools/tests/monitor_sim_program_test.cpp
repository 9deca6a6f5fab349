/*
 * Tests monitor-sim in four ways: its option parser, the timing of its faults, the patient's frame
 * when it has no values, and the built program started as a child process. The fixture spawns the
 * program with its standard output on a pipe and takes the first line it prints as the path of the
 * line to open. Listen then keeps writing a request byte and collects whatever comes back. Records
 * cuts the collected stream into frames at the four sync bytes, then into records by the body
 * length of each type, and ChecksumRight tests the last byte of a record. TearDown closes the
 * line, ends the child with SIGTERM and waits for it.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/monitor_sim_options.h"

// posix_spawn is given `environ` so the child inherits the test's environment.
extern char** environ;

namespace {

using monitorsim::Bytes;
using monitorsim::MonitorSimOptions;

// For every case, success and an empty error must agree, so each refusal has to come with a
// message. The cases show that --record takes an optional whole number of seconds of at least 1,
// that it cannot be combined with --cut-records in either order, and that the times take "0" and
// "2.5" but refuse "-1" and "inf".
TEST(MonitorSimOptions, SwitchesAndTheirRefusals) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--link", "/tmp/com1", "--corrupt-checksums", "--cut-records", "--unknown-types"}, true},
        {{"--silent-after", "2.5", "--vanish-after", "0"}, true},
        {{"--no-values-after", "3"}, true},
        {{"--no-values-after", "later"}, false},
        {{"--record", "r.bin"}, true},
        {{"--record", "r.bin", "30"}, true},
        {{"--record", "r.bin", "0"}, false},
        {{"--record", "r.bin", "1.5"}, false},
        {{"--record", "r.bin", "30", "--cut-records"}, false},
        {{"--cut-records", "--record", "r.bin"}, false},
        {{"--record"}, false},
        {{"--link"}, false},
        {{"--silent-after"}, false},
        {{"--silent-after", "-1"}, false},
        {{"--vanish-after", "soon"}, false},
        {{"--vanish-after", "inf"}, false},
        {{"--corrupt"}, false},
        {{"extra"}, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        // The joined arguments name the failing case in the test output.
        for (const std::string& a : c.args) joined += a + " ";
        MonitorSimOptions options;
        std::string error;
        EXPECT_EQ(monitorsim::ParseMonitorSimOptions(c.args, options, error), c.ok) << joined;
        EXPECT_EQ(error.empty(), c.ok) << joined << error;
    }

    MonitorSimOptions options;
    std::string error;
    ASSERT_TRUE(monitorsim::ParseMonitorSimOptions(
        {"--link", "/tmp/com1", "--cut-records", "--silent-after", "2.5", "--vanish-after", "7"}, options, error));
    // The switches not given must stay false.
    EXPECT_EQ(options.link, "/tmp/com1");
    EXPECT_TRUE(options.cut_records);
    EXPECT_FALSE(options.corrupt_checksums);
    EXPECT_FALSE(options.unknown_types);
    EXPECT_DOUBLE_EQ(options.silent_after_s, 2.5);
    EXPECT_DOUBLE_EQ(options.vanish_after_s, 7);
    ASSERT_TRUE(monitorsim::ParseMonitorSimOptions({"--record", "r.bin", "30"}, options, error));
    EXPECT_EQ(options.record_file, "r.bin");
    EXPECT_EQ(options.record_seconds, 30);
}

TEST(MonitorSimOptions, TimedFaultsBeginWhenTheirTimeHasCome) {
    monitorsim::MonitorSimulator simulator;
    MonitorSimOptions options;
    options.unknown_types = true;
    options.silent_after_s = 2;
    options.no_values_after_s = 1;
    // Faults without a time apply at 0 s, and a timed fault starts exactly at its second. With
    // no_values at 1 and silent at 2, the call at 1.99 has no values but is not yet silent, and
    // the call at 2 is silent.
    monitorsim::ApplyMonitorSimFaults(options, 0, simulator);
    EXPECT_TRUE(simulator.unknown_types);
    EXPECT_FALSE(simulator.corrupt_checksums);
    EXPECT_FALSE(simulator.silent);
    EXPECT_FALSE(simulator.no_values);
    monitorsim::ApplyMonitorSimFaults(options, 1.99, simulator);
    EXPECT_FALSE(simulator.silent);
    EXPECT_TRUE(simulator.no_values);
    monitorsim::ApplyMonitorSimFaults(options, 2, simulator);
    EXPECT_TRUE(simulator.silent);
}

// With its probes off the monitor's every record says "no value": SpO2 0,
// pulse 255, the ECG's rate 255 and temperature 255, and a flat wave.
TEST(MonitorPatient, NoValuesMakeEveryRecordSayItHasNone) {
    monitorsim::MonitorPatient patient;
    patient.SetNoValues(true);
    const monitorsim::Bytes frame = patient.NextFrame();  // the first of a second: every record
    // Three bytes of the produced frame are copied into the expected ECG record, so those three
    // bytes are not fixed by the test; all the other bytes must match.
    const monitorsim::Bytes expected = monitorsim::Frame(
        {monitorsim::EcgRecord(monitorsim::kEcgHasRate, 255, static_cast<int8_t>(frame[11]), static_cast<int8_t>(frame[12]),
                               static_cast<int8_t>(frame[14])),
         monitorsim::OximetryRecord(0, 255, 0), monitorsim::TemperatureRecord(255, 0), monitorsim::StatusRecord()});
    EXPECT_EQ(frame, expected);
}

// The program itself, started as a tester starts it, on a real line.
class MonitorSimProgram : public ::testing::Test {
protected:
    // The order is: close the line, stop the child, then wait for it so no zombie is left, and
    // only then close the pipe's read end.
    void TearDown() override {
        if (port_ >= 0) ::close(port_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // Starts monitor-sim with `args` and opens the line it prints.
    void Start(std::vector<std::string> args) {
        // KAVREL_BINARY_DIR is a build macro naming where the program was built; the path also
        // becomes argv[0].
        const std::string program = std::string(KAVREL_BINARY_DIR) + "/bin/monitor-sim";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // data() gives the non-const char* that posix_spawn wants; `args` lives until the end of
        // Start, which covers the spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes to the pipe's write end, and the child closes the read
        // end. Because the parent closes its own write end, reading returns end of file once the
        // child exits.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        // Taken before the spawn, so SinceSpawn is never less than the child's own clock.
        spawned_ = std::chrono::steady_clock::now();
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        out_ = pipe_fds[0];

        std::string path;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') path += c;
        ASSERT_FALSE(path.empty());
        // O_NONBLOCK keeps Listen's reads from blocking, and O_NOCTTY keeps the opened line from
        // becoming the test's controlling terminal.
        port_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(port_, 0) << path;
        started_ = std::chrono::steady_clock::now();
    }

    // Keeps asking for data for `ms` and returns every byte that came.
    Bytes Listen(int ms) {
        Bytes got;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            // Each pass writes one request and then waits up to 20 ms for a reply. A failed write
            // means the line is gone and ends the listening.
            const unsigned char request = 0x0E;
            if (::write(port_, &request, 1) != 1) break;
            pollfd p{port_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                unsigned char buffer[512];
                ssize_t n = ::read(port_, buffer, sizeof buffer);
                if (n > 0) got.insert(got.end(), buffer, buffer + n);
                // Poll reported a hang-up and nothing was read, so the other side has closed.
                if (n <= 0 && (p.revents & POLLHUP)) break;
            } else if (p.revents & POLLHUP) {
                break;
            }
        }
        return got;
    }

    // Seconds since the line was opened: the simulator's own clock started
    // a moment before, or at worst a moment after.
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    // Seconds since the simulator was started: never less than its own clock.
    double SinceSpawn() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - spawned_).count();
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = -1;
    std::chrono::steady_clock::time_point spawned_;
    std::chrono::steady_clock::time_point started_;
};

// The records of every complete frame in `stream`, split by their types'
// body lengths as the workstation's reader knows them.
std::vector<Bytes> Records(const Bytes& stream) {
    std::vector<Bytes> records;
    const Bytes sync = {0xCA, 0xDA, 0xE7, 0xC7};
    // A frame needs at least seven bytes here: the sync bytes, then the byte at offset 5 used as
    // the payload length, with records starting at offset 7.
    for (size_t at = 0; at + 7 <= stream.size(); ++at) {
        if (!std::equal(sync.begin(), sync.end(), stream.begin() + static_cast<std::ptrdiff_t>(at))) continue;
        const size_t length = stream[at + 5];
        const size_t begin = at + 7;
        // An incomplete last frame ends the scan.
        if (begin + length > stream.size()) break;
        for (size_t r = begin; r < begin + length;) {
            int body = 0;
            switch (stream[r]) {
                case 0x30: body = monitorsim::kEcgBody; break;
                case 0x50: body = monitorsim::kOximetryBody; break;
                case 0x70: body = monitorsim::kTemperatureBody; break;
                case 0xA0: body = monitorsim::kPressureBody; break;
                case 0x60: body = monitorsim::kStatusBody; break;
                default: body = 3; break;  // the simulator's unknown record
            }
            // A record that runs past its frame is cut at the frame's end, so a cut record comes
            // out shorter than one plus its body length.
            const size_t end = std::min(r + 1 + body, begin + length);
            records.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(r),
                                 stream.begin() + static_cast<std::ptrdiff_t>(end));
            r = end;
        }
        // Together with the loop's ++at, this resumes at the byte just after the frame; a zero
        // length moves `at` by seven.
        at = begin + length - 1;
    }
    return records;
}

bool ChecksumRight(const Bytes& record) {
    unsigned sum = 0;
    // Adds every byte except the last, and the low eight bits must equal the last byte. An empty
    // record is false, and a one-byte record passes only if that byte is 0.
    for (size_t i = 0; i + 1 < record.size(); ++i) sum += record[i];
    return !record.empty() && (sum & 0xFF) == record.back();
}

TEST_F(MonitorSimProgram, CorruptChecksumsThenSilence) {
    Start({"--corrupt-checksums", "--silent-after", "1"});
    Bytes first = Listen(500);
    std::vector<Bytes> records = Records(first);
    int oximetry = 0, ecg = 0;
    for (const Bytes& r : records) {
        if (r[0] == 0x50) {
            ++oximetry;
            EXPECT_FALSE(ChecksumRight(r));
        }
        if (r[0] == 0x30) {
            ++ecg;
            EXPECT_TRUE(ChecksumRight(r));
        }
    }
    // More than five of each must arrive in half a second.
    EXPECT_GT(oximetry, 5);
    EXPECT_GT(ecg, 5);

    // Silent from its first second on: a stretch of 400 ms without a byte
    // comes, and never before that second (a busy machine can hold up the
    // simulator's start, so its second is not the test's).
    bool silent = false;
    while (!silent && SinceSpawn() < 6) {
        // Sampled before the 400 ms listen, so a quiet stretch counts as the silence only if it
        // began after the first second; the whole loop gives up six seconds after the spawn.
        const bool past_its_second = SinceSpawn() >= 1.0;
        const bool quiet = Listen(400).empty();
        EXPECT_FALSE(quiet && !past_its_second) << "silent before its time, at " << SinceSpawn() << " s";
        silent = quiet && past_its_second;
    }
    EXPECT_TRUE(silent);
}

TEST_F(MonitorSimProgram, UnknownTypesAndCutRecords) {
    Start({"--unknown-types", "--cut-records"});
    const Bytes stream = Listen(400);
    std::vector<Bytes> records = Records(stream);
    ASSERT_FALSE(records.empty());
    int unknown = 0, frames = 0;
    const Bytes sync = {0xCA, 0xDA, 0xE7, 0xC7};
    // Needs eight bytes so that the first record's type byte at offset 7 exists; every frame must
    // open with a record of type 0x40, the type counted as unknown.
    for (size_t at = 0; at + 8 <= stream.size(); ++at) {
        if (!std::equal(sync.begin(), sync.end(), stream.begin() + static_cast<std::ptrdiff_t>(at))) continue;
        ++frames;
        if (stream[at + 7] == 0x40) ++unknown;
    }
    EXPECT_GT(frames, 5);
    EXPECT_EQ(unknown, frames);
    // The oximetry record ends each frame, cut to half its length.
    int cut = 0;
    for (const Bytes& r : records)
        if (r[0] == 0x50 && static_cast<int>(r.size()) < 1 + monitorsim::kOximetryBody) ++cut;
    EXPECT_GT(cut, 5);
}

TEST_F(MonitorSimProgram, VanishesAfterItsTime) {
    Start({"--vanish-after", "0.3"});
    // Listen ends early once writes fail or the line hangs up.
    Bytes stream = Listen(1500);
    EXPECT_GT(Records(stream).size(), 10u);
    // The line closed: listening ended long before its 1.5 s, and not before
    // the simulator's 0.3 s.
    EXPECT_LT(Elapsed(), 1.2);
    EXPECT_GT(SinceSpawn(), 0.3);
}

}  // namespace
