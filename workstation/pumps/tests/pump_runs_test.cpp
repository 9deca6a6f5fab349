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

std::time_t OnDay(int year, int month, int day, int h, int m, int s);

// 2026-12-17 local noon as a start: the texts give local clock times.
std::time_t At(int h, int m, int s) { return OnDay(2026, 12, 17, h, m, s); }

std::time_t OnDay(int year, int month, int day, int h, int m, int s) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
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

// A time on another local day than the moment it is told has its date, day
// first; one on that day reads as before. Midnight is the edge either way,
// in the sent line, the run's sentence and the restart report alike.
TEST(PumpRuns, ATimeOnAnotherDayThanItIsToldHasItsDate) {
    const std::time_t since = At(13, 0, 0);
    const PumpRun longRun = Started(kPumpKindCan, 5, since, OnDay(2027, 3, 19, 9, 11, 7));  // 92 days on
    const PumpRun pastMidnight = Started(kPumpKindSerial, 5, At(23, 59, 59), OnDay(2026, 12, 18, 0, 0, 0));
    const PumpRun reversed{PumpRun::kReversed, kPumpKindCan, 0, 0, 0, OnDay(2025, 12, 17, 13, 0, 0), 0};
    const PumpRun stopped{PumpRun::kStopped, kPumpKindCan, 0, 0, 0, At(0, 0, 0), 0};
    struct Case {
        PumpRun run;
        std::time_t now;
        const char* sent;
        const char* description;
    } cases[] = {
        {longRun, since, "Отправлено: пуск 5мл/ч в 13:00:00, стоп в 19.03.2027 09:11:07",
         "пуск 5мл/ч с 13:00:00 (USB-CAN), стоп по времени в 19.03.2027 09:11:07"},
        {longRun, OnDay(2027, 3, 19, 8, 0, 0), "Отправлено: пуск 5мл/ч в 17.12.2026 13:00:00, стоп в 09:11:07",
         "пуск 5мл/ч с 17.12.2026 13:00:00 (USB-CAN), стоп по времени в 09:11:07"},
        {pastMidnight, At(23, 59, 59), "Отправлено: пуск на насосе 5мл/ч в 23:59:59, стоп в 18.12.2026 00:00:00",
         "пуск 5мл/ч с 23:59:59 (AITECS), стоп по времени в 18.12.2026 00:00:00"},
        {pastMidnight, OnDay(2026, 12, 18, 0, 0, 1),
         "Отправлено: пуск на насосе 5мл/ч в 17.12.2026 23:59:59, стоп в 00:00:00",
         "пуск 5мл/ч с 17.12.2026 23:59:59 (AITECS), стоп по времени в 00:00:00"},
        // The same day of another year is another day.
        {reversed, since, "Отправлено: обратный ход в 17.12.2025 13:00:00",
         "обратный ход с 17.12.2025 13:00:00 (USB-CAN), без стопа по времени"},
        {stopped, At(23, 59, 59), "Отправлено: стоп в 00:00:00", "Отправлено: стоп в 00:00:00"},
        {stopped, OnDay(2026, 12, 16, 23, 59, 59), "Отправлено: стоп в 17.12.2026 00:00:00",
         "Отправлено: стоп в 17.12.2026 00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SentLine(c.run, c.now), c.sent);
        EXPECT_EQ(RunDescription(c.run, c.now), c.description);
    }
    // Told as it was sent, the sent line dates only what lies on another day.
    EXPECT_EQ(SentLine(longRun), cases[0].sent);

    PumpRuns runs{};
    runs[0] = longRun;
    runs[2] = Started(kPumpKindCan, 10, At(13, 0, 0), At(13, 0, 20));
    EXPECT_EQ(RestartReport(runs, OnDay(2026, 12, 18, 8, 0, 0)),
              "Инфузомат №1 оставлен программой работающим: пуск 5мл/ч с 17.12.2026 13:00:00 (USB-CAN), стоп по "
              "времени в 19.03.2027 09:11:07; стоп по времени назначен снова.\n"
              "Инфузомат №3 оставлен программой работающим: пуск 10мл/ч с 17.12.2026 13:00:00 (USB-CAN), стоп по "
              "времени в 17.12.2026 13:00:20; время стопа прошло, стоп будет отправлен при установке связи (^G).\n");
}

}  // namespace
