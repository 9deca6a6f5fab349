/*
 * Tests turning log text into the window's list and loading a log file with its marker line.
 * BuildLogList puts the newest line on top, drops warning lines unless asked, collapses repeats
 * and shows at most 250 line-units, where a long line counts as more than one. CountTextLines
 * gives that per-line count. LogMarkerLine formats a time, and LoadLogFile appends that marker or
 * an empty line to the file before listing it. Join, Numbered and Concat only build the inputs.
 */
#include "logwindow/load_log.h"

#include <gtest/gtest.h>

#include "logwindow/tests/log_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Every line gets a trailing "\n", the last one included, so an empty list gives "".
std::string Join(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// "<prefix>1" ... "<prefix><count>"
Lines Numbered(const std::string& prefix, int count) {
    Lines lines;
    for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each case gives a file's lines and the list expected with showWarnings. For example, "Warning 1"
// and a following line that starts with "[" are dropped, but "Warning 2" right after it is kept.
// The "crlf lines" row is empty; CRLF input is checked below.
TEST(LoadLog, ListsFromFileContents) {
    const Lines ten = Numbered("o", 10);
    struct Case {
        const char* name;
        Lines file;
        bool showWarnings;
        Lines shown;  // top first
    } cases[] = {
        {"newest on top", {"a", "b", "c"}, false, {"c", "b", "a"}},
        {"warning and its [ line go", {"x", "Предупреждение: p", "[detail]", "y"}, false, {"y", "x"}},
        {"blank then [ goes too", {"x", " Предупреждение", " [detail]", "y"}, false, {"y", "x"}},
        {"line after a warning without [ stays", {"x", "Предупреждение", "detail", "[y"}, false,
         {"[y", "detail", "x"}},
        {"warning right after a dropped one stays", {"Warning 1", "Warning 2", "z"}, false,
         {"z", "Warning 2"}},
        {"lower-case warn is a warning", {"warn: low", "[w]", "kept"}, false, {"kept"}},
        {"lower-case предупреждение is not", {"предупреждение", "kept"}, false,
         {"kept", "предупреждение"}},
        {"too short for Warn", {"War", "Wa"}, false, {"Wa", "War"}},
        {"warnings shown when asked", {"Warning", "[w]"}, true, {"[w]", "Warning"}},
        {"twenty equal lines show ten", Lines(20, "same"), false, Lines(10, "same")},
        {"twenty equal lines after ten others show once", Concat({ten, Lines(20, "same")}), false,
         Concat({{"same"}, Lines(ten.rbegin(), ten.rend())})},
        {"repeated three-line group shows once",
         Concat({ten, {"g1", "g2", "g3", "g1", "g2", "g3", "g1", "g2", "g3", "g1", "g2", "g3"}}), false,
         Concat({{"g3", "g2", "g1"}, Lines(ten.rbegin(), ten.rend())})},
        {"crlf lines", {}, false, {}},
    };
    for (const Case& c : cases) {
        // The case name is printed on failure, so a failing row can be told apart.
        EXPECT_EQ(BuildLogList(Join(c.file), c.showWarnings), c.shown) << c.name;
    }
    // CRLF ends are stripped and the last line, which has no newline, is still listed.
    EXPECT_EQ(BuildLogList(std::string_view("one\r\ntwo\r\nlast"), false), (Lines{"last", "two", "one"}));
}

TEST(LoadLog, ShowsOnlyTheLast250Lines) {
    Lines shown = BuildLogList(Join(Numbered("line ", 1000)), false);
    ASSERT_EQ(shown.size(), 250u);
    EXPECT_EQ(shown.front(), "line 1000");
    EXPECT_EQ(shown.back(), "line 751");

    // A line longer than 1022 characters counts as more than one, so fewer
    // lines are shown.
    Lines file = Numbered("line ", 300);
    file[10] = std::string(3000, 'x');
    shown = BuildLogList(Join(file), false);
    EXPECT_EQ(shown.size(), 248u);
    EXPECT_EQ(shown.back(), "line 53");
}

TEST(LoadLog, CountsPiecesAsALineBufferReadsThem) {
    EXPECT_EQ(CountTextLines(""), 0);
    EXPECT_EQ(CountTextLines("a\nb"), 2);
    // 1022 characters plus a newline count as two lines and 1021 as one, so pieces break at 1022
    // characters.
    EXPECT_EQ(CountTextLines(std::string(1022, 'x') + "\n"), 2);
    EXPECT_EQ(CountTextLines(std::string(1021, 'x') + "\n"), 1);
}

TEST(LoadLog, MarkerLineIsMonthFirstWithoutLeadingZeros) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    // tm_mon is 0-based, so 2 is March, shown as "3". tm_isdst -1 lets mktime choose daylight
    // time, so the local time comes back as given. The year does not appear in the marker.
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    EXPECT_EQ(LogMarkerLine(std::mktime(&local)), "====----<< Date=3.4; Time=9.5.7>>----===");
}

TEST(LoadLog, LoadAppendsMarkerOrEmptyLine) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/LogFile2.log";
    WriteAll(path, "first\nsecond\n");
    std::time_t now = 1700000000;
    std::string marker = LogMarkerLine(now);

    Lines list;
    // With a marker, the marker is appended to the file and tops the list above the file's lines,
    // newest first.
    ASSERT_TRUE(LoadLogFile(path, false, true, now, list));
    EXPECT_EQ(list, (Lines{marker, "second", "first"}));
    EXPECT_EQ(ReadAll(path), "first\nsecond\n" + marker + "\n");

    // Without a marker an empty line is appended instead. The list still holds only the same three
    // entries.
    ASSERT_TRUE(LoadLogFile(path, false, false, now, list));
    EXPECT_EQ(list, (Lines{marker, "second", "first"}));
    EXPECT_EQ(ReadAll(path), "first\nsecond\n" + marker + "\n\n");

    // A missing file leaves the list alone and gets an empty line.
    std::string missing = root.Path() + "Logs/none.log";
    // A missing file returns false and leaves the list as it was, yet the file is created holding
    // one empty line.
    EXPECT_FALSE(LoadLogFile(missing, false, true, now, list));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(ReadAll(missing), "\n");
}

}  // namespace
