// The record of what the program told each pump: its sent line, the file it
// is kept in across restarts, and what a start tells of the runs found there.
#include "workstation/pumps/pump_runs.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/files.h"
#include "platform/testing/temp_folder.h"
#include "workstation/links/infusomat.h"
#include "workstation/pumps/infus_draw_data.h"

namespace {

// 2026-12-17 local noon as a start: the texts give local clock times.
std::time_t At(int h, int m, int s) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 17;
    local.tm_hour = h;
    local.tm_min = m;
    local.tm_sec = s;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

PumpRun Started(int kind, double rate, std::time_t since, std::time_t stopAt) {
    return {PumpRun::kStarted, kind, rate, kUnitMl, kUnitHour, since, stopAt};
}

TEST(PumpRuns, TheSentLineSaysWhatWentOutNotWhatThePumpReported) {
    struct Case {
        PumpRun run;
        const char* line;
    } cases[] = {
        {{}, "Отправлено: ничего"},
        {Started(kPumpKindCan, 10, At(13, 5, 12), At(13, 35, 12)), "Отправлено: пуск 10мл/ч в 13:05:12, стоп в 13:35:12"},
        {Started(kPumpKindSerial, 5, At(9, 0, 0), At(9, 0, 30)), "Отправлено: пуск на насосе 5мл/ч в 09:00:00, стоп в 09:00:30"},
        {{PumpRun::kReversed, kPumpKindCan, 0, 0, 0, At(14, 1, 2), 0}, "Отправлено: обратный ход в 14:01:02"},
        {{PumpRun::kStopped, kPumpKindCan, 0, 0, 0, At(14, 2, 3), 0}, "Отправлено: стоп в 14:02:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(SentLine(c.run), c.line);
    EXPECT_FALSE(PumpRun{}.Running());
    EXPECT_TRUE(cases[1].run.Running());
    EXPECT_TRUE(cases[3].run.Running());
    EXPECT_FALSE(cases[4].run.Running());
}

TEST(PumpRuns, TheFileKeepsEveryRecordAndRefusesWhatIsNotSuchAFile) {
    platform::test::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string root = folder.Path() + "/";
    ASSERT_TRUE(platform::MakeFolders(root + "pars"));
    PumpRuns runs{};
    runs[0] = Started(kPumpKindCan, 10.4, At(13, 5, 12), At(13, 35, 12));
    runs[1] = {PumpRun::kReversed, kPumpKindCan, 0, 0, 0, At(13, 6, 0), 0};
    runs[2] = {PumpRun::kStopped, kPumpKindSerial, 0, 0, 0, At(13, 7, 0), 0};
    runs[0].amountUnit = kUnitMg;
    runs[0].timeUnit = kUnitMin;
    ASSERT_TRUE(SavePumpRuns(root, runs));
    PumpRuns read{};
    ASSERT_TRUE(LoadPumpRuns(root, read));
    for (int i = 0; i < kPumpPanelCount; ++i) {
        EXPECT_EQ(read[i].kind, runs[i].kind) << i;
        EXPECT_EQ(read[i].linkKind, runs[i].linkKind) << i;
        EXPECT_EQ(read[i].rate, runs[i].rate) << i;
        EXPECT_EQ(read[i].amountUnit, runs[i].amountUnit) << i;
        EXPECT_EQ(read[i].timeUnit, runs[i].timeUnit) << i;
        EXPECT_EQ(read[i].since, runs[i].since) << i;
        EXPECT_EQ(read[i].stopAt, runs[i].stopAt) << i;
    }
    const std::string good = PumpRunsText(runs);
    for (const std::string& bad : {std::string(), std::string("PumpRuns 2\n") + good.substr(good.find('\n') + 1),
                                   good.substr(0, good.rfind("3 ")), good.substr(0, good.find("started")) + "running" +
                                                                         good.substr(good.find("started") + 7)}) {
        PumpRuns untouched{};
        EXPECT_FALSE(ReadPumpRunsText(bad, untouched)) << bad;
        EXPECT_EQ(untouched[0].kind, PumpRun::kNothing);
    }
    PumpRuns none{};
    EXPECT_FALSE(LoadPumpRuns(root + "elsewhere/", none));
}

// A record no run of the program writes is refused with the file, which a
// start then tells as unreadable: a link kind it does not know would owe a
// stop to no link, a start without its timed stop would go unnamed by the
// closing question, and a timed stop further from its start than the longest
// run, or before the epoch or past the year 9999, would be armed at a
// wrong time.
TEST(PumpRuns, ARecordNoRunWritesIsRefused) {
    const std::time_t since = At(13, 0, 0);
    PumpRuns good{};
    good[0] = Started(kPumpKindSerial, 5, since, since + kMaxPumpRunSeconds);
    good[1] = {PumpRun::kReversed, kPumpKindCan, 0, 0, 0, since + 60, since + 30};  // an earlier run's due stop
    good[2] = {PumpRun::kStopped, kPumpKindManual, 0, 0, 0, since, 0};
    PumpRuns read{};
    ASSERT_TRUE(ReadPumpRunsText(PumpRunsText(good), read));
    EXPECT_EQ(read[0].stopAt, since + kMaxPumpRunSeconds);
    const PumpRun bad[] = {
        Started(3, 5, since, since + 60),
        Started(-1, 5, since, since + 60),
        {PumpRun::kStopped, 7, 0, 0, 0, since, 0},
        Started(kPumpKindCan, 5, since, since + kMaxPumpRunSeconds + 1),
        Started(kPumpKindCan, 5, since, std::numeric_limits<std::time_t>::max()),
        Started(kPumpKindCan, 5, since, -5),
        Started(kPumpKindCan, 5, -100, 60),
        Started(kPumpKindCan, 5, since, 0),
        Started(kPumpKindCan, 5, since, since),
        Started(kPumpKindCan, 5, std::numeric_limits<std::time_t>::max() - 100,
                std::numeric_limits<std::time_t>::max() - 40),
    };
    for (const PumpRun& run : bad) {
        PumpRuns runs = good;
        runs[1] = run;
        PumpRuns untouched{};
        EXPECT_FALSE(ReadPumpRunsText(PumpRunsText(runs), untouched)) << PumpRunsText(runs);
        EXPECT_EQ(untouched[0].kind, PumpRun::kNothing);
    }
}

TEST(PumpRuns, ARestartNamesEachPumpLeftRunningWithItsStopAndWhetherItIsPast) {
    PumpRuns runs{};
    runs[0] = Started(kPumpKindCan, 5, At(13, 0, 0), At(13, 30, 0));
    runs[1] = Started(kPumpKindCan, 10, At(13, 0, 0), At(13, 0, 20));
    runs[2] = {PumpRun::kStopped, kPumpKindCan, 0, 0, 0, At(13, 1, 0), 0};
    EXPECT_EQ(RestartReport(runs, At(13, 10, 0)),
              "Инфузомат №1 оставлен программой работающим: пуск 5мл/ч с 13:00:00 (USB-CAN), стоп по времени в "
              "13:30:00; стоп по времени назначен снова.\n"
              "Инфузомат №2 оставлен программой работающим: пуск 10мл/ч с 13:00:00 (USB-CAN), стоп по времени в "
              "13:00:20; время стопа прошло, стоп будет отправлен при установке связи (^G).\n");
    runs[0] = {PumpRun::kReversed, kPumpKindCan, 0, 0, 0, At(13, 2, 0), 0};
    runs[1] = {};
    EXPECT_EQ(RestartReport(runs, At(13, 10, 0)),
              "Инфузомат №1 оставлен программой работающим: обратный ход с 13:02:00 (USB-CAN), без стопа по "
              "времени; программа его не остановит.\n");
    runs[0] = {};
    EXPECT_EQ(RestartReport(runs, At(13, 10, 0)), "");
}

}  // namespace
