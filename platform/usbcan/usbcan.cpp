/*
 * Implements the adapter library's calls over one CAN backend chosen by the KAVREL_CAN setting,
 * "socketcan:<interface>" or "sim:<path>". At most one module is open at a time. It lives in a
 * shared Module that the calls find by handle under table_mutex, each taking its own shared_ptr so
 * closing cannot free it mid-call. A per-module event thread waits on an eventfd and the backend's
 * descriptor, filters and queues received frames, and hands events to the callback one at a time.
 * Calls run UcanInitHardware, UcanInitCan, reads and writes, then UcanDeinitCan or
 * UcanDeinitHardware.
 */
#include "platform/usbcan/usbcan.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/usbcan/can_backend.h"
#include "platform/usbcan/sim_bus.h"
#include "platform/usbcan/socketcan.h"
#include "platform/usbcan/testing/usbcan_faults.h"

namespace platform::usbcan {

// Splits at the first colon, so "sim:/a:b" gives kind "sim" and channel "/a:b". No colon or an
// unknown kind gives null, which the caller reports as not connected.
std::unique_ptr<CanBackend> OpenBackend(const std::string& setting) {
    const auto colon = setting.find(':');
    if (colon == std::string::npos) return nullptr;
    const std::string kind = setting.substr(0, colon), channel = setting.substr(colon + 1);
    if (kind == "socketcan") return OpenSocketCan(channel);
    if (kind == "sim") return OpenSimBus(channel);
    return nullptr;
}

}  // namespace platform::usbcan

namespace {

using platform::usbcan::CanBackend;

// Messages received and not yet read; past this the oldest are dropped, as an
// adapter's receive buffer overflows.
constexpr std::size_t kReceiveQueueLimit = 4096;
// The one module this library serves.
constexpr uint8_t kOnlyDeviceNumber = 0;

// handle, callback, backend and wake are set before the event thread starts and not changed after.
// stopping is atomic; the queue and CAN state sit under mutex.
struct Module {
    UcanHandle handle = kUcanNoHandle;
    UcanEventCallbackFn callback = nullptr;
    std::unique_ptr<CanBackend> backend;
    // An eventfd the thread polls along with the bus. Writing to it ends a wait so new events or a
    // stop request are seen.
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;

    std::mutex mutex;  // everything below
    bool canReady = false;
    // Set once by the event thread when Receive fails. From then on the bus is no longer polled
    // and writes give kUcanErrDisconnected.
    bool busGone = false;
    uint32_t mask = kUcanAcceptAll;
    uint32_t code = 0;
    std::deque<UcanMessage> received;
    std::deque<uint8_t> events;

    ~Module() {
        if (wake >= 0) ::close(wake);
    }
    void Wake() {
        uint64_t one = 1;
        // A failed write is ignored. A non-blocking eventfd refuses a write only when its counter
        // is near full, and it is readable then anyway, so the wait still ends.
        [[maybe_unused]] ssize_t ignored = ::write(wake, &one, sizeof one);
    }
    // Queues under the lock, then wakes the thread outside it.
    void Post(uint8_t event) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        }
        Wake();
    }
};

// While not kUcanOk, UcanInitCan returns this code after the handle check instead of starting CAN.
std::atomic<uint8_t> failing_init_can{kUcanOk};

std::mutex table_mutex;  // open_module and last_handle
std::shared_ptr<Module> open_module;
UcanHandle last_handle = kUcanNoHandle;

// Returns a shared reference, so the module outlives this call even if UcanDeinitHardware runs
// meanwhile. A handle that no longer matches gives null.
std::shared_ptr<Module> Find(UcanHandle handle) {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (handle == kUcanNoHandle || !open_module || open_module->handle != handle) return nullptr;
    return open_module;
}

UcanHandle NextHandle() {
    // From 254, 254 % 254 + 1 = 1, so the numbers wrap to 1 and never reach 0.
    last_handle = static_cast<UcanHandle>(last_handle % 254 + 1);  // 1 to 254, never 0
    return last_handle;
}

// The event thread: hands the callback each event in order, one event per
// received message, and looks at the stop request before every call.
void RunEvents(const std::shared_ptr<Module>& module) {
    std::vector<UcanMessage> frames;
    while (!module->stopping.load()) {
        uint8_t event = 0;
        bool have_event = false;
        {
            std::lock_guard<std::mutex> lock(module->mutex);
            if (!module->events.empty()) {
                event = module->events.front();
                module->events.pop_front();
                have_event = true;
            }
        }
        if (have_event) {
            if (module->callback) module->callback(module->handle, event);
            continue;
        }
        bool bus_gone;
        {
            std::lock_guard<std::mutex> lock(module->mutex);
            bus_gone = module->busGone;
        }
        // Once the bus is gone, its descriptor becomes -1, which poll ignores. A dead descriptor
        // that stays readable therefore cannot spin the loop.
        pollfd waits[2] = {{module->wake, POLLIN, 0}, {bus_gone ? -1 : module->backend->Descriptor(), POLLIN, 0}};
        // With no timeout, only the eventfd or the bus wakes the thread. An interrupted poll
        // retries.
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
        if (waits[0].revents) {
            uint64_t count;
            // Reading resets the eventfd counter so the next poll blocks again.
            [[maybe_unused]] ssize_t ignored = ::read(module->wake, &count, sizeof count);
        }
        if (!waits[1].revents) continue;
        frames.clear();
        // Receive runs without the module lock; only its results are applied under it.
        const bool alive = module->backend->Receive(frames);
        std::lock_guard<std::mutex> lock(module->mutex);
        // kUcanEventBusGone is queued only on the first failure.
        if (!alive && !module->busGone) {
            module->busGone = true;
            module->events.push_back(kUcanEventBusGone);
        }
        if (!module->canReady) continue;  // nothing is received before the CAN interface starts
        for (const UcanMessage& frame : frames) {
            if (!UcanAccepts(frame.id, module->mask, module->code)) continue;
            // When the queue is full the oldest message goes. Its received event stays queued, so
            // the callback's read for it may return a later message or kUcanErrBusy.
            if (module->received.size() >= kReceiveQueueLimit) module->received.pop_front();
            module->received.push_back(frame);
            module->events.push_back(kUcanEventReceived);
        }
    }
}

}  // namespace

void UcanFailInitCanForTest(uint8_t code) { failing_init_can.store(code); }

// Puts the 11-bit id at bits 31..21 and compares only bits where the mask is 0. For id 9, mask
// 0x001FFFFF and code 8 << 21, all 11 bits are compared, and 9 ^ 8 leaves bit 21 set, so 9 is
// refused. Mask 0x003FFFFF frees bit 21, and 9 is accepted.
bool UcanAccepts(uint32_t id, uint32_t acceptanceMask, uint32_t acceptanceCode) {
    const uint32_t bits = (id & kUcanMaxStandardId) << 21;
    const uint32_t compared = ~acceptanceMask & 0xFFE00000u;
    return ((bits ^ acceptanceCode) & compared) == 0;
}

// The handle is cleared first so every failure leaves kUcanNoHandle. open_module is checked early
// to avoid opening a backend while busy. It is checked again under the lock before publishing,
// since another caller may have opened a module meanwhile. On a failed path the new Module is
// dropped, closing its eventfd.
uint8_t UcanInitHardware(UcanHandle* handle, uint8_t deviceNumber, UcanEventCallbackFn callback) {
    if (!handle) return kUcanErrWrongParameter;
    *handle = kUcanNoHandle;
    if (deviceNumber != kUcanAnyModule && deviceNumber != kOnlyDeviceNumber) return kUcanErrNotConnected;
    {
        std::lock_guard<std::mutex> lock(table_mutex);
        if (open_module) return kUcanErrModuleInUse;
    }
    const char* setting = std::getenv("KAVREL_CAN");
    auto module = std::make_shared<Module>();
    module->backend = platform::usbcan::OpenBackend(setting ? setting : "");
    if (!module->backend) return kUcanErrNotConnected;
    module->callback = callback;
    module->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (module->wake < 0) return kUcanErrResource;
    {
        std::lock_guard<std::mutex> lock(table_mutex);
        if (open_module) return kUcanErrModuleInUse;
        module->handle = NextHandle();
        // Queued before the thread starts, so it is the callback's first event.
        module->events.push_back(kUcanEventHardwareReady);
        try {
            // The thread holds its own shared_ptr, keeping the module alive until it ends, even
            // after the table drops its reference.
            module->thread = std::thread([module] { RunEvents(module); });
        } catch (const std::system_error&) {
            return kUcanErrResource;
        }
        open_module = module;
    }
    *handle = module->handle;
    return kUcanOk;
}

// Checks run in order: handle, forced test failure, bit rate, then already started. The filter is
// set and the queue cleared under the lock; CanReady is posted after it is released.
uint8_t UcanInitCan(UcanHandle handle, uint8_t btr0, uint8_t btr1, uint32_t acceptanceMask,
                    uint32_t acceptanceCode) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    if (const uint8_t failure = failing_init_can.load(); failure != kUcanOk) return failure;
    if (btr0 != kUcanBtr0For500k || btr1 != kUcanBtr1For500k) return kUcanErrIllegalBaudrate;
    {
        std::lock_guard<std::mutex> lock(module->mutex);
        if (module->canReady) return kUcanErrChannelAlreadyInitialized;
        module->canReady = true;
        module->mask = acceptanceMask;
        module->code = acceptanceCode;
        module->received.clear();
    }
    module->Post(kUcanEventCanReady);
    return kUcanOk;
}

uint8_t UcanGetHardwareInfo(UcanHandle handle, UcanHardwareInfo* info) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    if (!info) return kUcanErrWrongParameter;
    *info = UcanHardwareInfo{};
    info->deviceNumber = kOnlyDeviceNumber;
    // The struct was zeroed and at most size - 1 bytes are copied, so both strings stay terminated
    // even when cut short.
    std::strncpy(info->backend, module->backend->Kind(), sizeof info->backend - 1);
    std::strncpy(info->channel, module->backend->Channel().c_str(), sizeof info->channel - 1);
    return kUcanOk;
}

// Hands out messages oldest first, one per call.
uint8_t UcanReadCanMsg(UcanHandle handle, UcanMessage* message) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    if (!message) return kUcanErrWrongParameter;
    std::lock_guard<std::mutex> lock(module->mutex);
    if (!module->canReady) return kUcanErrCanNotInitialized;
    if (module->received.empty()) return kUcanErrBusy;
    *message = module->received.front();
    module->received.pop_front();
    return kUcanOk;
}

uint8_t UcanWriteCanMsg(UcanHandle handle, const UcanMessage* message) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    // Checked before the CAN state, so a bad message is a parameter error even while CAN is
    // stopped.
    if (!message || message->frameFormat != kUcanStandardFrame || message->id > kUcanMaxStandardId ||
        message->length > kUcanMaxDataLength)
        return kUcanErrWrongParameter;
    {
        std::lock_guard<std::mutex> lock(module->mutex);
        if (!module->canReady) return kUcanErrCanNotInitialized;
        if (module->busGone) return kUcanErrDisconnected;
    }
    // The send runs outside the lock. If the bus goes away after the check above, the backend
    // reports the disconnect itself.
    return module->backend->Send(*message);
}

// Events already queued for the dropped messages still reach the callback, whose reads then get
// kUcanErrBusy.
uint8_t UcanResetCan(UcanHandle handle) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    std::lock_guard<std::mutex> lock(module->mutex);
    if (!module->canReady) return kUcanErrCanNotInitialized;
    module->received.clear();
    return kUcanOk;
}

// Stops reception and drops unread messages. The mask and code stay until the next UcanInitCan
// replaces them.
uint8_t UcanDeinitCan(UcanHandle handle) {
    auto module = Find(handle);
    if (!module) return kUcanErrWrongHandle;
    std::lock_guard<std::mutex> lock(module->mutex);
    if (!module->canReady) return kUcanErrCanNotInitialized;
    module->canReady = false;
    module->received.clear();
    return kUcanOk;
}

// The module leaves the table under the lock before the thread is stopped. Any later call with
// this handle, including one from a callback still running, then finds nothing.
uint8_t UcanDeinitHardware(UcanHandle handle) {
    std::shared_ptr<Module> module;
    {
        std::lock_guard<std::mutex> lock(table_mutex);
        if (handle == kUcanNoHandle || !open_module || open_module->handle != handle)
            return kUcanErrWrongHandle;
        module.swap(open_module);
    }
    // No lock is held here: a callback in flight finishes (its calls now find
    // no module) and the thread sees the stop request before the next one.
    module->stopping.store(true);
    module->Wake();
    // Called from the callback, the thread cannot join itself. It is detached and ends once the
    // callback returns and it sees stopping; its own shared_ptr keeps the module alive until then.
    // Otherwise join waits for any callback in flight.
    if (module->thread.get_id() == std::this_thread::get_id()) module->thread.detach();
    else module->thread.join();
    return kUcanOk;
}
