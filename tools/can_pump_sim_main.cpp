// can-pump-sim: the CAN pump simulator as a program.
//   can-pump-sim --bus PATH
// hosts the simulated CAN bus at PATH (a Unix-domain socket; point the
// workstation at it with KAVREL_CAN=sim:PATH) with three pumps on it, until
// stopped (Ctrl+C). Every command received is printed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/can_pump_simulator.h"
#include "tools/sim_command_lines.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void OnSignal(int) { stop_requested = 1; }

constexpr char kUsage[] = "usage: can-pump-sim --bus PATH\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    simcommandlines::CanPumpSimOptions options;
    std::string error;
    if (simcommandlines::AsksForHelp(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!simcommandlines::ParseCanPumpSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "can-pump-sim: %s\n", error.c_str());
        return Usage();
    }
    const std::string& bus = options.bus;
    cansim::CanPumpSimulator simulator(bus);
    if (!simulator.Ok()) {
        std::fprintf(stderr, "can-pump-sim: cannot host the bus at %s\n", bus.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", simulator.BusPath().c_str());
    std::fflush(stdout);
    simulator.Start();
    std::size_t shown = 0;
    while (!stop_requested) {
        ::usleep(100 * 1000);
        auto commands = simulator.Commands();
        for (; shown < commands.size(); ++shown) {
            const cansim::Command& c = commands[shown];
            switch (c.kind) {
                case cansim::Command::Init: std::fprintf(stderr, "can-pump-sim: init %d\n", c.value); break;
                case cansim::Command::Up: std::fprintf(stderr, "can-pump-sim: ^\n"); break;
                case cansim::Command::Speed:
                    std::fprintf(stderr, "can-pump-sim: pump %d step %d\n", c.pump, c.step);
                    break;
                case cansim::Command::Unknown:
                    std::fprintf(stderr, "can-pump-sim: unknown message, identifier %u\n", c.raw.id);
                    break;
            }
        }
    }
    simulator.Stop();
    return 0;
}
