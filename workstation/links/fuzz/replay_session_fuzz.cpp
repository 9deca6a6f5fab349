// Arbitrary bytes as r.bin (the frame reader's seeds serve), replayed by the
// link's own session loop (RunMonitorSession with the replay switch on):
// 49 passes over the file, restarts at its damage included, on a clock
// that never waits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/testing/temp_folder.h"
#include "workstation/globals.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/testing/null_monitor_sink.h"

namespace {

// Each pass moves time on by 40 ms and sleeps not at all.
class NoWaitClock : public platform::Clock {
public:
    int64_t NowMs() override { return now_ms_; }
    std::time_t WallNow() override { return 1700000000 + now_ms_ / 1000; }
    void SleepMs(int64_t ms) override { now_ms_ += ms; }

private:
    int64_t now_ms_ = 0;
};

// Asks for the stop on the first pass; the stop count then reaches 50 after
// 48 more passes, and the loop ends.
class StoppingSink : public NullMonitorSink {
public:
    int OnMonitorFrame() override {
        if (++passes == 1) MonitorStopCounter = 1;
        return 0;
    }
    int passes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::test::TempFolder folder("replay-fuzz");
    static NoWaitClock clock;
    static bool once = [] {
        folder.Enter();  // r.bin is read from the current folder
        // The link's console lines would drown the fuzzer's own output.
        std::freopen("/dev/null", "w", stdout);
        MonitorCuff.bangs_path.clear();  // no Bangs.txt
        MonitorLinkClock().Set(&clock);
        // A failed replay looks for the monitor on every COM port: none of
        // them may be a device of this machine.
        for (int n = 1; n <= 99; ++n)
            setenv(("KAVREL_COM" + std::to_string(n)).c_str(), folder.Join("no-port").c_str(), 1);
        return true;
    }();
    (void)once;
    if (!platform::test::WriteBytes("r.bin", std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    ReplayFromFile = 1;
    MonitorStopCounter = 0;
    StoppingSink sink;
    platform::SerialPort no_port;
    RunMonitorSession(&no_port, sink);
    CloseMonitorReplay();
    if (sink.passes != 49 || MonitorStopCounter.load() != 50) std::abort();
    MonitorStopCounter = 0;
    return 0;
}
