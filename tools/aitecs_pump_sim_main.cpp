// aitecs-pump-sim: the AITECS pump simulator as a program.
//   aitecs-pump-sim [--link PATH] [--no-answer | --wrong-echo | --wrong-byte-after] [--miss-polls]
// speaks on a new pseudo-terminal line until stopped (Ctrl+C); PATH becomes a
// symbolic link to the line's device. The switches make the opening fail in
// that way, or leave polls unanswered. Every frame received is printed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/aitecs_pump_simulator.h"
#include "tools/sim_command_lines.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void OnSignal(int) { stop_requested = 1; }

constexpr char kUsage[] =
    "usage: aitecs-pump-sim [--link PATH] [--no-answer | --wrong-echo | --wrong-byte-after] [--miss-polls]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

const char* CommandName(uint8_t command) {
    switch (command) {
        case aitecssim::kHandshake: return "handshake";
        case aitecssim::kPoll: return "poll";
        case aitecssim::kStop: return "stop";
        default: return "command";
    }
}

}  // namespace

int main(int argc, char** argv) {
    simcommandlines::AitecsPumpSimOptions options;
    std::string error;
    if (simcommandlines::AsksForHelp(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!simcommandlines::ParseAitecsPumpSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "aitecs-pump-sim: %s\n", error.c_str());
        return Usage();
    }
    const std::string& link = options.link;
    aitecssim::AitecsPumpSimulator simulator;
    simulator.opening = options.opening;
    simulator.miss_polls = options.miss_polls;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "aitecs-pump-sim: no pseudo-terminal available\n");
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
    std::size_t shown = 0;
    while (!stop_requested) {
        ::usleep(100 * 1000);
        auto frames = simulator.Received();
        for (; shown < frames.size(); ++shown) {
            const auto& f = frames[shown];
            // Polls come twice a second; only the others are worth a line.
            if (f.command == aitecssim::kPoll) continue;
            std::fprintf(stderr, "aitecs-pump-sim: %s, address %d%s\n", CommandName(f.command), f.address,
                         f.crcOk ? "" : " (bad CRC)");
        }
    }
    simulator.Stop();
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
