/*
 * Opens a pseudo-terminal pair in the constructor, puts the slave side in raw mode, keeps the
 * slave open and publishes it through a link in a new temporary folder. The members are set only
 * after every step has worked, and each failing step closes what the earlier ones opened, so Ok()
 * stays false with nothing held. Read and Write work on the non-blocking master and wait with
 * poll. Close undoes the constructor: link and folder first, then both descriptors; the destructor
 * calls it.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace platform {

PseudoTerminal::PseudoTerminal() {
    // O_NONBLOCK lets read and write on the master return at once; every wait is done by poll in
    // Read and Write.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) return;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return;
    }
    int keeper = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (keeper < 0 || ::tcgetattr(keeper, &t) != 0) {
        if (keeper >= 0) ::close(keeper);
        ::close(master);
        return;
    }
    // No echo and no line editing before the first byte crosses the line.
    ::cfmakeraw(&t);
    ::tcsetattr(keeper, TCSANOW, &t);
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string folder = (temp / "kavrel-line-XXXXXX").string();
    // mkdtemp rewrites the six X's in place inside folder's buffer, so afterwards folder holds the
    // name of the folder it created.
    if (error || !::mkdtemp(folder.data())) {
        ::close(keeper);
        ::close(master);
        return;
    }
    const std::string path = folder + "/line";
    if (::symlink(name, path.c_str()) != 0) {
        ::rmdir(folder.c_str());
        ::close(keeper);
        ::close(master);
        return;
    }
    // Only here do the members take the new values; any earlier return leaves master_ at -1.
    master_ = master;
    slave_keeper_ = keeper;
    folder_ = folder;
    slave_path_ = path;
}

PseudoTerminal::~PseudoTerminal() { Close(); }

void PseudoTerminal::Close() {
    // The path goes first, so no open through it can reach the device once
    // its number is free for another pair.
    if (!folder_.empty()) {
        ::unlink(slave_path_.c_str());
        ::rmdir(folder_.c_str());
        folder_.clear();
    }
    if (slave_keeper_ >= 0) ::close(slave_keeper_);
    if (master_ >= 0) ::close(master_);
    slave_keeper_ = master_ = -1;
}

int PseudoTerminal::Read(void* buffer, std::size_t n, int wait_ms) {
    if (master_ < 0 || n == 0) return 0;
    pollfd p{master_, POLLIN, 0};
    // A timeout, a poll error or an event without POLLIN, such as a hang-up with no data, all give
    // 0.
    if (::poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return 0;
    ssize_t got = ::read(master_, buffer, n);
    return got > 0 ? static_cast<int>(got) : 0;
}

bool PseudoTerminal::Write(const void* bytes, std::size_t n, int wait_ms) {
    using namespace std::chrono;
    if (master_ < 0) return false;
    // One deadline for all partial writes: wait_ms bounds the whole call, not each retry.
    auto deadline = steady_clock::now() + milliseconds(wait_ms);
    auto* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        ssize_t put = ::write(master_, p, n);
        if (put > 0) {
            p += put;
            n -= static_cast<std::size_t>(put);
            continue;
        }
        // EAGAIN means the line is full and EINTR an interrupted call, so both wait and retry; any
        // other error ends the call at once.
        if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd w{master_, POLLOUT, 0};
        ::poll(&w, 1, static_cast<int>(left));
    }
    return true;
}

}  // namespace platform
