/*
 * Carries CAN frames as fixed 14-byte records over Unix-domain stream sockets: EncodeSimBusFrame
 * writes a record and SimBusReader finds records again in any byte stream, skipping bytes that
 * cannot start one. OpenSimBus connects a node, a SimBusNode, whose Receive drains its socket
 * through its own reader and whose Send waits at most 100 ms on a full socket. SimBusHub listens
 * at the path; its Run thread polls an eventfd, the listener and every node, accepts new nodes,
 * keeps one reader per node, and relays each decoded frame to the other nodes and to the handler.
 * nodes_ is shared with callers of Send, Nodes and DropNodes under mutex_, and Stop must end the
 * thread before it closes anything.
 */
#include "platform/usbcan/sim_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

namespace platform::usbcan {
namespace {

// How long the hub waits on a node whose socket is full before shutting that node down.
constexpr int kSendWaitMs = 1000;

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps the last byte of sun_path as the terminating NUL, so the path must
    // be strictly shorter than sun_path.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Writes all of `n` bytes to a non-blocking socket, waiting while it is full:
// 1 written, 0 time-out, -1 the peer is gone.
int WriteAll(int fd, const uint8_t* bytes, std::size_t n, int wait_ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(wait_ms);
    while (n > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE; a zero or
        // would-block result falls through to the wait below.
        ssize_t put = ::send(fd, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            bytes += put;
            n -= static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        // Measured against one deadline, so several partial writes together still take no longer
        // than wait_ms.
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    return 1;
}

class SimBusNode : public CanBackend {
public:
    SimBusNode(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~SimBusNode() override { ::close(fd_); }

    int Descriptor() const override { return fd_; }
    bool Receive(std::vector<UcanMessage>& frames) override {
        uint8_t bytes[512];
        for (;;) {
            // Reads until the socket has nothing more, so every frame that arrived is appended
            // before returning.
            ssize_t got = ::recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0) {
                reader_.Feed(bytes, static_cast<std::size_t>(got));
                UcanMessage frame;
                while (reader_.Next(frame)) frames.push_back(frame);
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (got < 0 && errno == EINTR) continue;
            // got is 0 when the peer has closed the connection.
            return false;  // the hub closed the bus, or the socket failed
        }
    }
    uint8_t Send(const UcanMessage& frame) override {
        uint8_t bytes[kSimBusFrameSize];
        if (!EncodeSimBusFrame(frame, bytes)) return kUcanErrWrongParameter;
        // Waits up to 100 ms; a time-out means the hub is not reading, a -1 means it is gone.
        int result = WriteAll(fd_, bytes, sizeof bytes, 100);
        if (result > 0) return kUcanOk;
        return result == 0 ? kUcanErrTransmitQueueFull : kUcanErrDisconnected;
    }
    const char* Kind() const override { return "sim"; }
    const std::string& Channel() const override { return path_; }

private:
    int fd_;
    std::string path_;
    SimBusReader reader_;
};

}  // namespace

bool EncodeSimBusFrame(const UcanMessage& frame, uint8_t out[kSimBusFrameSize]) {
    if (frame.frameFormat != kUcanStandardFrame || frame.id > kUcanMaxStandardId ||
        frame.length > kUcanMaxDataLength)
        return false;
    // Zeroing first makes the data bytes past the length 0, as the wire format requires.
    std::memset(out, 0, kSimBusFrameSize);
    out[0] = kSimBusMagic0;
    out[1] = kSimBusMagic1;
    // Little-endian: identifier 0x123 gives byte 2 = 0x23 and byte 3 = 0x01.
    out[2] = static_cast<uint8_t>(frame.id & 0xFF);
    out[3] = static_cast<uint8_t>(frame.id >> 8);
    out[4] = frame.frameFormat;
    out[5] = frame.length;
    std::memcpy(out + 6, frame.data, frame.length);
    return true;
}

void SimBusReader::Feed(const uint8_t* bytes, std::size_t n) {
    // Drops the consumed front only once it is at least half the buffer, so bytes are moved
    // rarely; with 28 bytes buffered and start_ at 14, the first 14 are erased.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + n);
}

bool SimBusReader::Next(UcanMessage& frame) {
    // Fewer than 14 bytes left stay pending; a header that fails any check moves the start by one
    // byte, so a frame after garbage or a cut frame is still found.
    while (buffer_.size() - start_ >= kSimBusFrameSize) {
        const uint8_t* at = buffer_.data() + start_;
        const uint32_t id = at[2] | (static_cast<uint32_t>(at[3]) << 8);
        if (at[0] != kSimBusMagic0 || at[1] != kSimBusMagic1 || at[4] != kUcanStandardFrame ||
            at[5] > kUcanMaxDataLength || id > kUcanMaxStandardId) {
            ++start_;
            ++skipped_;
            continue;
        }
        // A fresh frame leaves data bytes past the length at 0.
        frame = UcanMessage{};
        frame.id = id;
        frame.frameFormat = at[4];
        frame.length = at[5];
        std::memcpy(frame.data, at + 6, frame.length);
        start_ += kSimBusFrameSize;
        return true;
    }
    return false;
}

std::unique_ptr<CanBackend> OpenSimBus(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return nullptr;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::make_unique<SimBusNode>(fd, path);
}

SimBusHub::SimBusHub(std::string path) : path_(std::move(path)) {
    sockaddr_un address;
    if (!MakeAddress(path_, address)) return;
    struct stat existing;
    // lstat does not follow a symbolic link; only a socket already at the path is removed,
    // anything else leaves the hub not Ok.
    if (::lstat(path_.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) return;
        ::unlink(path_.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    // Stop writes to this eventfd to wake Run out of its poll.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        ::close(fd);
        ::unlink(path_.c_str());
        return;
    }
    // Set last, so Ok is true only when both the listener and the eventfd exist.
    listener_ = fd;
}

SimBusHub::~SimBusHub() {
    Stop();
    if (wake_ >= 0) ::close(wake_);
}

void SimBusHub::Start(Handler handler) {
    // Ignored when the hub could not listen or its thread is already running.
    if (!Ok() || thread_.joinable()) return;
    handler_ = std::move(handler);
    stopping_.store(false);
    thread_ = std::thread([this] { Run(); });
}

void SimBusHub::Stop() {
    if (thread_.joinable()) {
        // Set before the wake-up so Run sees it right after poll returns.
        stopping_.store(true);
        uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    // After the join no other thread closes descriptors, so nodes are closed and the socket file
    // removed here.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : nodes_) ::close(fd);
    nodes_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.c_str());
        listener_ = -1;
    }
}

int SimBusHub::Send(const UcanMessage& frame) {
    uint8_t bytes[kSimBusFrameSize];
    // A frame the bus cannot carry reaches no node.
    if (!EncodeSimBusFrame(frame, bytes)) return 0;
    return SendToNodes(bytes, -1);
}

int SimBusHub::SendToNodes(const uint8_t* bytes, int from) {
    std::lock_guard<std::mutex> lock(mutex_);
    int reached = 0;
    for (int fd : nodes_) {
        // from is -1 for the hub's own sends, matching no descriptor.
        if (fd == from) continue;
        // A failed node is only shut down, not closed: Run then reads an end or error on it and
        // removes and closes it, so its descriptor cannot be reused while still listed.
        if (WriteAll(fd, bytes, kSimBusFrameSize, kSendWaitMs) > 0) ++reached;
        else ::shutdown(fd, SHUT_RDWR);
    }
    return reached;
}

int SimBusHub::Nodes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(nodes_.size());
}

void SimBusHub::DropNodes() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Run's next poll sees each node end and removes it.
    for (int fd : nodes_) ::shutdown(fd, SHUT_RDWR);
}

void SimBusHub::Run() {
    std::map<int, SimBusReader> readers;
    while (!stopping_.load()) {
        // Rebuilt every round because nodes come and go; index 0 is the eventfd and index 1 the
        // listener.
        std::vector<pollfd> waits{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int fd : nodes_) waits.push_back({fd, POLLIN, 0});
        }
        // An interrupted poll just starts the round again.
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) break;
        if (stopping_.load()) break;
        if (waits[0].revents) {
            uint64_t count;
            [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof count);
        }
        if (waits[1].revents & POLLIN) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                nodes_.push_back(fd);
                // One reader per node keeps a frame split over several reads.
                readers[fd] = SimBusReader{};
            }
        }
        for (std::size_t i = 2; i < waits.size(); ++i) {
            if (!waits[i].revents) continue;
            const int fd = waits[i].fd;
            uint8_t bytes[512];
            ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            // A return of 0 is the node closing; any other error also drops it.
            if (got <= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), fd), nodes_.end());
                readers.erase(fd);
                ::close(fd);
                continue;
            }
            SimBusReader& reader = readers[fd];
            reader.Feed(bytes, static_cast<std::size_t>(got));
            UcanMessage frame;
            while (reader.Next(frame)) {
                uint8_t encoded[kSimBusFrameSize];
                // Relays a freshly encoded frame, never the raw bytes, so skipped garbage does not
                // reach other nodes.
                EncodeSimBusFrame(frame, encoded);
                // Holds mutex_ while writing and may wait up to 1 s per full node before the
                // handler sees the frame.
                SendToNodes(encoded, fd);
                if (handler_) handler_(frame);
            }
        }
    }
}

}  // namespace platform::usbcan
