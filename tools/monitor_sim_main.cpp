// monitor-sim: the bedside-monitor simulator as a program (monitor-sim --help
// lists its switches).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/monitor_sim_options.h"
#include "tools/monitor_simulator.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void OnSignal(int) { stop_requested = 1; }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is printed only when it is the sole argument. A "--help" among other arguments goes to
    // the parser, which refuses it as an unknown switch.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(monitorsim::MonitorSimUsage(), stdout);
        return 0;
    }
    monitorsim::MonitorSimOptions options;
    std::string error;
    if (!monitorsim::ParseMonitorSimOptions(args, options, error)) {
        std::fprintf(stderr, "monitor-sim: %s\n%s", error.c_str(), monitorsim::MonitorSimUsage());
        return 2;
    }
    if (!options.record_file.empty()) {
        // Record mode writes the file and ends without opening a pseudo-terminal, and the cuff
        // measurement in it starts at second 2.
        if (!monitorsim::WriteRecording(options.record_file, options.record_seconds, 2)) {
            std::perror(options.record_file.c_str());
            return 1;
        }
        return 0;
    }

    monitorsim::MonitorSimulator simulator;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "monitor-sim: no pseudo-terminal available\n");
        return 1;
    }
    const std::string& link = options.link;
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(simulator.PortPath().c_str(), link.c_str()) != 0) {
            std::perror(link.c_str());
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The device path goes to stdout and is flushed, so a script reading the pipe learns it at
    // once.
    std::printf("%s\n", simulator.PortPath().c_str());
    std::fflush(stdout);

    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    // Faults that are due at time 0, such as --silent-after 0, are set before the thread starts,
    // so the first frame already obeys them.
    monitorsim::ApplyMonitorSimFaults(options, 0, simulator);
    simulator.Start();
    while (!stop_requested) {
        // Re-evaluated about every 20 ms. Once the vanish time has passed, the vanish flag is set
        // on every pass.
        monitorsim::ApplyMonitorSimFaults(options, elapsed(), simulator);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    simulator.Stop();
    // Removes the link again on a signalled stop, so no link to a vanished device is left behind.
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
