// The command line of the monitor-sim program: where the line goes, or a
// recording to write, and the faults the simulated monitor shows, so that a
// tester can run the workstation against a faulty monitor by hand.
#pragma once
#include <string>
#include <vector>

#include "tools/monitor_simulator.h"

namespace monitorsim {

struct MonitorSimOptions {
    std::string link;            // --link PATH: a symbolic link to the line's device
    std::string record_file;     // --record FILE [SECONDS]: write r.bin and end
    int record_seconds = 20;
    bool corrupt_checksums = false;  // --corrupt-checksums
    bool cut_records = false;        // --cut-records
    bool unknown_types = false;      // --unknown-types
    double silent_after_s = -1;      // --silent-after SECONDS (0: never speaks)
    double vanish_after_s = -1;      // --vanish-after SECONDS
    double no_values_after_s = -1;   // --no-values-after SECONDS
};

// Reads the arguments after the program's name. False, with a message in
// `error`, for anything it does not know.
bool ParseMonitorSimOptions(const std::vector<std::string>& args, MonitorSimOptions& options,
                            std::string& error);

// The usage text, one switch a line.
const char* MonitorSimUsage();

// Puts the faults that `options` asks for at `elapsed_s` seconds after the
// start into the simulator. Called again and again while it runs; the timed
// faults begin once their time has come.
void ApplyMonitorSimFaults(const MonitorSimOptions& options, double elapsed_s, MonitorSimulator& simulator);

}  // namespace monitorsim
