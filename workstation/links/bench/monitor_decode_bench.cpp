// Decoding a long recorded stream: every frame read and every good record
// dispatched to a sink that does nothing, as the link does with replay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "tools/monitor_simulator.h"
#include "workstation/links/monitor_link.h"

namespace {

class NullSink : public MonitorSink {
public:
    int OnMonitorFrame() override { return 0; }
    int SetCuffPulseRate(int) override { return 0; }
    int SetEcgHeartRate(int) override { return 0; }
    int SetOximeterPulseRate(int) override { return 0; }
    int SetSpO2(int) override { return 0; }
    int AddPlethAndSpO2(const MonitorRecord& r) override { return r.body[6]; }
    int AddEcgSamples(const MonitorRecord& r) override { return r.CheckSum(); }
    int SetPressure(int, int, int) override { return 0; }
    int StorePressure(const int[3]) override { return 0; }
    int SetTemperature(double) override { return 0; }
    void SetCuffMeasurement(bool running) override { cuff_ = running; }
    bool CuffMeasurement() const override { return cuff_; }

private:
    bool cuff_ = false;
};

void DecodeRecording(benchmark::State& state) {
    // Ten minutes of frames with a cuff measurement in them.
    monitorsim::Bytes stream = monitorsim::Recording(600, 2);
    MonitorCuff.bangs_path = "/dev/null";
    NullSink sink;
    platform::SerialPort no_port;
    MonitorRecord records[64];
    // The link's console lines (temperature, cuff) go nowhere while timed.
    std::fflush(stdout);
    int saved_stdout = ::dup(STDOUT_FILENO);
    int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);
    for (auto _ : state) {
        std::FILE* f = ::fmemopen(stream.data(), stream.size(), "rb");
        StreamFrameSource source(f);
        int count = 0;
        while (ReadMonitorFrame(source, &no_port, records, &count) == 0)
            for (int i = 0; i < count; ++i)
                if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sink);
        std::fclose(f);
    }
    std::fflush(stdout);
    ::dup2(saved_stdout, STDOUT_FILENO);
    ::close(saved_stdout);
    ::close(null_fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    // 115200 baud with 8N1 carries 11520 bytes a second.
    state.counters["times_line_rate"] = benchmark::Counter(
        static_cast<double>(stream.size()) / 11520.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeRecording)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
