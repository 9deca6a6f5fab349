// What replacing a file does to the process and to the disk, seen from the
// system calls: this program puts its own umask and fsync in front of the C
// library's (the platform library calls them through the dynamic linker, so
// it calls these), which record what they were asked and then do it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/testing/temp_folder.h"

namespace {

// Calls of umask that changed the process's mask, if only for a moment.
std::atomic<int> umask_changes{0};

std::mutex synced_mutex;
struct Synced {
    dev_t device;
    ino_t inode;
    bool folder;
};
std::vector<Synced> synced;
// Runs inside an fsync of a folder, before the folder is synced.
std::function<void()> on_folder_sync;

}  // namespace

extern "C" mode_t umask(mode_t mask) {
    const mode_t old = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if (old != mask) ++umask_changes;
    return old;
}

extern "C" int fsync(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(synced_mutex);
            synced.push_back({st.st_dev, st.st_ino, S_ISDIR(st.st_mode)});
            if (S_ISDIR(st.st_mode)) hook = on_folder_sync;
        }
        if (hook) hook();
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// The mask as the kernel tells it, without changing it.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    ADD_FAILURE() << "no Umask line in /proc/self/status";
    return 022;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplaceFileCalls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        std::lock_guard<std::mutex> lock(synced_mutex);
        synced.clear();
        on_folder_sync = {};
    }
    void TearDown() override {
        std::lock_guard<std::mutex> lock(synced_mutex);
        on_folder_sync = {};
    }
    platform::test::TempFolder folder_{"kavrel-replace"};
};

// The process's umask belongs to every thread: a file another thread creates
// while a replacement runs must get the mode that the umask gives it, so the
// replacement never changes the mask, not even to read it. The replaced
// file still gets the usual mode, 0666 less the umask.
TEST_F(ReplaceFileCalls, TheProcesssUmaskIsNeverChangedAndTheFileGetsTheUsualMode) {
    const mode_t mask = ProcessUmask();
    const int changes_before = umask_changes.load();
    const std::string file = folder_.Join("params.bin");
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("first")));
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("second")));
    ASSERT_TRUE(platform::CopyFile(file, folder_.Join("copy.bin")));
    EXPECT_EQ(umask_changes.load(), changes_before);
    EXPECT_EQ(ProcessUmask(), mask);
    for (const char* name : {"params.bin", "copy.bin"}) {
        struct stat st;
        ASSERT_EQ(::stat(folder_.Join(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name;
    }

    // A thread that creates files all the while finds the mask in place.
    std::atomic<bool> done{false};
    std::atomic<int> wide{0};
    std::thread creator([&] {
        for (int i = 0; !done.load(); ++i) {
            const std::string other = folder_.Join("other" + std::to_string(i % 8));
            ::unlink(other.c_str());
            const int fd = ::open(other.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) != (0666 & ~mask)) ++wide;
            if (fd >= 0) ::close(fd);
        }
    });
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(platform::ReplaceFile(file, std::to_string(i)));
    done = true;
    creator.join();
    EXPECT_EQ(wide.load(), 0);
}

// The new contents are synced before the rename, and the folder after it, so
// that a crash right after a save finds the file under its name with the
// new contents, never the old ones nor none.
TEST_F(ReplaceFileCalls, TheFolderIsSyncedAfterTheRename) {
    const std::string file = folder_.Join("GlobalParams.txt");
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("old")));
    std::vector<std::string> seen_at_folder_sync;
    {
        std::lock_guard<std::mutex> lock(synced_mutex);
        synced.clear();
        on_folder_sync = [&] { seen_at_folder_sync.push_back(Slurp(file)); };
    }
    ASSERT_TRUE(platform::ReplaceFile(file, std::string_view("new")));
    struct stat folder_stat, file_stat;
    ASSERT_EQ(::stat(folder_.Path().c_str(), &folder_stat), 0);
    ASSERT_EQ(::stat(file.c_str(), &file_stat), 0);
    std::lock_guard<std::mutex> lock(synced_mutex);
    bool file_synced = false, folder_synced = false;
    for (const Synced& s : synced) {
        if (!s.folder && s.device == file_stat.st_dev && s.inode == file_stat.st_ino) file_synced = true;
        if (s.folder && s.device == folder_stat.st_dev && s.inode == folder_stat.st_ino) folder_synced = true;
    }
    EXPECT_TRUE(file_synced) << "the new contents";
    EXPECT_TRUE(folder_synced) << "the folder that holds the new name";
    EXPECT_EQ(seen_at_folder_sync, std::vector<std::string>{"new"}) << "the folder is synced after the rename";
}

}  // namespace
