// The simulated CAN bus: nodes connect to one Unix-domain stream socket,
// whose owner (the hub, run by the CAN pump simulator) passes every frame a
// node sends to all the other nodes and to its own handler.
//
// On the socket each frame is kSimBusFrameSize bytes:
//   0-1  'K' 'C'
//   2-3  identifier, little-endian, 11 bits
//   4    frame format, 0 (standard)
//   5    data length, 0 to 8
//   6-13 data bytes; those past the length are 0
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/usbcan/can_backend.h"

namespace platform::usbcan {

constexpr std::size_t kSimBusFrameSize = 14;
constexpr uint8_t kSimBusMagic0 = 'K';
constexpr uint8_t kSimBusMagic1 = 'C';

// False for a frame the bus does not carry (not standard, identifier past 11
// bits, more than 8 data bytes).
bool EncodeSimBusFrame(const UcanMessage& frame, uint8_t out[kSimBusFrameSize]);

// Cuts a received byte stream into frames. Bytes that cannot start a valid
// frame are skipped one at a time, so the reader finds the next frame after
// garbage or a frame cut short.
class SimBusReader {
public:
    void Feed(const uint8_t* bytes, std::size_t n);
    // The next whole frame; false when none is complete yet.
    bool Next(UcanMessage& frame);
    std::size_t Skipped() const { return skipped_; }
    std::size_t Pending() const { return buffer_.size() - start_; }

private:
    std::vector<uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t skipped_ = 0;
};

// A node's connection to the bus at `path`; null when nothing listens there.
std::unique_ptr<CanBackend> OpenSimBus(const std::string& path);

// The bus itself: listens at a path and relays frames between its nodes.
class SimBusHub {
public:
    using Handler = std::function<void(const UcanMessage&)>;
    // Listens at `path`; a socket left there by an earlier hub is replaced,
    // anything else at that path is left alone and Ok() is false.
    explicit SimBusHub(std::string path);
    ~SimBusHub();
    SimBusHub(const SimBusHub&) = delete;
    SimBusHub& operator=(const SimBusHub&) = delete;

    bool Ok() const { return listener_ >= 0; }
    const std::string& Path() const { return path_; }
    // Starts relaying; `handler` gets every frame a node sends, on the hub's
    // thread.
    void Start(Handler handler);
    // Ends the thread, drops every node and removes the socket.
    void Stop();
    // Sends a frame to every node, waiting while a node's socket is full (up
    // to 1 s; a node that takes nothing that long is dropped). The number of
    // nodes reached.
    int Send(const UcanMessage& frame);
    int Nodes() const;
    // Closes every node's connection, as if the bus had gone away.
    void DropNodes();

private:
    void Run();
    // Writes to every node but `from`; a node that takes nothing for 1 s is
    // shut down (the hub's thread closes it).
    int SendToNodes(const uint8_t* bytes, int from);

    std::string path_;
    int listener_ = -1;
    int wake_ = -1;
    Handler handler_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;  // nodes_ and every write to a node
    std::vector<int> nodes_;    // only the hub's thread closes them
};

}  // namespace platform::usbcan
