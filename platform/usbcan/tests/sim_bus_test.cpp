// The simulated bus: its frame format, the reader that cuts a byte stream
// into frames, and the hub that relays frames between nodes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/usbcan/sim_bus.h"

namespace {

using namespace platform::usbcan;
namespace fs = std::filesystem;

// Builds a message with the given bytes. Only 8 bytes are copied, but the length counts them all.
// frameFormat stays at the message's default.
UcanMessage Frame(uint32_t id, std::vector<uint8_t> data) {
    UcanMessage m;
    m.id = id;
    m.length = static_cast<uint8_t>(data.size());
    for (std::size_t i = 0; i < data.size() && i < 8; ++i) m.data[i] = data[i];
    return m;
}

// A refused encoding records a test failure without aborting. The test then goes on with the
// zeroed buffer.
std::vector<uint8_t> Encoded(const UcanMessage& m) {
    std::vector<uint8_t> bytes(kSimBusFrameSize);
    EXPECT_TRUE(EncodeSimBusFrame(m, bytes.data()));
    return bytes;
}

// All 8 data bytes are compared, so stray bytes past the length also count as a difference.
bool Same(const UcanMessage& a, const UcanMessage& b) {
    return a.id == b.id && a.frameFormat == b.frameFormat && a.length == b.length &&
           std::equal(a.data, a.data + 8, b.data);
}

TEST(SimBusFrame, LayoutByteForByte) {
    // Pins the 14-byte layout: 'K' 'C', the identifier in two little-endian bytes (2 gives 02 00,
    // 0x7FF gives FF 07), the frame format, the length, then 8 data bytes zero-padded past the
    // length.
    EXPECT_EQ(Encoded(Frame(2, {0x15, 0, 0, 0, 0, 0x64, 0, 0})),
              (std::vector<uint8_t>{'K', 'C', 0x02, 0x00, 0, 8, 0x15, 0, 0, 0, 0, 0x64, 0, 0}));
    EXPECT_EQ(Encoded(Frame(0x7FF, {0xAB})),
              (std::vector<uint8_t>{'K', 'C', 0xFF, 0x07, 0, 1, 0xAB, 0, 0, 0, 0, 0, 0, 0}));
}

// Each message breaks one rule: extended format, an identifier past 11 bits, or a length past 8.
TEST(SimBusFrame, RefusesWhatTheBusDoesNotCarry) {
    uint8_t out[kSimBusFrameSize];
    UcanMessage extended = Frame(2, {1});
    extended.frameFormat = 1;
    UcanMessage long_id = Frame(0x800, {1});
    UcanMessage too_long = Frame(2, {});
    too_long.length = 9;
    for (const UcanMessage& m : {extended, long_id, too_long}) EXPECT_FALSE(EncodeSimBusFrame(m, out));
}

TEST(SimBusReader, FramesInPiecesGarbageAndBadHeaders) {
    const UcanMessage a = Frame(2, {0, 1, 0, 0, 0, 0, 0, 0}), b = Frame(8, {0x15, 0, 0, 0, 0, 0x64, 0, 0});
    std::vector<uint8_t> stream = {0x00, 'K', 'x'};                 // garbage and a false start
    auto ea = Encoded(a), eb = Encoded(b);
    // Three copies of a's encoding, each spoiled in one header byte: length 9, format 1, and an
    // identifier high byte of 0x08, which makes 0x802, past 11 bits.
    std::vector<uint8_t> bad_length = ea;
    bad_length[5] = 9;
    std::vector<uint8_t> bad_format = ea;
    bad_format[4] = 1;
    std::vector<uint8_t> bad_id = ea;
    bad_id[3] = 0x08;
    // The stream runs: 3 stray bytes, a, the three bad frames, b, then the first 5 bytes of
    // another a.
    for (auto* part : {&ea, &bad_length, &bad_format, &bad_id, &eb}) stream.insert(stream.end(), part->begin(), part->end());
    stream.insert(stream.end(), ea.begin(), ea.begin() + 5);  // cut short at the end

    SimBusReader reader;
    std::vector<UcanMessage> got;
    // Feeding three bytes at a time splits headers and frames across calls. The reader must
    // therefore keep partial input between Feed calls.
    for (std::size_t i = 0; i < stream.size(); i += 3) {  // three bytes at a time
        reader.Feed(stream.data() + i, std::min<std::size_t>(3, stream.size() - i));
        UcanMessage m;
        while (reader.Next(m)) got.push_back(m);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(Same(got[0], a));
    EXPECT_TRUE(Same(got[1], b));
    // Only the 5 bytes of the cut-off frame stay buffered.
    EXPECT_EQ(reader.Pending(), 5u);
    // The lower bound is the 3 leading bytes plus 3 bad frames of 14 bytes, less one: 3 + 42 - 1 =
    // 44.
    EXPECT_GE(reader.Skipped(), 3u + 3 * kSimBusFrameSize - 1);
}

TEST(SimBusReader, DataPastTheLengthIsCleared) {
    std::vector<uint8_t> bytes = Encoded(Frame(2, {7, 7}));
    // Data start at offset 6, so byte 10 is data[4]. With length 2, the reader must hand it out as
    // 0.
    bytes[10] = 0x55;
    SimBusReader reader;
    reader.Feed(bytes.data(), bytes.size());
    UcanMessage m;
    ASSERT_TRUE(reader.Next(m));
    EXPECT_EQ(m.length, 2);
    EXPECT_EQ(m.data[4], 0);
}

// Each test gets its own temporary folder to hold the hub's socket path.
class Hub : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("simbus");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
    }
    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
};

// Polls until wanted frames arrive, 5 s pass, or Receive reports the bus gone. It may return fewer
// frames than wanted, so callers check the size.
std::vector<UcanMessage> ReceiveSome(CanBackend& node, std::size_t wanted) {
    std::vector<UcanMessage> frames;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (frames.size() < wanted && std::chrono::steady_clock::now() < until) {
        if (!node.Receive(frames)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return frames;
}

TEST_F(Hub, RelaysBetweenNodesAndToItsHandler) {
    SimBusHub hub((folder / "bus").string());
    ASSERT_TRUE(hub.Ok());
    std::mutex mutex;
    std::vector<UcanMessage> handled;
    hub.Start([&](const UcanMessage& m) {
        std::lock_guard<std::mutex> lock(mutex);
        handled.push_back(m);
    });
    // The hub accepts connections on its own thread, so the loop below waits up to about 500 ms
    // for it to count both nodes.
    auto first = OpenSimBus(hub.Path()), second = OpenSimBus(hub.Path());
    ASSERT_TRUE(first && second);
    for (int i = 0; i < 100 && hub.Nodes() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(hub.Nodes(), 2);

    const UcanMessage command = Frame(2, {0, 1, 0, 0, 0, 0, 0, 0});
    // A frame from the first node must reach the second node and the hub's handler, but not the
    // sender.
    EXPECT_EQ(first->Send(command), kUcanOk);
    auto at_second = ReceiveSome(*second, 1);
    ASSERT_EQ(at_second.size(), 1u);
    EXPECT_TRUE(Same(at_second[0], command));
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_TRUE(Same(handled[0], command));
    }
    std::vector<UcanMessage> echo;
    EXPECT_TRUE(first->Receive(echo));
    EXPECT_TRUE(echo.empty());  // a node does not hear itself

    const UcanMessage status = Frame(8, {0x15, 0, 0, 0, 0, 0x64, 0, 0});
    // hub.Send returns how many nodes the frame went to, here both.
    EXPECT_EQ(hub.Send(status), 2);
    EXPECT_TRUE(Same(ReceiveSome(*first, 1).at(0), status));
    EXPECT_TRUE(Same(ReceiveSome(*second, 1).at(0), status));

    // After DropNodes, the node's Receive must turn false within about a second. Send must then
    // report a disconnect, not a full queue.
    hub.DropNodes();
    std::vector<UcanMessage> none;
    bool alive = true;
    for (int i = 0; i < 200 && alive; ++i) {
        alive = first->Receive(none);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(first->Send(command), kUcanErrDisconnected);
}

// A regular file at the path makes the hub fail without removing the file. OpenSimBus refuses a
// non-socket, a missing path, and a path longer than sun_path holds.
TEST_F(Hub, LeavesAnythingButASocketAtItsPathAlone) {
    const fs::path file = folder / "bus";
    std::ofstream(file) << "keep";
    SimBusHub hub(file.string());
    EXPECT_FALSE(hub.Ok());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(OpenSimBus(file.string()));
    EXPECT_FALSE(OpenSimBus((folder / "absent").string()));
    EXPECT_FALSE(OpenSimBus(std::string(200, 'x')));  // longer than a socket path can be
}

// A bound-then-closed socket leaves a file no one listens at, so OpenSimBus fails. A new hub then
// takes over the path, and Stop removes the socket file.
TEST_F(Hub, ReplacesTheSocketLeftByAnEarlierHub) {
    const std::string path = (folder / "bus").string();
    // What a killed simulator leaves behind: a socket file nobody listens at.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    EXPECT_FALSE(OpenSimBus(path));

    SimBusHub hub(path);
    ASSERT_TRUE(hub.Ok());
    hub.Start({});
    EXPECT_TRUE(OpenSimBus(path));
    hub.Stop();
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
