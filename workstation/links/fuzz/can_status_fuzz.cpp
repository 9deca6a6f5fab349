// The CAN receive path of the pump link, from the bus to the pump panel:
// arbitrary bytes as up to 16 frames of a raw CAN socket (struct can_frame,
// 16 bytes each) go through the adapter library's frame conversion; the
// frames it passes on travel over the simulated bus to the adapter module
// that the pump driver opened, whose event thread hands each one to the
// driver's event callback and the status handler OnInfusomatStatus. Every
// frame passed on must come out as one pump motion, in order, decoded from
// its data bytes as the pumps send them.
#include <linux/can.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/usbcan/sim_bus.h"
#include "platform/usbcan/socketcan.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"

namespace {

struct Motion {
    int panel, motion, word, value;
    bool operator==(const Motion&) const = default;
};

class RecordingWindow : public PumpWindow {
public:
    uintptr_t SetTimer(int id, int, void (*)()) override { return static_cast<uintptr_t>(id); }
    void KillTimer(uintptr_t) override {}
    // Statuses from the bus never become an instruction to the staff.
    void PostLinkLost(int) override {}
    void ShowPumpInstruction(const char*, const char*) override { std::abort(); }
    void PostPumpMotion(int panel, int motion, int word, int value) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (std::this_thread::get_id() == fuzz_thread) std::abort();  // the adapter's thread delivers them
        motions.push_back({panel, motion, word, value});
        arrived.notify_all();
    }
    // The motions once `count` have come (or what came within 5 s).
    std::vector<Motion> Take(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return motions.size() >= count; });
        std::vector<Motion> taken;
        taken.swap(motions);
        return taken;
    }
    std::thread::id fuzz_thread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Motion> motions;
};

constexpr size_t kMaxFrames = 16;

struct Link {
    platform::test::TempFolder folder{"kavrel-can-fuzz"};
    platform::usbcan::SimBusHub* hub = nullptr;
    TInfusomat* driver = nullptr;
    RecordingWindow window;
};

Link& OpenLink() {
    static Link* link = [] {
        auto* made = new Link;
        if (!made->folder.Ok()) std::abort();
        made->hub = new platform::usbcan::SimBusHub(made->folder.Join("bus"));
        if (!made->hub->Ok()) std::abort();
        made->hub->Start([](const UcanMessage&) {});
        ::setenv("KAVREL_CAN", ("sim:" + made->hub->Path()).c_str(), 1);
        PumpKind = kPumpKindCan;
        SetPumpWindow(&made->window);
        made->driver = new TInfusomat(OnInfusomatStatus);
        std::string error;
        if (!made->driver->Open(error)) std::abort();
        for (int i = 0; i < 5000 && made->hub->Nodes() < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (made->hub->Nodes() != 1) std::abort();
        // The module's event thread ends before the adapter library's own
        // objects go at exit.
        std::atexit([] {
            link->driver->Close();
            link->hub->Stop();
        });
        return made;
    }();
    return *link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Link& link = OpenLink();
    std::vector<Motion> expected;
    for (size_t at = 0; at + sizeof(can_frame) <= size && at / sizeof(can_frame) < kMaxFrames;
         at += sizeof(can_frame)) {
        can_frame frame;
        std::memcpy(&frame, data + at, sizeof frame);
        UcanMessage message;
        message.id = 0x7FF;
        message.data[0] = 0x5A;
        const bool passed = platform::usbcan::FromSocketCanFrame(frame, message);
        const bool wanted = !(frame.can_id & (CAN_EFF_FLAG | CAN_RTR_FLAG | CAN_ERR_FLAG)) && frame.can_dlc <= 8;
        if (passed != wanted) std::abort();
        if (!passed) continue;
        if (message.id != (frame.can_id & CAN_SFF_MASK) || message.frameFormat != kUcanStandardFrame ||
            message.length != frame.can_dlc || std::memcmp(message.data, frame.data, frame.can_dlc) != 0)
            std::abort();
        for (int i = message.length; i < kUcanMaxDataLength; ++i)
            if (message.data[i] != 0) std::abort();
        if (link.hub->Send(message) != 1) std::abort();
        const uint8_t* d = message.data;
        expected.push_back({0, d[0] + 256 * d[1] - kSpeedStepOffset, d[2] + 256 * d[3], 256 * d[4] + d[5]});
    }
    if (link.window.Take(expected.size()) != expected) std::abort();
    return 0;
}
