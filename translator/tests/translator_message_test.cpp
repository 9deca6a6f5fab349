/*
 * Checks how translator messages are stamped and logged: StampTranslatorMessage alone on fixed
 * times, then ShowTranslatorMessage against a log file under a temporary data root, with a virtual
 * clock installed so every stamp is the same. The fixture prepares the data folders before each
 * test and stops the log threads before the clock and root are removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "logwindow/log_threads.h"
#include "translator/data_folders.h"
#include "translator/tests/temp_root.h"
#include "translator/translator_message.h"

namespace {

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime decide daylight saving itself when SetUp turns this time into the
    // clock's start.
    t.tm_isdst = -1;
    return t;
}

TEST(StampTranslatorMessage, MonthFirstAndNoPadding) {
    struct Case {
        std::tm time;
        const char* stamped;
    } cases[] = {
        {LocalTime(2024, 3, 14, 9, 5, 7), "Текст  [date=3.14;time=9.5.7]"},
        {LocalTime(2025, 1, 1, 0, 5, 9), "Текст  [date=1.1;time=0.5.9]"},
        {LocalTime(2023, 12, 31, 23, 59, 59), "Текст  [date=12.31;time=23.59.59]"},
    };
    // Month comes before day and no field is zero-padded, so 14 March at 09:05:07 becomes
    // date=3.14;time=9.5.7, after two spaces.
    for (const Case& c : cases) EXPECT_EQ(StampTranslatorMessage("Текст", c.time), c.stamped);
    // A text with printf directives is text, not a format.
    EXPECT_EQ(StampTranslatorMessage("%s %d %n", LocalTime(2024, 3, 14, 9, 5, 7)),
              "%s %d %n  [date=3.14;time=9.5.7]");
}

class TranslatorLog : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        std::tm start = LocalTime(2024, 3, 14, 9, 5, 7);
        clock_ = std::make_unique<platform::VirtualClock>(std::mktime(&start));
        TranslatorClock().Set(clock_.get());
        ASSERT_EQ(PrepareDataFolders(), 1);
    }
    void TearDown() override {
        StopLogThreads();
        TranslatorClock().Set(nullptr);
        TempDataRoot::TearDown();
    }
    std::string Log() const { return Slurp(root_ + "Logs/LogFile2.log"); }

    std::unique_ptr<platform::VirtualClock> clock_;
};

TEST_F(TranslatorLog, MessagesReachTheLogStampedAndInOrder) {
    // PrepareDataFolders wrote the organ enumeration. A message with a newline is logged last line
    // first, stamped, and then its first line unstamped.
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ + "ENUMS/ORGAN/organs.txt"));
    ShowTranslatorMessage("Строка #3: <a = >\nнет выражения");
    ShowTranslatorMessage("Трансляция завершена 100%");
    EXPECT_EQ(Log(),
              "нет выражения  [date=3.14;time=9.5.7]\n"
              "Строка #3: <a = >\n"
              "Трансляция завершена 100%  [date=3.14;time=9.5.7]\n");
}

TEST_F(TranslatorLog, SurfaceDataMessagesAreDropped) {
    ShowTranslatorMessage("Ошибка: некорректные данные о поверхностях органа");
    ShowTranslatorMessage("некорректные данные о поверхностях");
    ShowTranslatorMessage(nullptr);
    ShowTranslatorMessage("некорректные данные");
    // Only the shorter phrase survives: the longer one, alone or inside other text, and a null
    // pointer leave no line.
    EXPECT_EQ(Log(), "некорректные данные  [date=3.14;time=9.5.7]\n");
}

TEST_F(TranslatorLog, CallersOnSeveralThreadsEachLogWholeMessages) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i)
                ShowTranslatorMessage(("поток " + std::to_string(t) + " сообщение " + std::to_string(i)).c_str());
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> lines;
    std::string log = Log();
    // Text after the last newline is not counted, so 80 whole lines mean that each of the 4
    // threads' 20 messages ended with a newline.
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(log.substr(start, end - start));
    ASSERT_EQ(lines.size(), 80u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("поток ") && line.ends_with("  [date=3.14;time=9.5.7]")) << line;
}

}  // namespace
