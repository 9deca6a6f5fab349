// The adapter library's calls over the simulated bus: the choice of bus,
// handles, result codes, the event thread and its end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/usbcan/sim_bus.h"
#include "platform/usbcan/usbcan.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using platform::usbcan::SimBusHub;

// What the callback saw; the callback is a plain function, so this is global.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    // Every event number the callback got, in arrival order.
    std::vector<uint8_t> events;
    std::vector<UcanMessage> read;
    // The results of reads made in the callback, including kUcanErrBusy when the queue was already
    // empty.
    std::vector<uint8_t> read_results;
    // The ids of the threads the callback ran on. The tests expect one thread, never the test's
    // own.
    std::set<std::thread::id> threads;
    // When false, the callback leaves messages queued in the library, so a test can see
    // UcanResetCan drop them.
    std::atomic<bool> read_on_event{true};
    // When true, the callback ends the module from inside itself, on the library's event thread.
    std::atomic<bool> deinit_from_callback{false};
    // Counted first, before any library call or lock, so a test can check that no callback starts
    // after UcanDeinitHardware returns.
    std::atomic<int> calls{0};
} seen;

// Reads one message per received event while read_on_event holds. 0xFF means no read was made,
// which keeps it out of read_results. A deinit from here happens before the lock is taken.
void Callback(UcanHandle handle, uint8_t event) {
    seen.calls.fetch_add(1);
    UcanMessage m;
    uint8_t result = 0xFF;
    if (event == kUcanEventReceived && seen.read_on_event.load()) result = UcanReadCanMsg(handle, &m);
    if (seen.deinit_from_callback.load()) UcanDeinitHardware(handle);
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.events.push_back(event);
    seen.threads.insert(std::this_thread::get_id());
    if (result == kUcanOk) seen.read.push_back(m);
    if (result != 0xFF) seen.read_results.push_back(result);
    seen.changed.notify_all();
}

// Waits under seen.mutex until the condition holds or the limit passes. It returns the condition's
// last value, so false means a timeout.
template <class F>
bool WaitSeen(F condition, milliseconds limit = seconds(5)) {
    std::unique_lock<std::mutex> lock(seen.mutex);
    return seen.changed.wait_for(lock, limit, condition);
}

// Copies every byte given into m.data, so callers pass at most 8.
UcanMessage Frame(uint32_t id, std::initializer_list<uint8_t> data) {
    UcanMessage m;
    m.id = id;
    m.length = static_cast<uint8_t>(data.size());
    int i = 0;
    for (uint8_t b : data) m.data[i++] = b;
    return m;
}

class UsbCan : public ::testing::Test {
protected:
    // Starts a hub that records each frame it hears in at_hub. Points the library at it with
    // KAVREL_CAN set to "sim:" and the path. Then clears what earlier tests left in the global
    // seen. The flags in seen are not reset here; tests that change them restore them.
    void SetUp() override {
        temp = std::make_unique<platform::test::TempFolder>("usbcan");
        ASSERT_TRUE(temp->Ok());
        folder = temp->Path();
        hub = std::make_unique<SimBusHub>((folder / "bus").string());
        ASSERT_TRUE(hub->Ok());
        hub->Start([this](const UcanMessage& m) {
            std::lock_guard<std::mutex> lock(hub_mutex);
            at_hub.push_back(m);
        });
        ::setenv("KAVREL_CAN", ("sim:" + hub->Path()).c_str(), 1);
        std::lock_guard<std::mutex> lock(seen.mutex);
        seen.events.clear();
        seen.read.clear();
        seen.read_results.clear();
        seen.threads.clear();
    }
    // Ends any module a test left open while the hub still exists. Then removes the hub before the
    // folder its socket lives in.
    void TearDown() override {
        if (handle != kUcanNoHandle) UcanDeinitHardware(handle);
        hub.reset();
        temp.reset();
    }
    // Opens the module and starts CAN at 500k, then waits for HardwareReady and CanReady. It then
    // waits up to 1 s for the hub to count the node, so frames the hub sends next reach it.
    void OpenAndStart() {
        ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, Callback), kUcanOk);
        ASSERT_EQ(UcanInitCan(handle, kUcanBtr0For500k, kUcanBtr1For500k, kUcanAcceptAll, 0), kUcanOk);
        ASSERT_TRUE(WaitSeen([] { return seen.events.size() >= 2; }));
        for (int i = 0; i < 200 && hub->Nodes() < 1; ++i) std::this_thread::sleep_for(milliseconds(5));
    }
    // Returns a copy of what the hub has heard once wanted frames arrived or 5 s passed, whichever
    // is first.
    std::vector<UcanMessage> AtHub(std::size_t wanted) {
        auto until = steady_clock::now() + seconds(5);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(hub_mutex);
                if (at_hub.size() >= wanted || steady_clock::now() > until) return at_hub;
            }
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

    std::unique_ptr<platform::test::TempFolder> temp;
    fs::path folder;
    std::unique_ptr<SimBusHub> hub;
    std::mutex hub_mutex;
    std::vector<UcanMessage> at_hub;
    UcanHandle handle = kUcanNoHandle;
};

// Each setting lacks a usable bus: empty, no colon, an unknown kind, a missing socket path, an
// empty interface name. An unset variable is read as the empty one.
TEST_F(UsbCan, NoBusMeansNoModule) {
    UcanHandle h = 77;
    for (const char* setting : {"", "sim", "tcp:localhost", "sim:/nonexistent/bus", "socketcan:"}) {
        ::setenv("KAVREL_CAN", setting, 1);
        EXPECT_EQ(UcanInitHardware(&h, kUcanAnyModule, Callback), kUcanErrNotConnected) << setting;
        EXPECT_EQ(h, kUcanNoHandle);
    }
    ::unsetenv("KAVREL_CAN");
    EXPECT_EQ(UcanInitHardware(&h, kUcanAnyModule, Callback), kUcanErrNotConnected);
}

// 300 opens pass the wrap of NextHandle, which cycles through 1..254, so exactly 254 distinct
// handles appear. Odd i asks for device 0 and even i for kUcanAnyModule; both name the one module.
// A second open while one is held gives kUcanErrModuleInUse.
TEST_F(UsbCan, HandlesAreNeverZeroAndOneModuleAtATime) {
    std::set<int> handles;
    for (int i = 0; i < 300; ++i) {  // past the wrap of the handle numbers
        UcanHandle h = kUcanNoHandle;
        ASSERT_EQ(UcanInitHardware(&h, i % 2 ? 0 : kUcanAnyModule, nullptr), kUcanOk);
        ASSERT_NE(h, kUcanNoHandle);
        handles.insert(h);
        UcanHandle second;
        EXPECT_EQ(UcanInitHardware(&second, kUcanAnyModule, nullptr), kUcanErrModuleInUse);
        ASSERT_EQ(UcanDeinitHardware(h), kUcanOk);
        // A handle already ended is unknown, not ended twice.
        EXPECT_EQ(UcanDeinitHardware(h), kUcanErrWrongHandle);
    }
    EXPECT_EQ(handles.size(), 254u);
    // Device 1 is neither device 0 nor kUcanAnyModule, so no module answers to it.
    EXPECT_EQ(UcanInitHardware(&handle, 1, nullptr), kUcanErrNotConnected);  // no second module
    EXPECT_EQ(UcanInitHardware(nullptr, kUcanAnyModule, nullptr), kUcanErrWrongParameter);
}

// An unknown handle is reported before anything else. With a valid handle, CAN must be started
// before reads, writes, resets and deinit. Bad messages and null pointers are parameter errors
// once it is.
TEST_F(UsbCan, ResultCodesOfMisuse) {
    UcanMessage m = Frame(2, {1});
    UcanHardwareInfo info;
    EXPECT_EQ(UcanInitCan(0, 0x00, 0x1C, kUcanAcceptAll, 0), kUcanErrWrongHandle);
    EXPECT_EQ(UcanWriteCanMsg(0, &m), kUcanErrWrongHandle);
    EXPECT_EQ(UcanReadCanMsg(9, &m), kUcanErrWrongHandle);
    EXPECT_EQ(UcanGetHardwareInfo(9, &info), kUcanErrWrongHandle);
    EXPECT_EQ(UcanResetCan(9), kUcanErrWrongHandle);
    EXPECT_EQ(UcanDeinitCan(9), kUcanErrWrongHandle);

    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, Callback), kUcanOk);
    EXPECT_EQ(UcanWriteCanMsg(handle, &m), kUcanErrCanNotInitialized);
    EXPECT_EQ(UcanReadCanMsg(handle, &m), kUcanErrCanNotInitialized);
    EXPECT_EQ(UcanResetCan(handle), kUcanErrCanNotInitialized);
    EXPECT_EQ(UcanDeinitCan(handle), kUcanErrCanNotInitialized);
    // Only the pair 0x00, 0x1C is accepted. Each pair here changes one of its two bytes.
    for (auto [btr0, btr1] : {std::pair{0x00, 0x14}, {0x01, 0x1C}, {0x03, 0x1C}})
        EXPECT_EQ(UcanInitCan(handle, btr0, btr1, kUcanAcceptAll, 0), kUcanErrIllegalBaudrate);
    ASSERT_EQ(UcanInitCan(handle, 0x00, 0x1C, kUcanAcceptAll, 0), kUcanOk);
    EXPECT_EQ(UcanInitCan(handle, 0x00, 0x1C, kUcanAcceptAll, 0), kUcanErrChannelAlreadyInitialized);
    EXPECT_EQ(UcanReadCanMsg(handle, &m), kUcanErrBusy);  // nothing received
    EXPECT_EQ(UcanReadCanMsg(handle, nullptr), kUcanErrWrongParameter);
    EXPECT_EQ(UcanWriteCanMsg(handle, nullptr), kUcanErrWrongParameter);
    UcanMessage bad = m;
    bad.frameFormat = 1;
    EXPECT_EQ(UcanWriteCanMsg(handle, &bad), kUcanErrWrongParameter);
    bad = m;
    bad.id = 0x800;
    EXPECT_EQ(UcanWriteCanMsg(handle, &bad), kUcanErrWrongParameter);
    bad = m;
    bad.length = 9;
    EXPECT_EQ(UcanWriteCanMsg(handle, &bad), kUcanErrWrongParameter);

    ASSERT_EQ(UcanGetHardwareInfo(handle, &info), kUcanOk);
    EXPECT_STREQ(info.backend, "sim");
    EXPECT_EQ(info.channel, hub->Path());
    // DeinitCan leaves the module open with CAN stopped, so a later write is not initialized
    // rather than a wrong handle.
    EXPECT_EQ(UcanDeinitCan(handle), kUcanOk);
    EXPECT_EQ(UcanWriteCanMsg(handle, &m), kUcanErrCanNotInitialized);
}

// Events arrive as HardwareReady then CanReady, on one thread that is not the test's. A written
// frame reaches the hub, and three hub frames reach the callback in order.
TEST_F(UsbCan, EventsOnTheLibrarysThreadAndMessagesBothWays) {
    OpenAndStart();
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        EXPECT_EQ(seen.events, (std::vector<uint8_t>{kUcanEventHardwareReady, kUcanEventCanReady}));
        EXPECT_EQ(seen.threads.count(std::this_thread::get_id()), 0u);
    }
    const UcanMessage init = Frame(2, {0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(UcanWriteCanMsg(handle, &init), kUcanOk);
    auto sent = AtHub(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 2u);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].data, sent[0].data + 8),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));

    // Ids 8, 9 and 10 with data[2] set to 0, 1 and 2 show the read order.
    for (uint8_t i = 0; i < 3; ++i) hub->Send(Frame(8 + i, {0x15, 0, i, 0, 0, 0x64, 0, 0}));
    ASSERT_TRUE(WaitSeen([] { return seen.read.size() == 3; }));
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen.read[i].id, 8u + i);
        EXPECT_EQ(seen.read[i].data[2], i);
        EXPECT_EQ(seen.read[i].data[5], 0x64);
    }
    EXPECT_EQ(seen.threads.size(), 1u);
}

// A frame that arrives before UcanInitCan is discarded, not kept for later, so only id 9 is read.
// The 50 ms sleeps give a wrong frame time to show up.
TEST_F(UsbCan, NothingIsReceivedBeforeTheCanInterfaceStarts) {
    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, Callback), kUcanOk);
    for (int i = 0; i < 200 && hub->Nodes() < 1; ++i) std::this_thread::sleep_for(milliseconds(5));
    hub->Send(Frame(8, {1}));
    std::this_thread::sleep_for(milliseconds(50));
    ASSERT_EQ(UcanInitCan(handle, 0x00, 0x1C, kUcanAcceptAll, 0), kUcanOk);
    hub->Send(Frame(9, {2}));
    ASSERT_TRUE(WaitSeen([] { return !seen.read.empty(); }));
    std::this_thread::sleep_for(milliseconds(50));
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_EQ(seen.read.size(), 1u);
    EXPECT_EQ(seen.read[0].id, 9u);
}

TEST_F(UsbCan, AcceptanceFilter) {
    // Identifier bits sit in bits 31..21 of mask and code; a set mask bit
    // takes any value.
    EXPECT_TRUE(UcanAccepts(2, kUcanAcceptAll, 0));
    EXPECT_TRUE(UcanAccepts(0x7FF, kUcanAcceptAll, 0x12345678));
    // Mask 0x001FFFFF leaves all 11 identifier bits compared, so code 8 << 21 accepts id 8 only.
    EXPECT_TRUE(UcanAccepts(8, 0x001FFFFF, 8u << 21));
    EXPECT_FALSE(UcanAccepts(9, 0x001FFFFF, 8u << 21));
    EXPECT_TRUE(UcanAccepts(9, 0x003FFFFF, 8u << 21));  // the lowest identifier bit left open

    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, Callback), kUcanOk);
    // The same filter built for id 9: of the two frames sent, id 8 must be dropped.
    ASSERT_EQ(UcanInitCan(handle, 0x00, 0x1C, 0x001FFFFF, 9u << 21), kUcanOk);
    for (int i = 0; i < 200 && hub->Nodes() < 1; ++i) std::this_thread::sleep_for(milliseconds(5));
    hub->Send(Frame(8, {1}));
    hub->Send(Frame(9, {2}));
    ASSERT_TRUE(WaitSeen([] { return !seen.read.empty(); }));
    std::this_thread::sleep_for(milliseconds(50));
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_EQ(seen.read.size(), 1u);
    EXPECT_EQ(seen.read[0].id, 9u);
}

// With reads off in the callback, two received events (four events with the ready ones) leave two
// messages queued. The reset must empty the queue so the next read is busy.
TEST_F(UsbCan, ResetDropsWhatWasNotRead) {
    seen.read_on_event.store(false);
    OpenAndStart();
    hub->Send(Frame(8, {1}));
    hub->Send(Frame(8, {2}));
    ASSERT_TRUE(WaitSeen([] { return seen.events.size() >= 4; }));
    EXPECT_EQ(UcanResetCan(handle), kUcanOk);
    UcanMessage m;
    EXPECT_EQ(UcanReadCanMsg(handle, &m), kUcanErrBusy);
    seen.read_on_event.store(true);
}

// A thread floods the hub while the callback reads. UcanDeinitHardware must still return within 1
// s, and calls must not grow in the next 50 ms, showing the event thread has stopped.
TEST_F(UsbCan, DeinitDuringAFloodEndsQuicklyAndNoCallbackFollows) {
    OpenAndStart();
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        uint8_t n = 0;
        while (flooding.load()) hub->Send(Frame(8, {n++, 0, 0, 0, 0, 0x64, 0, 0}));
    });
    ASSERT_TRUE(WaitSeen([] { return seen.read.size() > 100; }));
    auto start = steady_clock::now();
    EXPECT_EQ(UcanDeinitHardware(handle), kUcanOk);
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    // Cleared so TearDown does not end the module a second time.
    handle = kUcanNoHandle;
    const int calls = seen.calls.load();
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(seen.calls.load(), calls);
    flooding.store(false);
    flood.join();
}

// The callback calls UcanDeinitHardware on the event thread itself. Afterwards the handle is
// unknown, and the module can be opened anew.
TEST_F(UsbCan, TheCallbackMayEndTheModuleItself) {
    OpenAndStart();
    seen.deinit_from_callback.store(true);
    hub->Send(Frame(8, {1}));
    ASSERT_TRUE(WaitSeen([] { return seen.events.size() >= 3; }));
    seen.deinit_from_callback.store(false);
    UcanMessage m;
    EXPECT_EQ(UcanReadCanMsg(handle, &m), kUcanErrWrongHandle);
    handle = kUcanNoHandle;
    // The module is free again.
    ASSERT_EQ(UcanInitHardware(&handle, kUcanAnyModule, nullptr), kUcanOk);
}

// Writes may still succeed until the event thread has seen the bus drop. After that they give
// kUcanErrDisconnected, so the loop retries up to 200 times, 5 ms apart.
TEST_F(UsbCan, AVanishedBusReportsDisconnected) {
    OpenAndStart();
    hub->DropNodes();
    const UcanMessage m = Frame(2, {1});
    uint8_t result = kUcanOk;
    for (int i = 0; i < 200 && result == kUcanOk; ++i) {
        result = UcanWriteCanMsg(handle, &m);
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(result, kUcanErrDisconnected);
    EXPECT_EQ(UcanDeinitHardware(handle), kUcanOk);
    handle = kUcanNoHandle;
}

}  // namespace
