/*
 * Tests the platform layer's path helpers and file helpers. The path tests call free functions on
 * plain strings and on the process environment. The Files fixture gives each test a fresh
 * temporary folder, with Path to build names inside it and Slurp to read a file back byte for
 * byte. The file tests check several guarantees: ReplaceFile leaves the old contents in place when
 * its writer fails or is killed, ReadLine and ReadTextLines split lines on LF and CRLF under a
 * length cap, and opening, comparing, copying and folder creation report failure without
 * disturbing what already exists. Some tests change environment variables, fork the process or
 * switch a thread's file-system user.
 */
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
protected:
    // Stops the test at once if the temporary folder could not be made, so no later Path call
    // names a folder that is not there.
    void SetUp() override { ASSERT_TRUE(folder_.Ok()); }
    std::string Path(const std::string& name) const { return folder_.Join(name); }
    // Binary mode keeps CR bytes, so callers can compare exact contents; a file that cannot be
    // opened gives an empty string.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    platform::test::TempFolder folder_{"kavrel-test"};
    // Members initialise in declaration order, so folder_ already exists when its path is copied
    // here; declaring dir_ first would read an unconstructed folder.
    const std::string dir_ = folder_.Path();
};

// A trailing slash is added when it is missing and not doubled when present; with the variable
// unset, the root comes from HOME plus a fixed folder name. HOME stays changed for the rest of the
// process.
TEST(Paths, DataRootFromEnvironmentOrHome) {
    setenv("KAVREL_DATA_ROOT", "/srv/kavrel", 1);
    EXPECT_EQ(platform::DataRoot(), "/srv/kavrel/");
    setenv("KAVREL_DATA_ROOT", "/srv/kavrel/", 1);
    EXPECT_EQ(platform::DataRoot(), "/srv/kavrel/");
    unsetenv("KAVREL_DATA_ROOT");
    setenv("HOME", "/home/nurse", 1);
    EXPECT_EQ(platform::DataRoot(), "/home/nurse/Kavrel/");
}

TEST(Paths, JoinFolderAndName) {
    // The expectations show exactly one separator between the parts, a leading slash of the name
    // dropped when the folder already ends in one, an empty folder giving the bare name, and a
    // backslash-ended folder kept as it is.
    EXPECT_EQ(platform::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("", "b"), "b");
    EXPECT_EQ(platform::JoinPath("c:\\Kavrel\\", "pars"), "c:\\Kavrel\\pars");
}

TEST(Paths, FolderAndFileNameAcceptBothSeparators) {
    // The cut falls after whichever separator comes last and keeps it, so "a/b\\c" gives "a/b\\";
    // with no separator the folder is empty and the whole string is the name.
    EXPECT_EQ(platform::FolderOfPath("/x/y/lib.cpp"), "/x/y/");
    EXPECT_EQ(platform::FolderOfPath("Alg\\a.so"), "Alg\\");
    EXPECT_EQ(platform::FolderOfPath("a/b\\c"), "a/b\\");
    EXPECT_EQ(platform::FolderOfPath("lib.cpp"), "");
    EXPECT_EQ(platform::FileNameOfPath("a/b\\c.txt"), "c.txt");
    EXPECT_EQ(platform::FileNameOfPath("c.txt"), "c.txt");
}

TEST(Paths, SystemPathBecomesUtf8WithSlashes) {
    // Backslashes become slashes; the expected value is written as explicit UTF-8 bytes so the
    // comparison is on exact bytes whatever the name's source spelling.
    EXPECT_EQ(platform::ToFsPath("pars\\Протокол.txt"),
              "pars/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB.txt");
}

TEST_F(Files, ReadsLfAndCrlfLines) {
    // The input mixes a CRLF line, an LF line, an empty CRLF line and a last line with no
    // terminator: each ending is stripped, the empty line is kept, and five entries result.
    std::ofstream(Path("mixed.txt"), std::ios::binary) << "one\r\ntwo\nthree\r\n\r\nlast";
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Path("mixed.txt"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
    EXPECT_FALSE(platform::ReadTextLines(Path("missing.txt"), lines));
    // lines still held five entries from the first read, so this shows that a failed read clears
    // the output instead of leaving stale lines.
    EXPECT_TRUE(lines.empty());
}

TEST_F(Files, ReplacedFileSurvivesAFailedWrite) {
    // ReplaceFile takes either the new contents or a writer callback whose false result means
    // failure.
    const std::string file = Path("params.bin");
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("old contents")));
    EXPECT_EQ(Slurp(file), "old contents");

    bool failed = platform::ReplaceFile(file, [](FILE* f) {
        std::fputs("half writ", f);
        return false;
    });
    // failed holds ReplaceFile's return value, which must be false because the callback reported
    // failure.
    EXPECT_FALSE(failed);
    EXPECT_EQ(Slurp(file), "old contents");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("new")));
    EXPECT_EQ(Slurp(file), "new");
    // The target's folder is not created on demand, so a missing folder makes the replacement
    // fail.
    EXPECT_FALSE(platform::ReplaceFile(Path("no/such/folder/x"), std::string_view("x")));
}

TEST_F(Files, ReplaceTakesTheLinksPlaceAndLeavesOtherThingsAlone) {
    std::ofstream(Path("victim")) << "keep";
    fs::create_symlink(Path("victim"), Path("planted"));
    // A symlink at the target is itself replaced by a regular file, and the file it pointed to
    // keeps its contents.
    ASSERT_TRUE(platform::ReplaceFile(Path("planted"), std::string_view("new")));
    EXPECT_FALSE(fs::is_symlink(Path("planted")));
    EXPECT_EQ(Slurp(Path("planted")), "new");
    EXPECT_EQ(Slurp(Path("victim")), "keep");

    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    // A FIFO or a directory at the target is refused and left in place; the count of 4 afterwards
    // is victim, planted, pipe and folder, so no temporary remains.
    EXPECT_FALSE(platform::ReplaceFile(Path("pipe"), std::string_view("x")));
    EXPECT_FALSE(platform::ReplaceFile(Path("folder"), std::string_view("x")));
    EXPECT_TRUE(fs::is_fifo(Path("pipe")));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(Files, LineOfLimitedLengthIsCutAndEndsTheReading) {
    // Traced cases: "abcd" with a cap of 3 gives kTooLong and the first three bytes; "abc\r" ends
    // the line at end of file, but in "abc\rd\n" a CR not followed by LF counts as content, which
    // makes the line too long. An empty file gives kEnd.
    struct Case {
        const char* contents;
        size_t max;
        platform::LineRead result;
        const char* line;
    } cases[] = {
        {"abc\nnext", 3, platform::LineRead::kLine, "abc"},
        {"abc\r\nnext", 3, platform::LineRead::kLine, "abc"},
        {"abc", 3, platform::LineRead::kLine, "abc"},
        {"abc\r", 3, platform::LineRead::kLine, "abc"},
        {"abcd\n", 3, platform::LineRead::kTooLong, "abc"},
        {"abcd", 3, platform::LineRead::kTooLong, "abc"},
        {"abc\rd\n", 3, platform::LineRead::kTooLong, "abc"},
        {"\n", 3, platform::LineRead::kLine, ""},
        {"", 3, platform::LineRead::kEnd, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(Path("line.txt"), std::ios::binary) << c.contents;
        FILE* f = std::fopen(Path("line.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // Starting each case with "old" shows that every result, kEnd included, overwrites line
        // rather than appending to it.
        std::string line = "old";
        EXPECT_EQ(platform::ReadLine(f, line, c.max), c.result) << c.contents;
        EXPECT_EQ(line, c.line) << c.contents;
        std::fclose(f);
    }

    // A line of 64 MB is not read beyond the limit.
    {
        // The file is 64 blocks of 1 MiB (67108864 bytes) with no line end at all.
        std::ofstream out(Path("huge.txt"), std::ios::binary);
        std::string block(1 << 20, '7');
        for (int i = 0; i < 64; ++i) out << block;
    }
    FILE* f = std::fopen(Path("huge.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_EQ(platform::ReadLine(f, line, 4096), platform::LineRead::kTooLong);
    EXPECT_EQ(line, std::string(4096, '7'));
    // The position after the call is at most 4098, so the reader stops within two bytes past the
    // 4096 cap instead of scanning on for a line end.
    EXPECT_LE(std::ftell(f), 4098);
    std::fclose(f);
}

TEST_F(Files, LinesKeepEveryByte) {
    std::string contents;
    // The explicit length 4 is needed because the literal holds a NUL; each line ends in NUL,
    // 0xFF, CR, LF.
    for (int i = 0; i < 20000; ++i) contents += "line " + std::to_string(i) + std::string("\0\xFF\r\n", 4);
    std::ofstream(Path("many.txt"), std::ios::binary) << contents;
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Path("many.txt"), lines));
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines[123], std::string("line 123\0\xFF", 10));
}

// A program killed while it replaces a file leaves the temporary behind; the
// clean-up at the next start removes it and nothing else.
TEST_F(Files, StaleTemporaryOfAKilledReplaceIsRemoved) {
    const std::string file = Path("params.bin");
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("kept")));
    // The child writes part of a temporary, flushes it and kills itself inside the callback, so
    // ReplaceFile never reaches its swap or its clean-up; _exit runs only if raise returned.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ReplaceFile(file, [](FILE* f) {
            std::fputs("half", f);
            std::fflush(f);
            raise(SIGKILL);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A signal death, not the _exit path, proves the replacement was cut off midway.
    ASSERT_TRUE(WIFSIGNALED(status));

    std::vector<std::string> stale;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::string name = entry.path().filename().string();
        if (name != "params.bin") stale.push_back(name);
    }
    ASSERT_EQ(stale.size(), 1u);
    // rfind at position 0 is a prefix test: exactly one leftover exists and it is named after the
    // target plus ".tmp-".
    EXPECT_EQ(stale[0].rfind("params.bin.tmp-", 0), 0u) << stale[0];

    // Names that only look alike stay, and so does a folder.
    const char* const kept[] = {"params.bin.backup", "params.bin.tmp-abc", "params.bin.tmp-abcdefg",
                                "other.bin.tmp-abcdef", "params.bin.tmp-ab.def"};
    for (const char* name : kept) std::ofstream(Path(name)) << "x";
    fs::create_directory(Path("params.bin.tmp-folder"));
    std::ofstream(Path("params.bin.tmp-A1b2C3")) << "also stale";

    // Two are removed: the killed child's leftover and "params.bin.tmp-A1b2C3".
    EXPECT_EQ(platform::RemoveStaleTemporaries(file), 2);
    EXPECT_FALSE(fs::exists(Path(stale[0])));
    EXPECT_FALSE(fs::exists(Path("params.bin.tmp-A1b2C3")));
    for (const char* name : kept) EXPECT_TRUE(fs::exists(Path(name))) << name;
    EXPECT_TRUE(fs::is_directory(Path("params.bin.tmp-folder")));
    EXPECT_EQ(Slurp(file), "kept");
    // A second pass finds nothing, and a target inside a missing folder also gives 0 rather than
    // an error.
    EXPECT_EQ(platform::RemoveStaleTemporaries(file), 0);
    EXPECT_EQ(platform::RemoveStaleTemporaries(Path("missing/params.bin")), 0);
}

// A file that is not there is no problem; one that is there but cannot be
// opened or read says why.
TEST_F(Files, ReadingProblemsOfFilesThatExist) {
    std::string problem = "old";
    // A missing path, and a path whose parent is a regular file, both count as absent: the result
    // is null and problem is set to empty, replacing "old".
    EXPECT_EQ(platform::OpenForReading(Path("missing"), problem), nullptr);
    EXPECT_EQ(problem, "");
    std::ofstream(Path("file")) << "x";
    EXPECT_EQ(platform::OpenForReading(Path("file/below"), problem), nullptr);
    EXPECT_EQ(problem, "");

    fs::create_directory(Path("folder"));
    // A folder may open as a stream; if it does, its first read must fail and ReadProblem must
    // give the same text as a failed open.
    FILE* f = platform::OpenForReading(Path("folder"), problem);
    if (f) {  // a folder opens, and its first read fails
        char buffer[8];
        EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 0u);
        EXPECT_EQ(platform::ReadProblem(f), "на его месте папка");
        std::fclose(f);
    } else {
        EXPECT_EQ(problem, "на его месте папка");
    }

    // A successful open empties problem, and ReadProblem after a good read is empty.
    f = platform::OpenForReading(Path("file"), problem);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(problem, "");
    char byte;
    EXPECT_EQ(std::fread(&byte, 1, 1, f), 1u);
    EXPECT_EQ(platform::ReadProblem(f), "");
    std::fclose(f);

    // A link that leads round in a circle is there but never opens.
    fs::create_symlink("loop", Path("loop"));
    EXPECT_EQ(platform::OpenForReading(Path("loop"), problem), nullptr);
    EXPECT_EQ(problem, "ошибка чтения " + std::to_string(ELOOP));

    std::ofstream(Path("locked")) << "x";
    // The locked file has no permission bits; the test folder gets execute bits for group and
    // others so an unprivileged user can pass through it to both files.
    fs::permissions(Path("locked"), fs::perms::none);
    fs::permissions(dir_, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    // The superuser reads every file: the files are then opened on a thread
    // of their own whose file-system user is "nobody" (that user is each
    // thread's own), as someone without those rights opens them.
    bool otherUser = geteuid() != 0;
    FILE* opened = nullptr;
    FILE* locked = nullptr;
    std::string lockedProblem = "old";
    std::thread([&] {
        if (!otherUser) {
            // setfsuid returns the previous file-system user whether or not the change worked, so
            // the second call returns 65534 exactly when the first took effect.
            setfsuid(65534);
            otherUser = setfsuid(65534) == 65534;
        }
        if (!otherUser) return;
        opened = platform::OpenForReading(Path("file"), problem);
        locked = platform::OpenForReading(Path("locked"), lockedProblem);
    }).join();
    // otherUser and the results are written on the thread and read only after join, which orders
    // those accesses.
    ASSERT_TRUE(otherUser) << "the file-system user could not be changed";
    EXPECT_NE(opened, nullptr) << "a file that others may read opens: " << problem;
    if (opened) std::fclose(opened);
    // The locked file must fail with the no-permission text rather than the generic read-error
    // text.
    EXPECT_EQ(locked, nullptr);
    if (locked) std::fclose(locked);
    EXPECT_EQ(lockedProblem, "нет прав на чтение");
}

// Identity is compared, not the path string: a path through "..", a symlink and a hard link all
// match; equal contents do not, and a missing path matches nothing, not even itself.
TEST_F(Files, IsSameFileComparesFilesNotSpellings) {
    std::ofstream(Path("a.txt")) << "a";
    std::ofstream(Path("b.txt")) << "a";
    fs::create_directory(Path("sub"));
    fs::create_symlink(Path("a.txt"), Path("link.txt"));
    fs::create_hard_link(Path("a.txt"), Path("hard.txt"));
    EXPECT_TRUE(platform::IsSameFile(Path("a.txt"), Path("a.txt")));
    EXPECT_TRUE(platform::IsSameFile(Path("a.txt"), Path("sub/../a.txt")));
    EXPECT_TRUE(platform::IsSameFile(Path("link.txt"), Path("a.txt")));
    EXPECT_TRUE(platform::IsSameFile(Path("hard.txt"), Path("a.txt")));
    // Equal contents are not the same file; a missing file is none.
    EXPECT_FALSE(platform::IsSameFile(Path("a.txt"), Path("b.txt")));
    EXPECT_FALSE(platform::IsSameFile(Path("missing"), Path("missing")));
    EXPECT_FALSE(platform::IsSameFile(Path("a.txt"), Path("missing")));
}

TEST_F(Files, MakeFoldersCreatesParents) {
    // All missing parents are created, a second call on an existing folder still succeeds, and a
    // path below a regular file fails.
    ASSERT_TRUE(platform::MakeFolders(Path("a/b/c")));
    EXPECT_TRUE(platform::FileExists(Path("a/b/c")));
    EXPECT_TRUE(platform::MakeFolders(Path("a/b/c")));
    std::ofstream(Path("file")) << "x";
    EXPECT_FALSE(platform::MakeFolders(Path("file/sub")));
}

}  // namespace

namespace {

// 200003 bytes replace a 3-byte target completely.
TEST_F(Files, CopyFileReplacesTheTargetWhole) {
    std::ofstream(Path("from"), std::ios::binary) << std::string(200000, 'x') << "end";
    std::ofstream(Path("to"), std::ios::binary) << "old";
    EXPECT_TRUE(platform::CopyFile(Path("from"), Path("to")));
    EXPECT_EQ(Slurp(Path("to")), std::string(200000, 'x') + "end");
    // A source that cannot be read, or a target that cannot be written,
    // leaves the target as it was.
    EXPECT_FALSE(platform::CopyFile(Path("missing"), Path("to")));
    EXPECT_FALSE(platform::CopyFile(dir_, Path("to")));
    EXPECT_EQ(Slurp(Path("to")).size(), 200003u);
    fs::create_directories(Path("folder"));
    // A folder as target stays a folder, and a target in a missing folder fails.
    EXPECT_FALSE(platform::CopyFile(Path("from"), Path("folder")));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
    EXPECT_FALSE(platform::CopyFile(Path("from"), Path("nowhere/to")));
    // No name may contain ".XXXXXX", so failed copies leave no temporary behind.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".XXXXXX"), std::string::npos);
}

}  // namespace
