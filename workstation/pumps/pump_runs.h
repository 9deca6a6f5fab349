// What the program itself last told each pump: a start at a rate, a
// reverse, a stop, or nothing, with the link it went on, since when, and the
// timed stop a start armed. The pumps report no state by pump number, so this
// is the one thing the workstation knows of each pump for certain; the
// panels show it as sent, never as the pump's state.
//
// The three records are kept in a small text file of the data root
// (pars/PumpRuns.txt), replaced whole at every change, so that a restart
// after a crash or a close knows which pumps the program left running and
// which timed stops it still owes them.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "workstation/panels/panel_counts.h"

struct PumpRun {
    enum Kind : int { kNothing = 0, kStarted = 1, kReversed = 2, kStopped = 3 };
    Kind kind = kNothing;
    int linkKind = -1;        // the pump kind the command went out on
    double rate = 0;          // a start's rate, per hour in ml or mg
    int amountUnit = 0;       // the units the rate was entered in
    int timeUnit = 0;
    std::time_t since = 0;    // when the command went out (wall clock)
    std::time_t stopAt = 0;   // a start's timed stop; 0: none

    // A start or a reverse that no stop has ended yet: the pump runs.
    bool Running() const { return kind == kStarted || kind == kReversed; }
    bool operator==(const PumpRun&) const = default;
};
using PumpRuns = std::array<PumpRun, kPumpPanelCount>;

// "13:05:12" in local time.
std::string ClockText(std::time_t when);
// A time as told at `now`: "13:05:12" when it falls on the local day of
// `now`, else with its date, day first: "17.03.2027 09:11:07".
std::string MomentText(std::time_t when, std::time_t now);
// The panel's and the control window's line of what was sent, told at
// `now`, e.g. "Отправлено: пуск 10мл/ч в 13:05:12, стоп в 13:35:12"; a time
// on another day than `now` has its date. Without `now`: told as it was
// sent (at run.since).
std::string SentLine(const PumpRun& run, std::time_t now);
std::string SentLine(const PumpRun& run);
// The pump's run as one sentence for a question or a report told at `now`,
// without the pump's number: "пуск 10мл/ч с 13:05:12 (USB-CAN), стоп по
// времени в 13:35:12"; times on another day than `now` have their dates.
std::string RunDescription(const PumpRun& run, std::time_t now);
// "USB-CAN", "AITECS", "вручную".
const char* PumpKindName(int kind);

// The file's text and its reading back; false (runs untouched) for a text
// that is not such a file.
std::string PumpRunsText(const PumpRuns& runs);
bool ReadPumpRunsText(const std::string& text, PumpRuns& runs);

// pars/PumpRuns.txt of a data root.
std::string PumpRunsPath(const std::string& dataRoot);
// Replaces the file whole: false when it cannot be written.
bool SavePumpRuns(const std::string& dataRoot, const PumpRuns& runs);
// Reads it: false, runs untouched, when there is none or it cannot be read.
bool LoadPumpRuns(const std::string& dataRoot, PumpRuns& runs);

// What a start tells the staff of the runs found in the file: one line per
// pump the program left running, with its timed stop and whether it is past
// at `now`; empty when no pump runs.
std::string RestartReport(const PumpRuns& runs, std::time_t now);
