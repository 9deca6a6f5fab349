/*
 * Builds and parses the length-prefixed record stream and serves it to one client at a time over a
 * loopback TCP listener. Run, started by Start on its own thread, polls the listener and the
 * current connection every 10 ms. An accept replaces the connection; received bytes go to a log of
 * all traffic and to a per-connection buffer that is cut into records. Send, Vanish and the
 * getters run on other threads and share connection, buffers and callbacks under mutex_, while
 * generation_ lets Run drop a read aimed at a connection that changed meanwhile.
 */
#include "tools/command_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace commandsender {
namespace {

using Steady = std::chrono::steady_clock;

// Low byte first: 10000 (0x2710) becomes 10 27 00 00.
void PutLittleEndian(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetLittleEndian(const uint8_t* p) {
    // The top byte is widened to uint32_t before the 24-bit shift so the result is built in the
    // unsigned type.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Checks every 2 ms; the condition is tested at least once, so a zero timeout still succeeds when
// it already holds.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
    auto until = Steady::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (Steady::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

// The length is written as given, not taken from the payload, so a header can claim more or fewer
// bytes than follow.
Bytes RecordWithLength(uint32_t length, const Bytes& payload) {
    Bytes record(std::begin(kSync), std::end(kSync));
    PutLittleEndian(record, length);
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

Bytes Record(const Bytes& payload) { return RecordWithLength(static_cast<uint32_t>(payload.size()), payload); }

Bytes IntPayload(int32_t value, std::size_t length) {
    Bytes payload;
    PutLittleEndian(payload, static_cast<uint32_t>(value));
    // Value 100 with length 16 gives 64 00 00 00 and twelve zeros; a length below 4 cuts the
    // integer short, length 2 giving 64 00.
    payload.resize(length < 4 ? 4 : length, 0);
    payload.resize(length);
    return payload;
}

Bytes CommandPayload(uint8_t command) { return Bytes{command, 0, 0, 0}; }

Bytes Special(int index) {
    const SpecialPayload& s = kSpecialPayloads[index];
    // index must be 0 to 4, the entries of kSpecialPayloads.
    return IntPayload(s.marker, s.length);
}

Bytes Garbage(std::size_t n) {
    Bytes bytes(n);
    // The bytes cycle through 0x40 to 0x6F, which never includes 0x25, the first sync byte, so no
    // sync can start inside them.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(0x40 + i % 0x30);
    return bytes;
}

std::vector<RecordEvent> ParseRecordEvents(const Bytes& stream, std::size_t* used) {
    std::vector<RecordEvent> events;
    std::size_t at = 0;
    // A header needs 8 bytes, the sync and the length; a shorter tail is left unused for later
    // bytes to complete.
    while (at + 8 <= stream.size()) {
        if (std::memcmp(&stream[at], kSync, 4) != 0) {
            ++at;
            continue;
        }
        uint32_t length = GetLittleEndian(&stream[at + 4]);
        if (length > kMaxLength) {
            events.push_back({true, length, {}});
            // Only the sync is skipped, so scanning resumes at the length field and any sync
            // inside the claimed payload is still found; length 20000 gives a refused event with
            // no payload.
            at += 4;
            continue;
        }
        // An incomplete record stops the scan at its sync, so used points there and the caller
        // keeps it until more bytes arrive.
        if (at + 8 + length > stream.size()) break;
        events.push_back({false, length, Bytes(stream.begin() + at + 8, stream.begin() + at + 8 + length)});
        at += 8 + length;
    }
    // Skipped garbage counts as used, so it is discarded with the whole records.
    if (used) *used = at;
    return events;
}

std::vector<Bytes> ParseRecords(const Bytes& stream, std::size_t* used) {
    std::vector<Bytes> records;
    for (RecordEvent& event : ParseRecordEvents(stream, used))
        if (!event.refused) records.push_back(std::move(event.payload));
    return records;
}

std::string Describe(const Bytes& payload) {
    // Only the exact 4-byte forms are named; hello padded to more bytes is shown in hex.
    if (payload == IntPayload(kHello)) return "hello";
    if (payload == IntPayload(kBye)) return "bye";
    std::string text = std::to_string(payload.size()) + " bytes:";
    // Room for a space, two hex digits and the terminating zero.
    char hex[4];
    for (uint8_t b : payload) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    return text;
}

CommandSender::CommandSender(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t size = sizeof address;
    // getsockname reads back the port the system picked when port 0 was asked for.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        // On failure listener_ stays -1, so Ok is false and Start does nothing.
        return;
    }
    listener_ = fd;
    port_ = ntohs(address.sin_port);
}

CommandSender::~CommandSender() {
    Stop();
    if (listener_ >= 0) ::close(listener_);
}

void CommandSender::Start() {
    if (!Ok() || running_.exchange(true)) return;
    thread_ = std::thread([this] { Run(); });
}

void CommandSender::Stop() {
    // Run ends within one 10 ms poll after running_ clears; the connection is then closed under
    // the lock.
    if (running_.exchange(false) && thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    CloseConnection();
}

void CommandSender::CloseConnection() {
    if (connection_ < 0) return;
    ::shutdown(connection_, SHUT_RDWR);
    ::close(connection_);
    connection_ = -1;
    // Bumping the generation lets Run notice the close, and clearing pending_ keeps a half record
    // from reaching the next connection.
    ++generation_;
    pending_.clear();
}

bool CommandSender::WaitForConnections(int count, int timeout_ms) const {
    return WaitUntil([&] { return Connections() >= count; }, timeout_ms);
}

bool CommandSender::Connected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connection_ >= 0;
}

bool CommandSender::Send(const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_ < 0) return false;
    // The socket is non-blocking, so a full send buffer means waiting up to 10 ms for room and
    // retrying until the one-second deadline; mutex_ stays held throughout, so Run reads nothing
    // meanwhile.
    auto until = Steady::now() + std::chrono::seconds(1);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t put = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        // A zero return, EAGAIN, EWOULDBLOCK or EINTR means retry; any other error fails the send.
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (Steady::now() > until) return false;
        pollfd p{connection_, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

void CommandSender::Vanish() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseConnection();
}

Bytes CommandSender::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool CommandSender::WaitForReceived(std::size_t bytes, int timeout_ms) const {
    return WaitUntil([&] { return Received().size() >= bytes; }, timeout_ms);
}

void CommandSender::OnReceived(std::function<void(const Bytes&)> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_received_ = std::move(callback);
}

void CommandSender::OnRecord(std::function<void(const RecordEvent&)> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_record_ = std::move(callback);
}

std::vector<Bytes> CommandSender::ReceivedPayloads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

void CommandSender::Run() {
    while (running_.load()) {
        int connection;
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connection = connection_;
            generation = generation_;
        }
        pollfd p[2] = {{listener_, POLLIN, 0}, {connection, POLLIN, 0}};
        // Polls a snapshot without the lock so Send and the getters are not held up; the 10 ms
        // timeout keeps running_ checked.
        if (::poll(p, connection >= 0 ? 2 : 1, 10) <= 0) continue;
        if (p[0].revents & POLLIN) {
            int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                // The old connection is closed first, bumping the generation once for the close
                // and again for the new one.
                CloseConnection();
                connection_ = accepted;
                ++generation_;
                pending_.clear();
                // Counts every accept, not the connections open now.
                connections_.fetch_add(1);
            }
            continue;
        }
        // Hang-ups and errors also lead to recv, which then returns 0 or fails and closes the
        // connection.
        if (connection < 0 || !(p[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::function<void(const Bytes&)> callback;
        std::function<void(const RecordEvent&)> record_callback;
        std::vector<RecordEvent> events;
        Bytes piece;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The connection may have been closed or replaced since the poll.
            if (generation != generation_) continue;
            uint8_t buffer[4096];
            ssize_t got = ::recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) {
                // 0 means the peer closed; EAGAIN and EINTR only skip this round.
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) CloseConnection();
                continue;
            }
            piece.assign(buffer, buffer + got);
            received_.insert(received_.end(), piece.begin(), piece.end());
            callback = on_received_;
            // The records of this connection, as far as they are whole.
            pending_.insert(pending_.end(), piece.begin(), piece.end());
            std::size_t used = 0;
            events = ParseRecordEvents(pending_, &used);
            for (const RecordEvent& event : events)
                if (!event.refused) records_.push_back(event.payload);
            // Whole records and skipped bytes leave pending_; the incomplete tail waits for the
            // next piece.
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
            record_callback = on_record_;
        }
        // Callbacks run after the lock is released, so they may call Send or the getters.
        if (callback) callback(piece);
        if (record_callback)
            for (const RecordEvent& event : events) record_callback(event);
    }
}

}  // namespace commandsender
