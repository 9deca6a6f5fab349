// Reads arbitrary bytes as pars/PumpRuns.txt, as a start does: a text is
// read or refused whole, what is read is written back as the same runs, and
// the lines a restart shows of them can be made.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workstation/pumps/pump_runs.h"

namespace {

bool Same(const PumpRun& a, const PumpRun& b) {
    return a.kind == b.kind && a.linkKind == b.linkKind && std::memcmp(&a.rate, &b.rate, sizeof a.rate) == 0 &&
           a.amountUnit == b.amountUnit && a.timeUnit == b.timeUnit && a.since == b.since && a.stopAt == b.stopAt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PumpRuns runs{};
    if (!ReadPumpRunsText(text, runs)) {
        // A refused text leaves the runs as they were.
        for (const PumpRun& run : runs)
            if (!Same(run, PumpRun{})) std::abort();
        return 0;
    }
    PumpRuns again{};
    if (!ReadPumpRunsText(PumpRunsText(runs), again)) std::abort();
    for (int i = 0; i < kPumpPanelCount; ++i)
        if (!Same(runs[i], again[i])) std::abort();
    for (const PumpRun& run : runs) {
        (void)SentLine(run);
        (void)RunDescription(run, runs[0].since);
        (void)SentLine(run, runs[0].since);
    }
    (void)RestartReport(runs, runs[0].since);
    return 0;
}
