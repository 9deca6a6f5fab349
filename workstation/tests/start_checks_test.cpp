/*
 * Checks RestartNoticeFor against a table of start-script marks. Each mark is a 19-character date
 * and time followed by a signal or exit number, or is malformed. A well-formed mark must give a
 * notice whose box text and log line both quote that time and the ending in words; any other mark
 * must give none.
 */
#include <gtest/gtest.h>

#include <string>

#include "workstation/start_checks.h"

namespace {

// The start script's mark becomes the notice of a restart after a failure;
// anything else is no mark.
TEST(RestartNotice, FromTheStartScriptsMark) {
    struct Case {
        const char* mark;
        const char* ended;  // nullptr: no notice
    };
    const Case cases[] = {
        {"17.12.2026 13:05:12 signal 11", "сигнал 11"},
        {"01.01.2027 00:00:01 exit 134", "код завершения 134"},
        {"", nullptr},
        {"17.12.2026 13:05:12", nullptr},
        {"17.12.2026 13:05:12 killed 9", nullptr},
        {"17.12.2026 13:05:12 signal", nullptr},
    };
    for (const Case& c : cases) {
        // Names the mark in any failure message, so a failing row of the table can be told apart
        // from the others.
        SCOPED_TRACE(c.mark);
        const std::optional<RestartNotice> notice = RestartNoticeFor(c.mark);
        // A null ending marks a row whose mark must give no notice at all.
        if (!c.ended) {
            EXPECT_FALSE(notice.has_value());
            continue;
        }
        ASSERT_TRUE(notice.has_value());
        const std::string mark = c.mark;
        // The first 19 characters are the day, month, year, hours, minutes and seconds that both
        // texts must repeat unchanged.
        const std::string when = mark.substr(0, 19);
        EXPECT_EQ(notice->box, "Программа перезапущена после сбоя: прежний запуск завершился аварийно " + when + " (" +
                                   c.ended + ").\nАлгоритм не запущен снова; если он нужен, запустите его из меню "
                                             "\"Алгоритмы\".");
        EXPECT_EQ(notice->line, "Программа перезапущена после сбоя в " + when + " (" + c.ended +
                                    "); алгоритм не запущен снова");
    }
}

}  // namespace
