// Arbitrary bytes from the sender, through a local socket pair, to the
// command link's record readers. The first byte picks the reader (records
// with their sync, or the plain receive without it) and the buffer's
// capacity; the rest is the stream, which ends with the peer closing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/testing/test_system.h"
#include "workstation/links/command_link.h"

namespace {

constexpr int kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;

bool KnownResult(int r) {
    return r == 0 || r == kTransmitBadLength || r == kTransmitReceiveError || r == kTransmitPollError ||
           (r <= kTransmitSpecialA && r >= kTransmitSpecialE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TransmitClient* client = [] {
        // The byte reader's console line would drown the fuzzer's output.
        static platform::test::SilencedStdout silenced;
        TransmitClient* c = TransmitCreate();
        TransmitGlobalClient = c;
        return c;
    }();
    if (size == 0) return 0;
    const bool plain = data[0] & 1;
    const int capacity = (data[0] & 2) ? 16 : kTransmitMaxLength;
    static unsigned char buffer[kTransmitMaxLength + kGuard];

    int ours, theirs;
    if (!platform::test::LocalSocketPair(ours, theirs)) return 0;
    client->socket.Assign(ours);
    {
        platform::StreamSocket peer;
        peer.Assign(theirs);
        peer.Send(data + 1, size - 1, 0);
    }  // the peer closes
    std::memset(buffer, kGuardByte, sizeof buffer);
    for (int round = 0; round < 10000 && client->socket.IsOpen(); ++round) {
        int length = -1;
        int result = plain ? TransmitReceive(client, "127.0.0.1", 1, buffer, capacity, &length)
                           : TransmitReceiveRecord(buffer, capacity, &length);
        if (!KnownResult(result) || length < 0 || length > capacity) std::abort();
        if (result == 0 && plain && length == 0) break;  // nothing more waiting
    }
    for (int i = capacity; i < static_cast<int>(sizeof buffer); ++i)
        if (buffer[i] != kGuardByte) std::abort();
    client->socket.Close();
    return 0;
}
