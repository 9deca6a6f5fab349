/*
 * Thin POSIX wrappers for tests. The standard-output classes flush, keep a dup of descriptor 1 and
 * dup2 another descriptor over it, and the destructor puts the kept one back. The rest wrap pipe,
 * rlimit, socketpair, /proc and poll.
 */
#include "platform/testing/test_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace platform::test {

long ProcessId() { return static_cast<long>(getpid()); }

SilencedStdout::SilencedStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
}

SilencedStdout::~SilencedStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
}

namespace {

// Standard output onto `fd`, which is closed; the earlier one, kept, or -1.
int RedirectStdout(int fd) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    // When open failed (fd is -1), output stays where it was, but the dup is still returned and
    // later restored.
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    return saved;
}

void RestoreStdout(int saved) {
    std::fflush(stdout);
    if (saved < 0) return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

}  // namespace

StdoutToFile::StdoutToFile(const char* path)
    : saved_(RedirectStdout(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600))) {}

StdoutToFile::~StdoutToFile() { RestoreStdout(saved_); }

StdoutToPipe::StdoutToPipe() {
    int ends[2];
    if (pipe(ends) != 0) return;
    // Draining keeps writes to standard output from blocking on a full pipe. read returns 0 only
    // once every writing end is closed, which happens when RestoreStdout dup2s over descriptor 1.
    reader_ = std::thread([fd = ends[0]] {
        char buffer[65536];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    });
    saved_ = RedirectStdout(ends[1]);
}

StdoutToPipe::~StdoutToPipe() {
    // Putting the old output back closes the pipe's writing end: the reader
    // sees its end.
    RestoreStdout(saved_);
    if (reader_.joinable()) reader_.join();
}

int OpenNullDescriptor() { return open("/dev/null", O_RDWR); }

bool HoldTerminalOutput(int fd) { return tcflow(fd, TCOOFF) == 0; }

AddressSpaceLimit::AddressSpaceLimit(std::size_t headroom) {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return;
    const bool read = std::fscanf(statm, "%ld", &pages) == 1;
    std::fclose(statm);
    rlimit limit{};
    if (!read || getrlimit(RLIMIT_AS, &limit) != 0) return;
    earlier_ = limit.rlim_cur;
    // The soft limit is the current size (statm's first field, in pages) times the page size, plus
    // headroom. For example, 10000 pages of 4096 bytes with a headroom of 1000000 gives 41960000
    // bytes.
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    ok_ = setrlimit(RLIMIT_AS, &limit) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() {
    if (!ok_) return;
    rlimit limit{};
    // Only the soft limit is put back; the hard limit is read again so that setrlimit leaves it
    // unchanged.
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(earlier_);
    setrlimit(RLIMIT_AS, &limit);
}

bool LocalSocketPair(int& first, int& second) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return false;
    first = fds[0];
    second = fds[1];
    return true;
}

int OpenDescriptorCount() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    int count = 0;
    while (dirent* entry = readdir(fds))
        if (entry->d_name[0] != '.') ++count;
    closedir(fds);
    return count - 1;  // the listing's own descriptor
}

bool WaitForInput(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    // True only when poll reports one ready descriptor with POLLIN set; a time-out (0) or an error
    // (-1) gives false.
    return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace platform::test
