/*
 * Wraps a non-blocking TCP descriptor in StreamSocket. Each method holds mutex_ for its whole run,
 * so connect, send, poll, receive and close never overlap on one socket. Each timed operation
 * fixes a steady-clock deadline once, and PollOne restarts poll after a signal with only the time
 * left, so signals do not lengthen the total wait. Sends pass MSG_NOSIGNAL, so a vanished peer
 * shows up as a short count. A test can make Open fail through creation_fails.
 */
#include "platform/socket.h"
#include "platform/testing/socket_faults.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

// While true, Open reports failure without creating a socket.
std::atomic<bool> creation_fails{false};

using Steady = std::chrono::steady_clock;

// Clamped at 0, so a poll after the deadline returns at once. Truncation turns 1.9 ms left into 1.
int MsLeft(Steady::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// poll() on one descriptor, restarted after a signal with the time left.
int PollOne(int fd, short events, Steady::time_point deadline, short* revents) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The result is >0 when ready, 0 on time-out, and <0 on a failure other than EINTR.
        int ready = ::poll(&p, 1, MsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        *revents = p.revents;
        return ready;
    }
}

}  // namespace

void FailSocketCreationForTest(bool fail) { creation_fails.store(fail); }

StreamSocket::~StreamSocket() { Close(); }

int StreamSocket::Handle() const {
    std::lock_guard<Mutex> lock(mutex_);
    return fd_;
}

void StreamSocket::Assign(int fd) {
    std::lock_guard<Mutex> lock(mutex_);
    // A plain close: sockets keep no record like the serial locks.
    if (fd_ != kClosedSocket && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

int StreamSocket::Close() {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedSocket) return -1;
    int fd = fd_;
    fd_ = kClosedSocket;
    return ::close(fd) == 0 ? 1 : 0;
}

bool StreamSocket::Open() {
    std::lock_guard<Mutex> lock(mutex_);
    // The old socket is closed even if creation then fails, leaving the variable at -1.
    if (fd_ != kClosedSocket) {
        ::close(fd_);
        fd_ = kClosedSocket;
    }
    if (creation_fails.load()) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

bool StreamSocket::Connect(const std::string& address, int port, int timeout_ms) {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedSocket || port < 1 || port > 65535) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton gives 1 only for valid dotted IPv4 text; a name such as "localhost" gives 0.
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return true;
    // On a non-blocking socket, EINPROGRESS and EINTR both mean the attempt continues in the
    // background.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    short revents = 0;
    auto deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
    // Writability means the attempt has finished, in success or in failure.
    if (PollOne(fd_, POLLOUT, deadline, &revents) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the outcome of the background connect; 0 means connected.
    return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int StreamSocket::Send(const void* bytes, std::size_t n, int timeout_ms) {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedSocket) return -1;
    auto deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
    const char* next = static_cast<const char*>(bytes);
    std::size_t sent = 0;
    while (sent < n) {
        // MSG_DONTWAIT keeps each send from blocking, and MSG_NOSIGNAL turns a vanished peer into
        // EPIPE.
        ssize_t put = ::send(fd_, next + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        // Any error other than a full buffer or a signal ends the loop with the partial count.
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        short revents = 0;
        // For example, n = 100 with 60 accepted before the buffer stays full past the deadline
        // returns 60.
        if (Steady::now() >= deadline || PollOne(fd_, POLLOUT, deadline, &revents) <= 0) break;
    }
    return static_cast<int>(sent);
}

SocketPoll StreamSocket::Poll(int timeout_us, bool error_state) {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedSocket) return SocketPoll::Failed;
    pollfd p{fd_, POLLIN, 0};
    // Splits microseconds into seconds and nanoseconds: 1500000 gives {1, 500000000}.
    timespec wait{timeout_us / 1000000, static_cast<long>(timeout_us % 1000000) * 1000};
    int ready = ::ppoll(&p, 1, &wait, nullptr);
    // A signal is reported as Nothing rather than retried.
    if (ready < 0) return errno == EINTR ? SocketPoll::Nothing : SocketPoll::Failed;
    if (ready == 0) return SocketPoll::Nothing;
    if (p.revents & POLLNVAL) return SocketPoll::Failed;
    // Without error_state, a socket whose only event is POLLERR falls through to Readable.
    if (error_state && (p.revents & POLLERR)) return SocketPoll::ErrorState;
    // A peer that has closed its side is readable: the receive reports it.
    return SocketPoll::Readable;
}

int StreamSocket::ReceiveAll(void* buffer, std::size_t n, int timeout_ms) {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedSocket) return -1;
    auto deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
    char* next = static_cast<char*>(buffer);
    std::size_t got = 0;
    // With n = 0 the loop never runs and 0 is returned.
    while (got < n) {
        ssize_t part = ::recv(fd_, next + got, n - got, MSG_DONTWAIT);
        if (part > 0) {
            got += static_cast<std::size_t>(part);
            continue;
        }
        if (part == 0) return -1;  // the peer closed the connection
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        short revents = 0;
        // Running out of time returns the partial count; only a poll failure returns -1.
        if (Steady::now() >= deadline) break;
        int ready = PollOne(fd_, POLLIN, deadline, &revents);
        if (ready < 0) return -1;
        if (ready == 0) break;
    }
    return static_cast<int>(got);
}

}  // namespace platform
