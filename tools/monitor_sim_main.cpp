// monitor-sim: the bedside-monitor simulator as a program.
//   monitor-sim [--link PATH]              speaks on a new pseudo-terminal line
//                                          until stopped (Ctrl+C); PATH becomes
//                                          a symbolic link to the line's device
//   monitor-sim --record FILE [SECONDS]    writes a recorded stream (r.bin) of
//                                          SECONDS (default 20) with a cuff
//                                          measurement from the second second
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/monitor_simulator.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void OnSignal(int) { stop_requested = 1; }

int Usage() {
    std::fprintf(stderr, "usage: monitor-sim [--link PATH] | --record FILE [SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string link;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--record") && i + 1 < argc) {
            int seconds = i + 2 < argc ? std::atoi(argv[i + 2]) : 20;
            if (seconds <= 0) return Usage();
            if (!monitorsim::WriteRecording(argv[i + 1], seconds, 2)) {
                std::perror(argv[i + 1]);
                return 1;
            }
            return 0;
        }
        if (!std::strcmp(argv[i], "--link") && i + 1 < argc) {
            link = argv[++i];
            continue;
        }
        return Usage();
    }
    monitorsim::MonitorSimulator simulator;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "monitor-sim: no pseudo-terminal available\n");
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(simulator.PortPath().c_str(), link.c_str()) != 0) {
            std::perror(link.c_str());
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", simulator.PortPath().c_str());
    std::fflush(stdout);
    simulator.Start();
    while (!stop_requested) ::pause();
    simulator.Stop();
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
