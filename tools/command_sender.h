// The sender: the peer of the workstation's TCP command link. It listens on
// a loopback port, takes one connection at a time (a new one replaces the
// old), writes down every byte the client sends, and sends records on
// request: cuff start and stop commands, the payloads the client reports
// with codes of their own, and faulty streams (records cut short, a length
// out of range, bytes before the sync, a connection that vanishes).
//
// The wire format is written out here on its own, as a peer program would
// have it, so that a wrong constant on the client's side shows in the tests.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace commandsender {

using Bytes = std::vector<uint8_t>;

// A record: the sync, the payload length (32 bits, little-endian) and the
// payload.
constexpr uint8_t kSync[4] = {0x25, 0x3D, 0x0F, 0x3E};
constexpr uint32_t kMaxLength = 10000;
// The client's own payloads, one 32-bit integer each.
constexpr int32_t kHello = 100;
constexpr int32_t kBye = 101;
// First payload byte of the cuff commands.
constexpr uint8_t kStartCuff = 1;
constexpr uint8_t kStopCuff = 2;

// The payloads that the client reports with a code of its own (-100 to
// -104, in this order): their length and first 32-bit integer.
struct SpecialPayload {
    uint32_t length;
    int32_t marker;
};
constexpr SpecialPayload kSpecialPayloads[5] = {
    {16, 1234320}, {16, 1234321}, {200, 1234322}, {12, 1234323}, {12, 1234324}};

// A record around the payload.
Bytes Record(const Bytes& payload);
// The sync and any length, followed by `payload` whatever its size.
Bytes RecordWithLength(uint32_t length, const Bytes& payload);
// `value` as a little-endian 32-bit integer, padded with zeros to `length`.
Bytes IntPayload(int32_t value, std::size_t length = 4);
// A 4-byte command payload whose first byte is `command`.
Bytes CommandPayload(uint8_t command);
// Special payload 0 to 4 (the client's -100 to -104).
Bytes Special(int index);
// n bytes that never begin the sync.
Bytes Garbage(std::size_t n);
// One whole record of a stream, or a header whose length is refused
// (above kMaxLength; its record is not taken, and no payload).
struct RecordEvent {
    bool refused = false;
    uint32_t length = 0;
    Bytes payload;
};
// The records of a stream and its refused headers, in their order, as far as
// they are whole; bytes that do not begin a sync are skipped. `used` gets
// the count of bytes dealt with (what follows them may still become a
// record).
std::vector<RecordEvent> ParseRecordEvents(const Bytes& stream, std::size_t* used = nullptr);
// The payloads of the whole records alone.
std::vector<Bytes> ParseRecords(const Bytes& stream, std::size_t* used = nullptr);
// "hello", "bye", or the payload's bytes in hexadecimal.
std::string Describe(const Bytes& payload);

class CommandSender {
public:
    // Listens on 127.0.0.1:port; 0 takes a free port.
    explicit CommandSender(int port = 0);
    ~CommandSender();
    CommandSender(const CommandSender&) = delete;
    CommandSender& operator=(const CommandSender&) = delete;

    bool Ok() const { return listener_ >= 0; }
    int Port() const { return port_; }
    void Start();
    void Stop();

    // Connections accepted so far.
    int Connections() const { return connections_.load(); }
    bool WaitForConnections(int count, int timeout_ms) const;
    bool Connected() const;

    // Writes the bytes on the current connection: false when there is none
    // or it did not take them all within a second.
    bool Send(const Bytes& bytes);
    // Closes the current connection at once.
    void Vanish();

    // Every byte received, over all connections, in order.
    Bytes Received() const;
    // The whole records received, each taken from the bytes of one
    // connection: every connection starts with nothing pending, so that a
    // record a client left half sent never takes the next client's bytes.
    std::vector<Bytes> ReceivedPayloads() const;
    bool WaitForReceived(std::size_t bytes, int timeout_ms) const;
    // Called on the sender's thread for every piece received.
    void OnReceived(std::function<void(const Bytes&)> callback);
    // Called on the sender's thread for every whole record of a connection
    // and for every header it refuses.
    void OnRecord(std::function<void(const RecordEvent&)> callback);

private:
    void Run();
    void CloseConnection();  // with mutex_ held

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;  // everything below
    int connection_ = -1;
    uint64_t generation_ = 0;  // grows with every connection change
    Bytes received_;
    Bytes pending_;  // of the current connection, not yet a whole record
    std::vector<Bytes> records_;
    std::function<void(const Bytes&)> on_received_;
    std::function<void(const RecordEvent&)> on_record_;
};

}  // namespace commandsender
