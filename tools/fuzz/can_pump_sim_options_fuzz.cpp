// can-pump-sim's command line: accepted only as pairs "--bus" PATH with a
// bus left at the end, the last pair's path being the bus; every refusal
// says why.
#include <cstdlib>

#include "tools/fuzz/command_line_args.h"
#include "tools/sim_command_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = CommandLineArgs(data, size);
    simcommandlines::CanPumpSimOptions options;
    std::string error;
    const bool ok = simcommandlines::ParseCanPumpSimOptions(args, options, error);
    if (ok == !error.empty()) std::abort();
    if (!ok) return 0;
    if (args.empty() || args.size() % 2 != 0 || options.bus.empty() || options.bus != args.back()) std::abort();
    for (size_t i = 0; i < args.size(); i += 2)
        if (args[i] != "--bus") std::abort();
    return 0;
}
