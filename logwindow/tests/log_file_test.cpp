/*
 * Tests appending messages to the log file, counting its lines, trimming it, LogFileWriter and
 * LogRing. AppendMessageLines writes a message's lines last first and honours a flag byte at a
 * line's start. TrimLogFile cuts a file of more than 10000 lines to its last 9000 line-units.
 * LogFileWriter keeps its own count of the file's lines, trims when the file has passed the limit
 * and counts again when someone else has changed the file. The last test puts an endless device in
 * place of the file to check that every reader stops.
 */
#include "logwindow/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "logwindow/load_log.h"
#include "logwindow/log_ring.h"
#include "logwindow/tests/log_test_support.h"

namespace {

// A line starting with \x02 or \x07 is not written, while \x04, \x01 and \x05 lines are written
// without the flag byte. Flags apply line by line. A trailing newline gives an empty last line,
// which is written first. "\x05" "B" is split so the hex escape does not swallow the B.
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
        // Each case starts without a file; AppendMessageLines creates it.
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
    // A missing folder is not created, and the call returns false.
    EXPECT_FALSE(AppendMessageLines(root.Path() + "missing/folder/log.txt", "x"));
}

TEST(LogFile, CountsNewlines) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    EXPECT_EQ(CountFileLines(path), 0);
    // Only "\n" characters are counted: the CRLF line and the empty line count, but the
    // unterminated last line does not, giving 3.
    WriteAll(path, "a\r\nb\n\nlast without newline");
    EXPECT_EQ(CountFileLines(path), 3);
    // Here a 200000-character line counts as one line, unlike the pieces TrimLogFile uses.
    WriteAll(path, std::string(200000, 'x') + "\n" + NumberedLines(5));
    EXPECT_EQ(CountFileLines(path), 6);
}

TEST(LogFile, TrimsOnlyPastTenThousandLines) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";

    long kept = 0;
    WriteAll(path, NumberedLines(10000));
    // Exactly 10000 lines are left alone, and kept reports 10000.
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path), &kept));
    EXPECT_EQ(CountFileLines(path), 10000);
    EXPECT_EQ(kept, 10000);

    WriteAll(path, NumberedLines(10001));
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path), &kept));
    std::string rest = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 9000);
    EXPECT_EQ(kept, 9000);
    // 10001 lines cut to 9000 start at "1002" (10001 - 9000 + 1).
    EXPECT_EQ(rest.substr(0, 5), "1002\n");
    EXPECT_EQ(rest.substr(rest.size() - 6), "10001\n");

    WriteAll(path, NumberedLines(12345));
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path)));
    rest = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 9000);
    // 12345 lines start at "3346" (12345 - 9000 + 1). The kept argument may be left out.
    EXPECT_EQ(rest.substr(0, 5), "3346\n");

    // A line longer than the line buffer counts as one piece per 9999
    // characters: of a first line of 25000 before 10000 lines, its three
    // pieces and 998 lines go.
    const std::string numbered = NumberedLines(10000);
    WriteAll(path, std::string(25000, 'x') + "\n" + numbered);
    // CountFileLines gives 10001, so 1001 units go from the front. The 25000-character line makes
    // three pieces (9999 + 9999 + 5002), then 998 numbered lines follow. What remains runs from
    // "999" to "10000", which is 9002 lines.
    ASSERT_TRUE(TrimLogFile(path, CountFileLines(path), &kept));
    EXPECT_EQ(ReadAll(path), numbered.substr(numbered.find("\n999\n") + 1));
    EXPECT_EQ(kept, 9002);
}

TEST(LogFile, MessageOnFullFileCutsItOnceInAThousandLines) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    WriteAll(path, NumberedLines(10001));
    LogFileWriter writer;
    std::string problem;
    ASSERT_TRUE(writer.Write(path, "newest", problem));
    std::string rest = ReadAll(path);
    EXPECT_EQ(CountFileLines(path), 9001);
    EXPECT_EQ(rest.substr(0, 5), "1002\n");
    EXPECT_EQ(rest.substr(rest.size() - 7), "newest\n");
    // Up to 10000 lines it only grows, the file no longer replaced.
    const platform::FileStamp cut = platform::StampOf(path);
    for (int i = 0; i < 999; ++i) ASSERT_TRUE(writer.Write(path, "more", problem));
    EXPECT_EQ(CountFileLines(path), 10000);
    // The inode stays the same, so the file was appended in place rather than replaced, as a cut
    // does.
    EXPECT_EQ(platform::StampOf(path).inode, cut.inode);
    // 10001 lines are allowed to stand; the next write finds the file over the limit and cuts it
    // back to 9000 plus "next".
    ASSERT_TRUE(writer.Write(path, "one more", problem));
    EXPECT_EQ(CountFileLines(path), 10001);
    ASSERT_TRUE(writer.Write(path, "next", problem));
    EXPECT_EQ(CountFileLines(path), 9001);
}

// The writer keeps the count of the file's lines; what others do to the
// file (the window's marker line, an erase, a file put in its place) is
// counted anew before the next message.
TEST(LogFile, WriterCountsAgainWhatOthersChanged) {
    TempDataRoot root;
    std::string path = root.Path() + "Logs/log.txt";
    LogFileWriter writer;
    std::string problem;
    WriteAll(path, NumberedLines(9999));
    ASSERT_TRUE(writer.Write(path, "a", problem));
    EXPECT_EQ(CountFileLines(path), 10000);
    // Appended by someone else: the file passes 10000 and is cut.
    FILE* f = platform::OpenFile(path, "ab");
    std::fputs("marker\n", f);
    std::fclose(f);
    // The writer's own count would say 10000. It counts again, finds 10001 and cuts.
    ASSERT_TRUE(writer.Write(path, "b", problem));
    EXPECT_EQ(CountFileLines(path), 9001);
    // Erased, then a full file of another's in its place.
    std::remove(path.c_str());
    // After the erase the writer starts a new file rather than using its old count.
    ASSERT_TRUE(writer.Write(path, "c", problem));
    EXPECT_EQ(ReadAll(path), "c\n");
    WriteAll(path + ".new", NumberedLines(10001));
    std::rename((path + ".new").c_str(), path.c_str());
    // The renamed-in file is a different file with 10001 lines, so the writer counts it and cuts
    // it.
    ASSERT_TRUE(writer.Write(path, "d", problem));
    EXPECT_EQ(CountFileLines(path), 9001);
}

TEST(LogFile, UnreadableLogIsNotCut) {
    TempDataRoot root;
    EXPECT_FALSE(TrimLogFile(root.Path() + "Logs/none.txt", 10001));
    LogFileWriter writer;
    std::string problem;
    // A missing folder fails the write, and problem gets a description.
    EXPECT_FALSE(writer.Write(root.Path() + "no/such/folder/log.txt", "lost", problem));
    EXPECT_FALSE(problem.empty());
}

TEST(LogRing, HoldsAtMost999AndWrapsAround) {
    LogRing ring;
    LogRingEntry entry;
    // Without an entries array, push and pop both fail.
    EXPECT_FALSE(LogRingPush(ring, 0, "no ring"));
    EXPECT_FALSE(LogRingPop(ring, entry));

    ring.entries = std::make_unique<LogRingEntry[]>(LogRing::kSlots);
    EXPECT_FALSE(LogRingPop(ring, entry));
    // 999 pushes fill the ring; the thousandth is refused.
    for (int i = 0; i < 999; ++i) ASSERT_TRUE(LogRingPush(ring, i, std::to_string(i).c_str()));
    EXPECT_FALSE(LogRingPush(ring, 999, "full"));
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(LogRingPop(ring, entry));
        EXPECT_EQ(entry.text, std::to_string(i));
        EXPECT_EQ(entry.time, i);
    }
    // After 500 pops, 500 more pushes wrap past the end of the slots. Pops still return 500 to
    // 1498 in order.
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
    // /dev/zero never ends and holds no newline, so the count is 0 and the trim fails. Write's
    // result is not checked. Loading ends with at most kLogShownLines entries.
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    EXPECT_EQ(CountFileLines(path), 0);
    EXPECT_FALSE(TrimLogFile(path, 2 * kLogMaxLines));
    LogFileWriter writer;
    std::string problem;
    writer.Write(path, "message", problem);
    std::vector<std::string> list;
    EXPECT_TRUE(LoadLogFile(path, true, false, 1700000000, list));
    EXPECT_LE(list.size(), static_cast<size_t>(kLogShownLines));
}

}  // namespace
