#include "logwindow/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "logwindow/load_log.h"
#include "logwindow/log_ring.h"
#include "logwindow/tests/log_test_support.h"

namespace {

TEST(LogFile, WritesLinesLastFirstAndObeysFlags) {
    struct Case {
        const char* message;
        const char* written;
    } cases[] = {
        {"A\nB\nC", "C\nB\nA\n"},
        {"\x02shown only", ""},
        {"\x04no pop-up", "no pop-up\n"},
        {"\x01plain", "plain\n"},
        {"\x07neither", ""},
        {"A\n\x02hidden\nC", "C\nA\n"},
        {"A\n\x05" "B", "B\nA\n"},
        {"ends\n", "\nends\n"},
        {"", "\n"},
    };
    TempDataRoot root;
    for (const Case& c : cases) {
        std::string path = root.Path() + "Logs/log.txt";
        std::remove(path.c_str());
        ASSERT_TRUE(AppendMessageLines(path, c.message));
        EXPECT_EQ(ReadAll(path), c.written) << c.message;
    }
}

TEST(LogFile, AppendsToWhatIsThere) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    WriteAll(path, "old\n");
    AppendMessageLines(path, "new");
    EXPECT_EQ(ReadAll(path), "old\nnew\n");
    EXPECT_FALSE(AppendMessageLines(root.Path() + "missing/folder/log.txt", "x"));
}

TEST(LogFile, CountsNewlines) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    EXPECT_EQ(CountFileLines(path), 0);
    WriteAll(path, "a\r\nb\n\nlast without newline");
    EXPECT_EQ(CountFileLines(path), 3);
    WriteAll(path, std::string(200000, 'x') + "\n" + NumberedLines(5));
    EXPECT_EQ(CountFileLines(path), 6);
}

TEST(LogFile, TrimsOnlyPastTenThousandLines) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";

    WriteAll(path, NumberedLines(10000));
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path)));
    EXPECT_EQ(CountFileLines(path), 10000);

    WriteAll(path, NumberedLines(10001));
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path)));
    std::string kept = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 9999);
    EXPECT_EQ(kept.substr(0, 2), "3\n");
    EXPECT_EQ(kept.substr(kept.size() - 6), "10001\n");

    WriteAll(path, NumberedLines(12345));
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path)));
    kept = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 9999);
    EXPECT_EQ(kept.substr(0, 5), "2347\n");

    // A line longer than the line buffer counts as one piece per 9999
    // characters: of a first line of 25000, pieces 0 and 1 go, the third
    // piece and all lines after it stay.
    const std::string numbered = NumberedLines(10000);
    WriteAll(path, std::string(25000, 'x') + "\n" + numbered);
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path)));
    EXPECT_EQ(ReadAll(path), std::string(25000 - 2 * 9999, 'x') + "\n" + numbered);
}

TEST(LogFile, MessageOnFullFileKeepsItAtTenThousand) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    WriteAll(path, NumberedLines(10001));
    WriteMessageToLog(path, "newest");
    std::string kept = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 10000);
    EXPECT_EQ(kept.substr(0, 2), "3\n");
    EXPECT_EQ(kept.substr(kept.size() - 7), "newest\n");
    WriteMessageToLog(path, "next");  // 10000 lines are not cut
    EXPECT_EQ(CountFileLines(path), 10001);
}

TEST(LogFile, UnreadableLogIsNotCut) {
    TempDataRoot root;
    EXPECT_FALSE(TrimLogFile(root.Path() + "Logs/none.txt", 10001));
    WriteMessageToLog(root.Path() + "no/such/folder/log.txt", "lost");  // reaches only the console
}

TEST(LogRing, HoldsAtMost999AndWrapsAround) {
    LogRing ring;
    LogRingEntry entry;
    EXPECT_FALSE(LogRingPush(ring, 0, "no ring"));
    EXPECT_FALSE(LogRingPop(ring, entry));

    ring.entries = std::make_unique<LogRingEntry[]>(LogRing::kSlots);
    EXPECT_FALSE(LogRingPop(ring, entry));
    for (int i = 0; i < 999; ++i) ASSERT_TRUE(LogRingPush(ring, i, std::to_string(i).c_str()));
    EXPECT_FALSE(LogRingPush(ring, 999, "full"));
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(LogRingPop(ring, entry));
        EXPECT_EQ(entry.text, std::to_string(i));
        EXPECT_EQ(entry.time, i);
    }
    for (int i = 999; i < 1499; ++i) ASSERT_TRUE(LogRingPush(ring, i, std::to_string(i).c_str()));
    EXPECT_FALSE(LogRingPush(ring, 0, "full again"));
    for (int i = 500; i < 1499; ++i) {
        ASSERT_TRUE(LogRingPop(ring, entry));
        EXPECT_EQ(entry.text, std::to_string(i));
    }
    EXPECT_FALSE(LogRingPop(ring, entry));
}

// A log file without end (a device in its place) is read only up to the
// read limit: counting, trimming, writing and loading it all end.
TEST(LogFile, AFileWithoutEndIsReadOnlyUpToTheLimit) {
    TempDataRoot root;
    const std::string path = root.Path() + "Logs/LogFile2.log";
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    EXPECT_EQ(CountFileLines(path), 0);
    EXPECT_FALSE(TrimLogFile(path, 2 * kLogMaxLines));
    WriteMessageToLog(path, "message");
    std::vector<std::string> list;
    EXPECT_TRUE(LoadLogFile(path, true, false, 1700000000, list));
    EXPECT_LE(list.size(), static_cast<size_t>(kLogShownLines));
}

}  // namespace
