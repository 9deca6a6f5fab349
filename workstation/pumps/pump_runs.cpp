#include "workstation/pumps/pump_runs.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "workstation/links/infusomat.h"
#include "workstation/pumps/infus_draw_data.h"

namespace {

constexpr const char* kFileHead = "PumpRuns 1";
// The end of the year 9999: no command went out later, and times up to it
// leave room to reckon with in milliseconds.
constexpr long long kLatestTime = 253402300799;
constexpr const char* kKindWords[] = {"nothing", "started", "reversed", "stopped"};

// A date and time as the program writes them elsewhere (the start
// script's mark of a failed run, which the restart box shows): day first.
constexpr const char* kDateTimeFormat = "%d.%m.%Y %H:%M:%S";
constexpr const char* kClockFormat = "%H:%M:%S";

std::string RateOf(const PumpRun& run) { return RateText(run.rate, run.amountUnit, run.timeUnit); }

std::string LocalTimeText(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    return std::strftime(text, sizeof text, format, &local) ? text : "";
}

bool SameLocalDay(std::time_t a, std::time_t b) {
    std::tm x{}, y{};
    localtime_r(&a, &x);
    localtime_r(&b, &y);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

}  // namespace

std::string ClockText(std::time_t when) { return LocalTimeText(when, kClockFormat); }

std::string MomentText(std::time_t when, std::time_t now) {
    return SameLocalDay(when, now) ? ClockText(when) : LocalTimeText(when, kDateTimeFormat);
}

const char* PumpKindName(int kind) {
    switch (kind) {
        case kPumpKindCan: return "USB-CAN";
        case kPumpKindSerial: return "AITECS";
        case kPumpKindManual: return "вручную";
        default: return "???";
    }
}

std::string SentLine(const PumpRun& run) { return SentLine(run, run.since); }

std::string SentLine(const PumpRun& run, std::time_t now) {
    switch (run.kind) {
        case PumpRun::kStarted: {
            // Only a CAN link carries the start; the others were told to the
            // staff, who start the pump on the pump.
            std::string line = run.linkKind == kPumpKindCan ? "Отправлено: пуск " : "Отправлено: пуск на насосе ";
            line += RateOf(run) + " в " + MomentText(run.since, now);
            if (run.stopAt) line += ", стоп в " + MomentText(run.stopAt, now);
            return line;
        }
        case PumpRun::kReversed: return "Отправлено: обратный ход в " + MomentText(run.since, now);
        case PumpRun::kStopped: return "Отправлено: стоп в " + MomentText(run.since, now);
        case PumpRun::kNothing: break;
    }
    return "Отправлено: ничего";
}

std::string RunDescription(const PumpRun& run, std::time_t now) {
    std::string text;
    if (run.kind == PumpRun::kStarted) text = "пуск " + RateOf(run);
    else if (run.kind == PumpRun::kReversed) text = "обратный ход";
    else return SentLine(run, now);
    text += std::string(" с ") + MomentText(run.since, now) + " (" + PumpKindName(run.linkKind) + ")";
    if (run.stopAt) text += ", стоп по времени в " + MomentText(run.stopAt, now);
    else text += ", без стопа по времени";
    return text;
}

std::string PumpRunsText(const PumpRuns& runs) {
    std::string text = std::string(kFileHead) + "\n";
    for (int i = 0; i < kPumpPanelCount; ++i) {
        const PumpRun& r = runs[i];
        char line[256];
        std::snprintf(line, sizeof line, "%d %s %d %.17g %d %d %lld %lld\n", i + 1, kKindWords[r.kind], r.linkKind,
                      r.rate, r.amountUnit, r.timeUnit, static_cast<long long>(r.since),
                      static_cast<long long>(r.stopAt));
        text += line;
    }
    return text;
}

bool ReadPumpRunsText(const std::string& text, PumpRuns& runs) {
    std::istringstream in(text);
    std::string head;
    if (!std::getline(in, head) || head != kFileHead) return false;
    PumpRuns read{};
    for (int i = 0; i < kPumpPanelCount; ++i) {
        std::string line;
        if (!std::getline(in, line)) return false;
        int number = 0, linkKind = 0, amountUnit = 0, timeUnit = 0;
        char word[16] = "";
        double rate = 0;
        long long since = 0, stopAt = 0;
        if (std::sscanf(line.c_str(), "%d %15s %d %lg %d %d %lld %lld", &number, word, &linkKind, &rate, &amountUnit,
                        &timeUnit, &since, &stopAt) != 8 ||
            number != i + 1 || !std::isfinite(rate))
            return false;
        int kind = -1;
        for (int k = 0; k < 4; ++k)
            if (std::string(word) == kKindWords[k]) kind = k;
        if (kind < 0) return false;
        // Only what a run of the program writes: a command went out on a
        // pump kind it knows, and a timed stop lies no further from its
        // start than the longest run (a reverse keeps an earlier, nearer one).
        if (kind != PumpRun::kNothing && (linkKind < kPumpKindManual || linkKind > kPumpKindSerial)) return false;
        if (since < 0 || since > kLatestTime || stopAt < 0 || (stopAt != 0 && stopAt - since > kMaxPumpRunSeconds))
            return false;
        // Every start is timed: one without its stop would run on unnamed by
        // the closing question.
        if (kind == PumpRun::kStarted && stopAt <= since) return false;
        read[i] = {static_cast<PumpRun::Kind>(kind), linkKind, rate, amountUnit, timeUnit,
                   static_cast<std::time_t>(since), static_cast<std::time_t>(stopAt)};
    }
    runs = read;
    return true;
}

std::string PumpRunsPath(const std::string& dataRoot) { return dataRoot + "pars/PumpRuns.txt"; }

bool SavePumpRuns(const std::string& dataRoot, const PumpRuns& runs) {
    return platform::ReplaceFile(PumpRunsPath(dataRoot), PumpRunsText(runs));
}

bool LoadPumpRuns(const std::string& dataRoot, PumpRuns& runs) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(PumpRunsPath(dataRoot), lines)) return false;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return ReadPumpRunsText(text, runs);
}

std::string RestartReport(const PumpRuns& runs, std::time_t now) {
    std::string report;
    for (int i = 0; i < kPumpPanelCount; ++i) {
        const PumpRun& run = runs[i];
        if (!run.Running()) continue;
        char head[96];
        std::snprintf(head, sizeof head, "Инфузомат №%d оставлен программой работающим: ", i + 1);
        report += head + RunDescription(run, now);
        if (run.stopAt && run.stopAt <= now && run.linkKind == kPumpKindManual)
            report += "; время стопа прошло, остановите его";
        else if (run.stopAt && run.stopAt <= now)
            report += "; время стопа прошло, стоп будет отправлен при установке связи (^G)";
        else if (run.stopAt)
            report += "; стоп по времени назначен снова";
        else
            report += "; программа его не остановит";
        report += ".\n";
    }
    return report;
}
