/*
 * Implements a TCP link to one peer through a single global client, which connects on demand to
 * the peer address and port held in atomics. The locked calls take TransmitLinkMutex with a
 * timeout before touching that client. A sent record is the sync bytes, a four-byte little-endian
 * length at offset 4, then the payload. TransmitReceive reads length and payload directly, while
 * TransmitReceiveRecord first hunts for the sync bytes one byte at a time. Failures close the
 * socket, so the next call reconnects, and some payloads are mapped to special result codes by
 * their first word and length.
 */
#include "workstation/links/command_link.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/console.h"

// Used by the locked calls and by TransmitReceiveRecord. TransmitDestroy clears it only if it
// still points at the client being destroyed.
std::atomic<TransmitClient*> TransmitGlobalClient{nullptr};
platform::Mutex TransmitLinkMutex;
// The peer address as a 32-bit value, turned into dotted text for each call by
// TransmitAddressText.
std::atomic<uint32_t> TransmitPeerAddress{kTransmitDefaultAddress};
std::atomic<int> TransmitPeerPort{kTransmitDefaultPort};

namespace {

std::atomic<bool> sockets_started{false};
// TransmitDisconnect sends its bye through TransmitSendLocked, and a failed send there calls
// TransmitDisconnect again. This flag makes that nested call return at once.
std::atomic<bool> disconnect_in_progress{false};

constexpr const char* kCannotLockText = "(7122739)Internal error:can't lock";

// A payload matches when its first four bytes, read as a little-endian int32, equal marker. If
// exact is set, the length must also equal min_length; otherwise it must be at least min_length.
struct SpecialPayload {
    int min_length;  // the length, or one above the least length
    bool exact;
    int32_t marker;
    int result;
};
// For example, a 16-byte payload starting with 1234320 gives kTransmitSpecialA, and a 20-byte one
// starting with 1234323 gives kTransmitSpecialD. A 16-byte payload starting with 1234322 matches
// nothing, since C needs exactly 200 bytes.
constexpr SpecialPayload kSpecialPayloads[] = {
    {16, true, 1234320, kTransmitSpecialA},  {16, true, 1234321, kTransmitSpecialB},
    {200, true, 1234322, kTransmitSpecialC}, {9, false, 1234323, kTransmitSpecialD},
    {9, false, 1234324, kTransmitSpecialE},
};

// p[3] is widened before the shift by 24 so that its top bit cannot reach the sign of an int. For
// example, bytes 01 02 00 00 give 0x0201 = 513.
uint32_t LittleEndian(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLittleEndian(unsigned char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Creates and connects the client's socket unless it is connected: 0, -2
// or -3 (the socket opened for it is closed again).
int ConnectOnDemand(TransmitClient* client, const char* address, int port) {
    if (client->socket.IsOpen()) return kTransmitOk;
    if (!client->socket.Open()) return kTransmitNoSocket;
    // A null address is passed on as an empty string.
    if (!client->socket.Connect(address ? address : "", port, kTransmitConnectTimeoutMs)) {
        client->socket.Close();
        return kTransmitCannotConnect;
    }
    return kTransmitOk;
}

// The length and payload of a record whose start has been read, both
// within the record's time: 0, -4 or -5; a failure closes the socket.
int ReadLengthAndPayload(platform::StreamSocket& socket, void* buffer, int capacity, int* length) {
    using Steady = std::chrono::steady_clock;
    // One deadline covers both reads, so the payload gets only what remains of
    // kTransmitRecordTimeoutMs after the length has arrived.
    const auto deadline = Steady::now() + std::chrono::milliseconds(kTransmitRecordTimeoutMs);
    unsigned char bytes[4];
    if (socket.ReceiveAll(bytes, sizeof bytes, kTransmitRecordTimeoutMs) != 4) {
        socket.Close();
        return kTransmitBadLength;
    }
    uint32_t n = LittleEndian(bytes);
    // A length over the maximum or the caller's capacity closes the socket, so the next call
    // reconnects instead of reading this record's payload as a new length.
    if (n > static_cast<uint32_t>(kTransmitMaxLength) || capacity < 0 || n > static_cast<uint32_t>(capacity)) {
        socket.Close();
        return kTransmitBadLength;
    }
    // Once the deadline has passed, the payload read gets a timeout of 0.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (socket.ReceiveAll(buffer, n, left > 0 ? static_cast<int>(left) : 0) != static_cast<int>(n)) {
        socket.Close();
        return kTransmitReceiveError;
    }
    *length = static_cast<int>(n);
    return kTransmitOk;
}

// Payloads shorter than four bytes carry no marker. Otherwise the first table entry that fits
// wins, and no match gives kTransmitOk.
int SpecialResult(const unsigned char* payload, int length) {
    if (length < 4) return kTransmitOk;
    int32_t first = static_cast<int32_t>(LittleEndian(payload));
    for (const SpecialPayload& s : kSpecialPayloads) {
        bool length_fits = s.exact ? length == s.min_length : length >= s.min_length;
        if (length_fits && first == s.marker) return s.result;
    }
    return kTransmitOk;
}

}  // namespace

// Only sets the flag; it never fails.
int TransmitStartup() {
    sockets_started.store(true);
    return kTransmitOk;
}

void TransmitCleanup() { sockets_started.store(false); }

bool TransmitSocketsStarted() { return sockets_started.load(); }

// Returns a new client without making it the global one.
TransmitClient* TransmitCreate() {
    if (TransmitStartup() != kTransmitOk) return nullptr;
    return new TransmitClient;
}

// Disconnects while the client is still valid, then clears the global pointer only if it still
// holds this client, and frees it.
void TransmitDestroy(TransmitClient* client) {
    if (!client) return;
    TransmitDisconnect(client);
    TransmitCleanup();
    TransmitClient* expected = client;
    TransmitGlobalClient.compare_exchange_strong(expected, nullptr);
    delete client;
}

// Sends only while this client is not connected. The hello goes through TransmitSendLocked, so it
// is sent to the global client and the stored peer.
int TransmitHello(TransmitClient* client) {
    if (!client) return kTransmitNoClient;
    if (client->socket.IsOpen()) return kTransmitOk;
    unsigned char hello[4];
    PutLittleEndian(hello, static_cast<uint32_t>(kTransmitHello));
    return TransmitSendLocked(hello, sizeof hello);
}

void TransmitDisconnect(TransmitClient* client) {
    if (disconnect_in_progress.exchange(true)) return;
    if (client && client->socket.IsOpen()) {
        unsigned char bye[4];
        PutLittleEndian(bye, static_cast<uint32_t>(kTransmitBye));
        TransmitSendLocked(bye, sizeof bye);
        client->socket.Close();
    }
    disconnect_in_progress.store(false);
}

// The payload is copied into a fixed buffer of kTransmitSendBufferSize after the header. A short
// send disconnects and returns kTransmitBadLength.
int TransmitSend(TransmitClient* client, const char* address, int port, const void* payload, int length) {
    if (!client) return kTransmitNoClient;
    if (length < 0 || length > kTransmitMaxSendPayload || (length > 0 && !payload)) return kTransmitBadLength;
    if (int connected = ConnectOnDemand(client, address, port); connected != kTransmitOk) return connected;
    std::array<unsigned char, kTransmitSendBufferSize> record;
    std::memcpy(record.data(), kTransmitSync, sizeof kTransmitSync);
    PutLittleEndian(record.data() + 4, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(record.data() + kTransmitHeaderSize, payload, static_cast<size_t>(length));
    const int total = kTransmitHeaderSize + length;
    if (client->socket.Send(record.data(), static_cast<size_t>(total), kTransmitSendTimeoutMs) != total) {
        TransmitDisconnect(client);
        return kTransmitBadLength;
    }
    return kTransmitOk;
}

// If the lock is not taken within kTransmitLockWaitMs, the text goes to the hook and the call
// returns kTransmitCannotLock.
int TransmitSendLocked(const void* payload, int length) {
    platform::SingleLock lock(TransmitLinkMutex);
    if (!lock.Lock(kTransmitLockWaitMs)) {
        InternalErrorHook(kCannotLockText);
        return kTransmitCannotLock;
    }
    std::string address = TransmitAddressText(TransmitPeerAddress.load());
    return TransmitSend(TransmitGlobalClient.load(), address.c_str(), TransmitPeerPort.load(), payload, length);
}

// When nothing is waiting, the result is kTransmitOk with length 0, so Ok alone does not mean a
// record arrived.
int TransmitReceive(TransmitClient* client, const char* address, int port, void* buffer, int capacity,
                    int* length) {
    *length = 0;
    if (!client) return kTransmitNoClient;
    if (int connected = ConnectOnDemand(client, address, port); connected != kTransmitOk) return connected;
    switch (client->socket.Poll(kTransmitPollMicroseconds, /*error_state=*/false)) {
        case platform::SocketPoll::Nothing: return kTransmitOk;
        case platform::SocketPoll::Readable: break;
        default:
            client->socket.Close();
            return kTransmitPollError;
    }
    return ReadLengthAndPayload(client->socket, buffer, capacity, length);
}

int TransmitReceiveLocked(void* buffer, int capacity, int* length) {
    *length = 0;
    platform::SingleLock lock(TransmitLinkMutex);
    if (!lock.Lock(kTransmitLockWaitMs)) {
        InternalErrorHook(kCannotLockText);
        return kTransmitCannotLock;
    }
    std::string address = TransmitAddressText(TransmitPeerAddress.load());
    return TransmitReceive(TransmitGlobalClient.load(), address.c_str(), TransmitPeerPort.load(), buffer, capacity,
                           length);
}

// Polls up to kTransmitReadBytePolls times. An error state, or a read showing the peer has closed,
// falls out of the switch to close the socket, print the error and return
// kTransmitConnectionError.
int TransmitReadByte(platform::StreamSocket* socket, unsigned char* byte) {
    if (!socket->IsOpen()) return kTransmitNoClient;
    for (int poll = 0; poll < kTransmitReadBytePolls; ++poll) {
        switch (socket->Poll(kTransmitPollMicroseconds, /*error_state=*/true)) {
            case platform::SocketPoll::Nothing: continue;
            case platform::SocketPoll::Failed:
                socket->Close();
                return kTransmitPollError;
            case platform::SocketPoll::ErrorState: break;
            case platform::SocketPoll::Readable: {
                int got = socket->ReceiveAll(byte, 1, 0);
                if (got == 1) return kTransmitOk;
                if (got == 0) continue;  // readable, yet nothing to take
                break;                   // the peer closed the connection
            }
        }
        socket->Close();
        platform::ConsoleWrite("Error at connection with sender\n", platform::Codepage::Cp1251,
                               platform::ConsoleStream::Out);
        return kTransmitConnectionError;
    }
    return kTransmitNothingArrived;
}

// i counts matched bytes, and from index m on, any byte is accepted. With pattern AB and stream A
// A B, the second A breaks the match and is dropped. B then fails against A, so that stream never
// syncs within it.
int TransmitWaitSync(platform::StreamSocket* socket, unsigned char* buffer, int wanted, int budget,
                     const unsigned char* pattern, int m) {
    if (!socket->IsOpen()) return kTransmitNoClient;
    int i = 0;
    for (int j = 0; j < budget;) {
        if (int read = TransmitReadByte(socket, &buffer[i]); read != kTransmitOk) return read;
        // A byte that breaks the match is dropped, not tried again as the
        // first byte of the pattern.
        if (i >= m || buffer[i] == pattern[i]) ++i;
        else i = 0;
        ++j;
        if (i >= wanted) return kTransmitOk;
    }
    return kTransmitSyncNotFound;
}

// Any failure to find the sync bytes is returned as kTransmitPollError, whatever the cause was.
int TransmitReceiveRecord(void* buffer, int capacity, int* length) {
    *length = 0;
    TransmitClient* client = TransmitGlobalClient.load();
    if (!client) return kTransmitNoClient;
    unsigned char sync[sizeof kTransmitSync];
    if (TransmitWaitSync(&client->socket, sync, sizeof sync, kTransmitSyncBudget, kTransmitSync, sizeof sync) !=
        kTransmitOk)
        return kTransmitPollError;
    if (int read = ReadLengthAndPayload(client->socket, buffer, capacity, length); read != kTransmitOk) return read;
    return SpecialResult(static_cast<const unsigned char*>(buffer), *length);
}

// Returns the text unchanged.
const char* InternalErrorHook(const char* text) { return text; }

std::string TransmitAddressText(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}
