// The command link's client against the sender on the loopback interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "platform/testing/socket_faults.h"
#include "platform/testing/test_system.h"
#include "tools/command_sender.h"
#include "workstation/links/command_link.h"

namespace {

using namespace std::chrono;
using commandsender::Bytes;
using commandsender::CommandSender;
namespace cs = commandsender;

// Polls the condition every 2 ms and returns true once it holds, or false once the limit has
// passed. The condition is checked before the clock, so a condition that turns true right at the
// limit still counts.
bool WaitFor(const std::function<bool()>& condition, milliseconds limit = seconds(5)) {
    auto until = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// Each int is cut to its low 8 bits by the cast, so the expected wire bytes can be written out
// literally.
Bytes Hex(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// A sender on a free port, the peer settings pointing at it, and the
// client created as a configuration would create it.
class CommandLink : public ::testing::Test {
protected:
    // The peer settings are saved before they are overwritten. The peer port is pointed at the
    // sender only after the sender has started. The client is stored as TransmitGlobalClient
    // because the Locked operations and TransmitReceiveRecord take no client: with the global
    // emptied they give -1.
    void SetUp() override {
        std::signal(SIGPIPE, SIG_DFL);  // a send that raised it would end the test
        saved_address_ = TransmitPeerAddress.load();
        saved_port_ = TransmitPeerPort.load();
        ASSERT_TRUE(sender.Ok());
        sender.Start();
        TransmitPeerAddress = kTransmitDefaultAddress;
        TransmitPeerPort = sender.Port();
        // If this assertion fails, only SetUp ends; TearDown still runs, and
        // TransmitDestroy(nullptr) is harmless.
        client = TransmitCreate();
        ASSERT_NE(client, nullptr);
        TransmitGlobalClient = client;
    }
    // Destroys the global pointer rather than `client`, because a test may change the global, and
    // destroying empties it.
    void TearDown() override {
        TransmitDestroy(TransmitGlobalClient.load());
        sender.Stop();
        // The peer settings as the tests after this one (or this one run
        // again) find them.
        TransmitPeerAddress = saved_address_;
        TransmitPeerPort = saved_port_;
    }
    // Connects with the hello, unless connected, and waits until the sender
    // has it.
    void Connect() {
        // Returns early on an open socket, so loops can call it each round and only a closed
        // client sends a hello. A hello is 12 bytes, hence before + 12.
        if (client->socket.IsOpen()) return;
        std::size_t before = sender.Received().size();
        ASSERT_EQ(TransmitHello(client), 0);
        ASSERT_TRUE(sender.WaitForReceived(before + 12, 2000));
    }
    // TransmitReceiveRecord until something other than "no sync yet" comes,
    // as the monitor link's polls would see it over time.
    int ReceiveRecord(unsigned char* buffer, int capacity, int* length, milliseconds limit = seconds(3)) {
        // The loop ends on any other result, on a closed socket or at the limit, and returns the
        // last result. The IsOpen check keeps a failure that closed the connection from being
        // polled for the whole limit.
        auto until = steady_clock::now() + limit;
        int result;
        do {
            result = TransmitReceiveRecord(buffer, capacity, length);
        } while (result == kTransmitPollError && client->socket.IsOpen() && steady_clock::now() < until);
        return result;
    }
    // The bytes the sender received after the first `from`.
    Bytes ReceivedFrom(std::size_t from) {
        Bytes all = sender.Received();
        // The min keeps `from` within the bytes received, so an offset past the end gives an empty
        // result rather than an iterator beyond end().
        return Bytes(all.begin() + std::min(from, all.size()), all.end());
    }

    CommandSender sender;
    TransmitClient* client = nullptr;
    uint32_t saved_address_ = 0;
    int saved_port_ = 0;
    unsigned char buffer[kTransmitMaxLength + 16];
    int length = -1;
};

// TransmitAddressText prints the most significant byte first: 0xC0A80A01 gives 192.168.10.1. The
// global pointer is empty here only if every earlier test destroyed its client.
TEST(CommandLinkSettings, DefaultPeerIsTheLoopbackAddressOnPort3308) {
    EXPECT_EQ(TransmitPeerAddress.load(), 0x7F000001u);
    EXPECT_EQ(TransmitPeerPort.load(), 3308);
    EXPECT_EQ(TransmitAddressText(TransmitPeerAddress.load()), "127.0.0.1");
    EXPECT_EQ(TransmitAddressText(0xC0A80A01), "192.168.10.1");
    EXPECT_EQ(TransmitAddressText(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(TransmitGlobalClient.load(), nullptr);
}

// TransmitSocketsStarted goes true on create and false on destroy, so the two calls bracket the
// socket library. Destroying the client the global points at also empties the global, and
// destroying null must simply return.
TEST(CommandLinkSettings, CreateStartsAndDestroyCleansUpAndEmptiesTheGlobalPointer) {
    EXPECT_FALSE(TransmitSocketsStarted());
    TransmitClient* client = TransmitCreate();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(TransmitSocketsStarted());
    EXPECT_EQ(client->unused, 0);
    EXPECT_FALSE(client->socket.IsOpen());
    TransmitGlobalClient = client;
    TransmitDestroy(client);
    EXPECT_FALSE(TransmitSocketsStarted());
    EXPECT_EQ(TransmitGlobalClient.load(), nullptr);
    TransmitDestroy(nullptr);
}

// With no global client, every operation gives -1 and sets length to 0 (7 becomes 0). The client
// is put back at the end so that TearDown destroys it.
TEST_F(CommandLink, WithoutAClientEveryOperationGivesMinusOneAndNothingConnects) {
    TransmitGlobalClient = nullptr;
    int length = 7;
    EXPECT_EQ(TransmitReceiveRecord(buffer, sizeof buffer, &length), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(TransmitSendLocked("x", 1), -1);
    EXPECT_EQ(TransmitReceiveLocked(buffer, sizeof buffer, &length), -1);
    EXPECT_EQ(TransmitHello(nullptr), -1);
    TransmitDisconnect(nullptr);
    // Gives the sender time to register any connection attempt before the counts are checked.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(sender.Connections(), 0);
    EXPECT_TRUE(sender.Received().empty());
    TransmitGlobalClient = client;
}

// The hello is the sync pattern also used further down (4 bytes), a 4-byte length of 4, then a
// 4-byte payload. The bye below differs from it only in the payload's first byte.
TEST_F(CommandLink, HelloAndByeGoOutByteForByteAndHelloOnAConnectedClientSendsNothing) {
    ASSERT_EQ(TransmitHello(client), 0);
    ASSERT_TRUE(sender.WaitForReceived(12, 2000));
    EXPECT_EQ(sender.Received(), Hex({0x25, 0x3D, 0x0F, 0x3E, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(client->socket.IsOpen());

    EXPECT_EQ(TransmitHello(client), 0);
    // The next bytes the sender sees are the marker's, not a second hello.
    ASSERT_EQ(TransmitSendLocked("mark", 4), 0);
    ASSERT_TRUE(sender.WaitForReceived(24, 2000));
    EXPECT_EQ(ReceivedFrom(12), cs::Record(Bytes{'m', 'a', 'r', 'k'}));

    TransmitDisconnect(client);
    EXPECT_FALSE(client->socket.IsOpen());
    // 36 = 24 + 12: the bye goes out before the socket closes. Connections staying at 1 shows the
    // bye opened no new connection.
    ASSERT_TRUE(sender.WaitForReceived(36, 2000));
    EXPECT_EQ(ReceivedFrom(24), Hex({0x25, 0x3D, 0x0F, 0x3E, 0x04, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(WaitFor([&] { return !sender.Connected(); }));
    EXPECT_EQ(sender.Connections(), 1);

    // Not connected any more: the hello connects again.
    EXPECT_EQ(TransmitHello(client), 0);
    EXPECT_TRUE(sender.WaitForConnections(2, 2000));
}

// The special payloads and the two IntPayload forms that match them give -100 to -104; the near
// misses, a command, a 2-byte and an empty payload give 0.
TEST_F(CommandLink, SpecialPayloadsHaveCodesOfTheirOwnAndNearMissesAreOrdinaryRecords) {
    Connect();
    struct Case {
        Bytes payload;
        int result;
    } cases[] = {
        {cs::Special(0), -100},
        {cs::Special(1), -101},
        {cs::Special(2), -102},
        {cs::Special(3), -103},
        {cs::Special(4), -104},
        {cs::IntPayload(1234323, 9), -103},
        {cs::IntPayload(1234324, 10000), -104},
        {cs::IntPayload(1234320, 17), 0},
        {cs::IntPayload(1234321, 15), 0},
        {cs::IntPayload(1234322, 199), 0},
        {cs::IntPayload(1234322, 16), 0},
        {cs::IntPayload(1234323, 8), 0},
        {cs::IntPayload(1234324, 4), 0},
        {cs::CommandPayload(cs::kStartCuff), 0},
        {Bytes{0x90, 0xD5}, 0},  // shorter than an integer
        {Bytes{}, 0},
    };
    // For every case the payload and its length are checked too, so negative special codes still
    // hand out the record.
    for (const Case& c : cases) {
        ASSERT_TRUE(sender.Send(cs::Record(c.payload)));
        EXPECT_EQ(ReceiveRecord(buffer, sizeof buffer, &length), c.result) << cs::Describe(c.payload);
        EXPECT_EQ(length, static_cast<int>(c.payload.size()));
        EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.end(), buffer));
    }
    // None of these results closes the connection.
    EXPECT_TRUE(client->socket.IsOpen());
    EXPECT_EQ(sender.Connections(), 1);
}

TEST_F(CommandLink, ABadLengthClosesTheConnectionAndTheNextOperationConnectsAgain) {
    struct Case {
        uint32_t length;
        int capacity;
        const char* what;
    } cases[] = {
        {10001, kTransmitMaxLength, "one above the largest record"},
        {0xFFFFFFFF, kTransmitMaxLength, "a negative length"},
        {101, 100, "one above the buffer's capacity"},
    };
    int connections = 0;
    for (const Case& c : cases) {
        Connect();
        ++connections;
        ASSERT_TRUE(sender.WaitForConnections(connections, 2000));
        // The 0xEE fill lets the check below show that a rejected length wrote nothing into the
        // buffer.
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        // Payload bytes follow only for lengths up to 200. For 10001 and 0xFFFFFFFF only the
        // header goes out, so the client must refuse on the length alone; for 101, all 101 bytes
        // follow.
        ASSERT_TRUE(sender.Send(cs::RecordWithLength(c.length, Bytes(c.length <= 200 ? c.length : 0, 0x11))));
        EXPECT_EQ(ReceiveRecord(buffer, c.capacity, &length), -4) << c.what;
        EXPECT_FALSE(client->socket.IsOpen()) << c.what;
        EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](unsigned char b) { return b == 0xEE; }))
            << c.what << ": nothing was written into the buffer";
    }
    // The same through the receive without sync, which connects by itself.
    ASSERT_EQ(TransmitReceiveLocked(buffer, sizeof buffer, &length), 0);  // connects; nothing waiting yet
    ASSERT_TRUE(sender.WaitForConnections(++connections, 2000));
    // With no sync expected, these four bytes are the length itself, least significant first:
    // 0x2711 = 10001.
    ASSERT_TRUE(sender.Send(Hex({0x11, 0x27, 0x00, 0x00})));  // 10001
    EXPECT_TRUE(WaitFor([&] { return TransmitReceiveLocked(buffer, sizeof buffer, &length) != 0; }));
    EXPECT_FALSE(client->socket.IsOpen());
    // A send after the close connects again, which the connection count confirms.
    EXPECT_EQ(TransmitSendLocked("again", 5), 0);
    EXPECT_TRUE(sender.WaitForConnections(++connections, 2000));
}

TEST_F(CommandLink, ASilentPeerCostsOneShortPollOrTheByteReadersTenPolls) {
    Connect();
    auto start = steady_clock::now();
    // A receive on a silent, connected peer returns at once with length 0, well under 50 ms.
    EXPECT_EQ(TransmitReceive(client, "127.0.0.1", sender.Port(), buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_LT(steady_clock::now() - start, milliseconds(50));

    start = steady_clock::now();
    // The record reader on silence gives -6 after its byte reader's polls: at least
    // kTransmitReadBytePolls × kTransmitPollMicroseconds and under 100 ms.
    EXPECT_EQ(TransmitReceiveRecord(buffer, sizeof buffer, &length), -6);
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, microseconds(kTransmitReadBytePolls * kTransmitPollMicroseconds));
    EXPECT_LT(took, milliseconds(100));
    unsigned char byte;
    // -7 is silence for the byte reader; it leaves the connection open.
    EXPECT_EQ(TransmitReadByte(&client->socket, &byte), -7);
    EXPECT_TRUE(client->socket.IsOpen()) << "silence is no failure of the connection";
    EXPECT_EQ(sender.Connections(), 1);
}

TEST_F(CommandLink, BytesBeforeTheSyncAreSkippedWithinTheBudget) {
    Connect();
    ASSERT_TRUE(sender.Send(cs::Garbage(10)));
    ASSERT_TRUE(sender.Send(cs::Record(cs::CommandPayload(cs::kStartCuff))));
    // Ten garbage bytes lie within the hunt's budget, so they are skipped and the record follows.
    ASSERT_EQ(ReceiveRecord(buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[0], cs::kStartCuff);

    // 600 bytes before the sync: the first hunt spends its 500 and gives up,
    // the next one finds the record.
    Bytes long_garbage = cs::Garbage(600);
    Bytes record = cs::Record(cs::CommandPayload(cs::kStopCuff));
    long_garbage.insert(long_garbage.end(), record.begin(), record.end());
    ASSERT_TRUE(sender.Send(long_garbage));
    // The wait makes the first hunt meet 600 bytes of garbage rather than an empty line, so it
    // spends its whole budget of 500 and gives -6 without closing. The second hunt starts inside
    // the rest and finds the record.
    std::this_thread::sleep_for(milliseconds(50));  // all of it has arrived
    EXPECT_EQ(TransmitReceiveRecord(buffer, sizeof buffer, &length), -6);
    EXPECT_TRUE(client->socket.IsOpen());
    ASSERT_EQ(TransmitReceiveRecord(buffer, sizeof buffer, &length), 0);
    EXPECT_EQ(buffer[0], cs::kStopCuff);

    unsigned char sync[4];
    static const unsigned char pattern[4] = {0x25, 0x3D, 0x0F, 0x3E};
    ASSERT_TRUE(sender.Send(cs::Garbage(20)));
    std::this_thread::sleep_for(milliseconds(50));
    // A budget of 20 spent on 20 garbage bytes without a match gives -100.
    EXPECT_EQ(TransmitWaitSync(&client->socket, sync, 4, 20, pattern, 4), -100);
}

TEST_F(CommandLink, TheLengthIsGatheredAcrossReceivesAndAStalledRecordEndsInTime) {
    Connect();
    Bytes record = cs::Record(cs::CommandPayload(cs::kStartCuff));
    std::thread peer([&] {
        // Six bytes are the sync and two of the four length bytes; the second part brings the
        // length's rest and the first payload byte, so the header is gathered across three
        // receives 60 ms apart.
        sender.Send(Bytes(record.begin(), record.begin() + 6));  // the sync and half the length
        std::this_thread::sleep_for(milliseconds(60));
        sender.Send(Bytes(record.begin() + 6, record.begin() + 9));
        std::this_thread::sleep_for(milliseconds(60));
        sender.Send(Bytes(record.begin() + 9, record.end()));
    });
    int result = ReceiveRecord(buffer, sizeof buffer, &length);
    peer.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[0], cs::kStartCuff);

    // A record cut short in its payload, then silence: -5 after the record's
    // time, the connection closed; one cut in its length gives -4.
    struct Case {
        std::size_t keep;
        int result;
    } cases[] = {{record.size() - 2, -5}, {6, -4}};
    for (const Case& c : cases) {
        Connect();
        ASSERT_TRUE(sender.Send(Bytes(record.begin(), record.begin() + c.keep)));
        auto start = steady_clock::now();
        EXPECT_EQ(ReceiveRecord(buffer, sizeof buffer, &length), c.result);
        auto took = steady_clock::now() - start;
        EXPECT_LT(took, milliseconds(kTransmitRecordTimeoutMs + 1000));
        EXPECT_FALSE(client->socket.IsOpen());
    }

    // A peer that vanishes in the middle of a record is a closed connection.
    Connect();
    // Three connections: the first Connect, then one new hello after each of the two closing
    // failures.
    EXPECT_TRUE(sender.WaitForConnections(3, 2000)) << "each failure closed, each hello connected again";
    // Ten bytes are the 8-byte header and 2 payload bytes, so the peer goes away in the middle of
    // the payload.
    ASSERT_TRUE(sender.Send(Bytes(record.begin(), record.begin() + 10)));
    sender.Vanish();
    EXPECT_EQ(ReceiveRecord(buffer, sizeof buffer, &length), -5);
    EXPECT_FALSE(client->socket.IsOpen());
}

TEST_F(CommandLink, ThePlainReceiveReadsARecordWithoutItsSync) {
    Connect();
    Bytes record = cs::Record(cs::CommandPayload(cs::kStopCuff));
    // The record minus its first four bytes, the sync, is what the plain receive reads.
    ASSERT_TRUE(sender.Send(Bytes(record.begin() + 4, record.end())));
    ASSERT_TRUE(WaitFor([&] {
        // A 0 result with length 0 means nothing has come yet, so the poll waits for either a
        // failure or a record.
        return TransmitReceiveLocked(buffer, sizeof buffer, &length) != 0 || length != 0;
    }));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[0], cs::kStopCuff);

    // The payload cut short: -5, closed.
    ASSERT_TRUE(sender.Send(Bytes(record.begin() + 4, record.end() - 1)));
    int result = 0;
    ASSERT_TRUE(WaitFor([&] { return (result = TransmitReceiveLocked(buffer, sizeof buffer, &length)) != 0; }));
    EXPECT_EQ(result, -5);
    EXPECT_FALSE(client->socket.IsOpen());
}

TEST_F(CommandLink, APeerThatClosesIsSeenByTheByteReader) {
    Connect();
    sender.Vanish();
    unsigned char byte;
    int result = 0;
    // The byte reader gives -7 while the close is not yet seen, then -8 once it is, closing its
    // socket. Later it gives -1 on the closed socket.
    ASSERT_TRUE(WaitFor([&] { return (result = TransmitReadByte(&client->socket, &byte)) != -7; }));
    EXPECT_EQ(result, -8);
    EXPECT_FALSE(client->socket.IsOpen());
    EXPECT_EQ(TransmitReadByte(&client->socket, &byte), -1);
    // The record reader on a closed socket gives -6 and does not connect, so connections stay at
    // 1.
    EXPECT_EQ(TransmitReceiveRecord(buffer, sizeof buffer, &length), -6) << "the record reader does not connect";
    EXPECT_EQ(sender.Connections(), 1);
}

TEST_F(CommandLink, PayloadsUpTo9992BytesGoOutWholeAndLongerOnesAreRefusedUnsent) {
    Connect();
    Bytes largest(kTransmitMaxSendPayload, 0x5A);
    ASSERT_EQ(TransmitSendLocked(largest.data(), static_cast<int>(largest.size())), 0);
    // 9992 payload bytes plus the 8-byte header make 10000 on the wire, after the 12-byte hello.
    ASSERT_TRUE(sender.WaitForReceived(12 + 10000, 2000));
    EXPECT_EQ(ReceivedFrom(12), cs::Record(largest));

    Bytes too_long(kTransmitMaxSendPayload + 1, 0x5A);
    // A payload one byte longer, a negative length and a null pointer each give -4 with nothing
    // sent. The next record landing right at 12 + 10000 (3 + 8 = 11 bytes) confirms it, and the
    // connection stays open.
    EXPECT_EQ(TransmitSendLocked(too_long.data(), static_cast<int>(too_long.size())), -4);
    EXPECT_EQ(TransmitSendLocked(largest.data(), -1), -4);
    EXPECT_EQ(TransmitSendLocked(nullptr, 4), -4);
    ASSERT_EQ(TransmitSendLocked("end", 3), 0);
    ASSERT_TRUE(sender.WaitForReceived(12 + 10000 + 11, 2000));
    EXPECT_EQ(ReceivedFrom(12 + 10000), cs::Record(Bytes{'e', 'n', 'd'}));
    EXPECT_TRUE(client->socket.IsOpen());
}

TEST_F(CommandLink, APeerThatVanishesDuringTwoSendsLeavesTheProcessRunningAndTheNextSendReconnects) {
    Connect();
    sender.Vanish();
    Bytes payload(4000, 0x33);
    // The sends must fail with -4 and not end the process: SetUp restored SIGPIPE's default
    // action, which would end the process.
    int first = TransmitSendLocked(payload.data(), static_cast<int>(payload.size()));
    std::this_thread::sleep_for(milliseconds(20));
    int second = TransmitSendLocked(payload.data(), static_cast<int>(payload.size()));
    // The system may take the first into its buffer; the reset that comes
    // back fails the second at the latest.
    EXPECT_TRUE(first == -4 || second == -4) << first << " " << second;
    EXPECT_FALSE(client->socket.IsOpen());

    // Counts whatever the sender already holds, so only the new record is compared.
    std::size_t before = sender.Received().size();
    ASSERT_EQ(TransmitSendLocked("back", 4), 0);
    EXPECT_TRUE(sender.WaitForConnections(2, 2000));
    ASSERT_TRUE(sender.WaitForReceived(before + 12, 2000));
    EXPECT_EQ(ReceivedFrom(before), cs::Record(Bytes{'b', 'a', 'c', 'k'}));
}

TEST_F(CommandLink, FailedConnectionsLeakNoDescriptor) {
    int free_port;
    {
        // The sender is created and destroyed within the block, leaving a port with no listener.
        CommandSender gone;
        free_port = gone.Port();
    }
    const int before = platform::test::OpenDescriptorCount();
    // Nobody listens: -3, a thousand times.
    TransmitPeerPort = free_port;
    // Every connect to that port fails with -3, a thousand times over, and the descriptor count
    // checked at the end must not have grown.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(TransmitSendLocked("x", 1), -3) << i;
    // No socket to be had: -2.
    platform::FailSocketCreationForTest(true);
    EXPECT_EQ(TransmitSendLocked("x", 1), -2);
    EXPECT_EQ(TransmitReceiveLocked(buffer, sizeof buffer, &length), -2);
    platform::FailSocketCreationForTest(false);
    // Connected, then dropped by a bad length or a vanished peer.
    TransmitPeerPort = sender.Port();
    // Fifty rounds in which a connection is closed by a bad length and fifty by a vanished peer.
    for (int i = 0; i < 50; ++i) {
        Connect();
        ASSERT_TRUE(sender.Send(cs::RecordWithLength(10001, {})));
        ASSERT_EQ(ReceiveRecord(buffer, sizeof buffer, &length), -4);
        Connect();
        sender.Vanish();
        unsigned char byte;
        ASSERT_TRUE(WaitFor([&] { return TransmitReadByte(&client->socket, &byte) != -7; }));
    }
    EXPECT_FALSE(client->socket.IsOpen());
    // The sender closes its side of the last connections on its own thread.
    WaitFor([&] { return platform::test::OpenDescriptorCount() == before; });
    EXPECT_EQ(platform::test::OpenDescriptorCount(), before);
}

TEST_F(CommandLink, LockedOperationsGiveUpAfter500msAndTheLinkMutexIsRecursive) {
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        // Holds the link mutex on another thread until released, so the calls below cannot take
        // it.
        platform::SingleLock lock(TransmitLinkMutex);
        lock.Lock();
        held = true;
        WaitFor([&] { return release.load(); }, seconds(10));
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    auto start = steady_clock::now();
    // -30 after about 500 ms; the 450 to 850 ms window allows for scheduling.
    EXPECT_EQ(TransmitSendLocked("x", 1), -30);
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(450));
    EXPECT_LT(took, milliseconds(850));
    EXPECT_EQ(TransmitReceiveLocked(buffer, sizeof buffer, &length), -30);
    release = true;
    holder.join();
    // Nothing connected while the mutex was out of reach.
    EXPECT_EQ(sender.Connections(), 0);

    // A thread that holds the mutex (as a disconnect inside a failed send
    // does) takes it again at once.
    platform::SingleLock lock(TransmitLinkMutex);
    // This thread now holds the mutex; the hello below taking it again at once, under 400 ms,
    // shows the mutex is recursive.
    ASSERT_TRUE(lock.Lock(0));
    start = steady_clock::now();
    EXPECT_EQ(TransmitHello(client), 0);
    EXPECT_LT(steady_clock::now() - start, milliseconds(400));
}

TEST(CommandLinkHook, TheInternalErrorHookHandsTheTextBack) {
    const char* text = "(7122739)Internal error:can't lock";
    // The comparison is of pointers: the hook hands back the very text it was given.
    EXPECT_EQ(InternalErrorHook(text), text);
}

}  // namespace
