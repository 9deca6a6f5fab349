// Arbitrary bytes as monitor-sim's command line: the arguments are the pieces
// between NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/monitor_sim_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    monitorsim::MonitorSimOptions options;
    std::string error;
    const bool ok = monitorsim::ParseMonitorSimOptions(args, options, error);
    // Every refusal says why; an accepted line holds only sound values.
    if (ok != error.empty()) std::abort();
    if (ok && options.record_file.empty() &&
        (!(options.silent_after_s >= -1) || !(options.vanish_after_s >= -1)))
        std::abort();
    if (ok && !options.record_file.empty() && options.record_seconds < 1) std::abort();
    return 0;
}
