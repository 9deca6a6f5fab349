/*
 * Turns monitor-sim's arguments into a MonitorSimOptions and, while the simulator runs, copies
 * those options into the simulator's fault switches. Parsing has two modes. A leading --record
 * takes the whole line as FILE plus optional seconds; any other line is read switch by switch, and
 * the timed faults' values go through ParseSeconds. ApplyMonitorSimFaults is meant to be called
 * repeatedly with the elapsed time. It copies the plain faults each time and compares the elapsed
 * time with each timed fault's threshold, where -1 means off.
 */
#include "tools/monitor_sim_options.h"

#include <cmath>
#include <cstdlib>

namespace monitorsim {
namespace {

// A number of seconds from 0 up, whole or with a fraction.
bool ParseSeconds(const std::string& text, double& seconds) {
    // strtod on an empty string returns 0 and leaves end at the start, where *end is '\0'. This
    // check keeps an empty value from passing as zero.
    if (text.empty()) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The checks refuse the following. Trailing text such as "5s" fails the *end test. "inf" and
    // "nan" fail isfinite. "-1" fails the sign test. A leading blank is skipped by strtod, so " 5"
    // is accepted, and so is "1e1".
    if (*end != '\0' || !std::isfinite(value) || value < 0) return false;
    seconds = value;
    return true;
}

}  // namespace

const char* MonitorSimUsage() {
    return "usage: monitor-sim [--link PATH] [FAULTS]   speaks on a new pseudo-terminal line until stopped\n"
           "       monitor-sim --record FILE [SECONDS]  writes a recorded stream (r.bin), 20 s by default\n"
           "faults:\n"
           "  --corrupt-checksums     oximetry and temperature records carry a wrong checksum\n"
           "  --cut-records           the last record of each frame is cut short\n"
           "  --unknown-types         each frame starts with a record of an unknown type\n"
           "  --silent-after SECONDS  the monitor falls silent after SECONDS (0: never speaks)\n"
           "  --vanish-after SECONDS  after SECONDS the monitor sends half a frame and closes the line\n"
           "  --no-values-after SECONDS  after SECONDS every record says it has no value (probes off)\n";
}

bool ParseMonitorSimOptions(const std::vector<std::string>& args, MonitorSimOptions& options,
                            std::string& error) {
    // Resetting first means values from an earlier call never survive into this parse.
    options = MonitorSimOptions{};
    if (!args.empty() && args[0] == "--record") {
        // A recording is written on its own: no line, no faults.
        double seconds = options.record_seconds;
        // "--record r.bin 30" gives 30 seconds. "2.5", "0" and anything over 86400 are refused,
        // and so is a fourth argument.
        if (args.size() < 2 || args.size() > 3 || args[1].empty() ||
            (args.size() == 3 && (!ParseSeconds(args[2], seconds) || seconds < 1 ||
                                  seconds != std::floor(seconds) || seconds > 24 * 3600))) {
            error = "--record FILE [SECONDS]: a file, and a whole number of seconds from 1";
            return false;
        }
        options.record_file = args[1];
        options.record_seconds = static_cast<int>(seconds);
        return true;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // A "--link" with nothing after it falls through to the unknown-or-incomplete error below.
        if (arg == "--link" && hasValue) {
            options.link = args[++i];
        } else if (arg == "--corrupt-checksums") {
            options.corrupt_checksums = true;
        } else if (arg == "--cut-records") {
            options.cut_records = true;
        } else if (arg == "--unknown-types") {
            options.unknown_types = true;
        } else if ((arg == "--silent-after" || arg == "--vanish-after" || arg == "--no-values-after") && hasValue) {
            // The reference binds the field that the switch names, so one branch parses all three.
            // A repeated switch overrides the earlier value.
            double& seconds = arg == "--silent-after"   ? options.silent_after_s
                              : arg == "--vanish-after" ? options.vanish_after_s
                                                        : options.no_values_after_s;
            if (!ParseSeconds(args[++i], seconds)) {
                error = arg + ": not a number of seconds: " + args[i];
                return false;
            }
        } else {
            error = "unknown or incomplete switch: " + arg;
            return false;
        }
    }
    return true;
}

void ApplyMonitorSimFaults(const MonitorSimOptions& options, double elapsed_s, MonitorSimulator& simulator) {
    simulator.corrupt_checksums = options.corrupt_checksums;
    simulator.cut_records = options.cut_records;
    simulator.unknown_types = options.unknown_types;
    // With silent_after_s 5, silent is false at 4.98 s and true from 5.0 s on. With 0 it is true
    // from the first call, made before the thread starts.
    simulator.silent = options.silent_after_s >= 0 && elapsed_s >= options.silent_after_s;
    simulator.no_values = options.no_values_after_s >= 0 && elapsed_s >= options.no_values_after_s;
    // VanishMidFrame only sets a flag, so later calls just set it again.
    if (options.vanish_after_s >= 0 && elapsed_s >= options.vanish_after_s) simulator.VanishMidFrame();
}

}  // namespace monitorsim
