// Stream sockets for the TCP command link. A link keeps its connection in a
// StreamSocket variable, which every operation re-reads under its lock, so
// a descriptor closed by one thread is never used by another. Every wait has
// a time-out, and a peer that has gone away never raises SIGPIPE.
#pragma once
#include <cstddef>
#include <string>

#include "platform/sync.h"

namespace platform {

constexpr int kClosedSocket = -1;

enum class SocketPoll {
    Nothing,     // no event within the time-out
    Readable,    // bytes have arrived, or the peer has closed its side
    ErrorState,  // an error is pending on the socket (asked for only)
    Failed,      // the poll itself failed, or the variable is closed
};

class StreamSocket {
public:
    StreamSocket() = default;
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    int Handle() const;
    bool IsOpen() const { return Handle() != kClosedSocket; }
    // Keeps `fd` from now on; a socket still open is closed first.
    void Assign(int fd);
    // -1 when already closed; otherwise the variable becomes -1 first and
    // the result is 1 when the descriptor was closed, 0 when closing failed.
    int Close();

    // Creates a TCP socket in the variable (an open one is closed first):
    // false when none could be made.
    bool Open();
    // Connects the open socket to `address` (dotted IPv4 text) and `port`
    // within `timeout_ms`: false when the address is not one, the peer
    // refuses or does not answer in time. The socket stays open either way.
    bool Connect(const std::string& address, int port, int timeout_ms);

    // Sends the n bytes, waiting up to `timeout_ms` in all while the line is
    // full: the count sent (n when all went out), -1 when the variable is
    // closed. A vanished peer makes it send fewer, never a signal.
    int Send(const void* bytes, std::size_t n, int timeout_ms);

    // Waits up to `timeout_us` microseconds for bytes to read and, with
    // `error_state`, for a pending error.
    SocketPoll Poll(int timeout_us, bool error_state);

    // Receives exactly n bytes, across as many receives as it takes, within
    // `timeout_ms` in all: n; fewer when the time ran out; -1 when the peer
    // closed the connection, a receive failed or the variable is closed.
    int ReceiveAll(void* buffer, std::size_t n, int timeout_ms);

private:
    mutable Mutex mutex_;
    int fd_ = kClosedSocket;
};

}  // namespace platform
