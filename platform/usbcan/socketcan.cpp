/*
 * Connects the adapter library to a Linux CAN interface through a raw CAN socket. OpenSocketCan
 * checks the name, opens a non-blocking CAN_RAW socket and binds it to the interface's index. It
 * then hands the descriptor to SocketCanBackend, which owns it. The event loop polls Descriptor(),
 * Receive drains every queued frame and Send writes one. Both pass through ToSocketCanFrame and
 * FromSocketCanFrame, which let only standard data frames of up to 8 bytes through.
 */
#include "platform/usbcan/socketcan.h"

#include <linux/can/raw.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::usbcan {
namespace {

// Owns the bound socket for its whole life and closes it in the destructor, so nothing else may
// close the descriptor.
class SocketCanBackend : public CanBackend {
public:
    SocketCanBackend(int fd, std::string interface) : fd_(fd), interface_(std::move(interface)) {}
    ~SocketCanBackend() override { ::close(fd_); }

    int Descriptor() const override { return fd_; }
    // Reads until the socket would block and appends each frame that converts; extended, remote,
    // error and over-long frames are dropped without a word. Returns true once the queue is empty.
    // Any other receive error returns false, which the event thread takes as the bus being gone.
    bool Receive(std::vector<UcanMessage>& frames) override {
        for (;;) {
            can_frame frame;
            ssize_t got = ::recv(fd_, &frame, sizeof frame, MSG_DONTWAIT);
            if (got == static_cast<ssize_t>(sizeof frame)) {
                UcanMessage message;
                if (FromSocketCanFrame(frame, message)) frames.push_back(message);
                continue;
            }
            if (got >= 0) continue;  // a short read is no frame
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            return false;  // the interface went down or away
        }
    }
    // A message the module does not send gives a parameter error. A full kernel queue (EAGAIN,
    // EWOULDBLOCK, ENOBUFS) gives a full transmit queue. Any other error or partial write counts
    // as a disconnect.
    uint8_t Send(const UcanMessage& message) override {
        can_frame frame;
        if (!ToSocketCanFrame(message, frame)) return kUcanErrWrongParameter;
        ssize_t put = ::send(fd_, &frame, sizeof frame, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put == static_cast<ssize_t>(sizeof frame)) return kUcanOk;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return kUcanErrTransmitQueueFull;
        return kUcanErrDisconnected;
    }
    const char* Kind() const override { return "socketcan"; }
    const std::string& Channel() const override { return interface_; }

private:
    int fd_;
    std::string interface_;
};

}  // namespace

// Every check comes before the frame is touched, so on false the frame keeps its old contents.
bool ToSocketCanFrame(const UcanMessage& message, can_frame& frame) {
    if (message.frameFormat != kUcanStandardFrame || message.id > kUcanMaxStandardId ||
        message.length > kUcanMaxDataLength)
        return false;
    // Zeroing first clears the flag bits in can_id and the data past the length. With id 0x7FF and
    // length 3, data[3..7] become 0 even if the frame held bytes from an earlier message.
    std::memset(&frame, 0, sizeof frame);
    frame.can_id = message.id;
    frame.can_dlc = message.length;
    std::memcpy(frame.data, message.data, message.length);
    return true;
}

bool FromSocketCanFrame(const can_frame& frame, UcanMessage& message) {
    // A set extended, remote or error flag rules the frame out before its length is looked at.
    if (frame.can_id & (CAN_EFF_FLAG | CAN_RTR_FLAG | CAN_ERR_FLAG)) return false;
    if (frame.can_dlc > kUcanMaxDataLength) return false;
    message = UcanMessage{};
    message.id = frame.can_id & CAN_SFF_MASK;
    message.frameFormat = kUcanStandardFrame;
    message.length = frame.can_dlc;
    std::memcpy(message.data, frame.data, frame.can_dlc);
    return true;
}

// Refuses an empty name, one of IFNAMSIZ characters or more (no room for the terminator), and any
// holding a slash, blank, colon or embedded NUL. The last one matters because c_str() would
// silently cut the name at it.
bool ValidInterfaceName(const std::string& name) {
    if (name.empty() || name.size() >= IFNAMSIZ) return false;
    for (char c : name)
        if (c == '/' || c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '\0') return false;
    return true;
}

std::unique_ptr<CanBackend> OpenSocketCan(const std::string& interface) {
    if (!ValidInterfaceName(interface)) return nullptr;
    int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, CAN_RAW);
    if (fd < 0) return nullptr;
    // if_nametoindex returns 0 for an absent interface. For CAN_RAW, index 0 would bind to every
    // CAN interface, so 0 is refused below.
    const unsigned index = ::if_nametoindex(interface.c_str());
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    // The socket is closed here on either failure, since no backend owns it yet.
    if (index == 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketCanBackend>(fd, interface);
}

}  // namespace platform::usbcan
