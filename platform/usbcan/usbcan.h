// The USB-CAN adapter library: one CAN module opened by device number, its
// bus timing and acceptance filter, sending and reading standard 11-bit
// frames, and an event callback on a thread of the library's own.
//
// Which bus stands behind the module is chosen by the environment setting
// KAVREL_CAN when the hardware is initialised:
//   socketcan:<interface>  a raw CAN socket on a Linux CAN interface; its bit
//                          rate is configured outside (ip link set ...)
//   sim:<path>             the simulated bus: a Unix-domain socket served by
//                          the CAN pump simulator
// Without the setting no module is connected.
//
// Every call returns a result code (kUcanOk or an error of the list below).
#pragma once
#include <cstdint>

using UcanHandle = uint8_t;
// Never handed out by UcanInitHardware.
constexpr UcanHandle kUcanNoHandle = 0;
// The device number that takes the first module found.
constexpr uint8_t kUcanAnyModule = 0xFF;

// Result codes.
enum : uint8_t {
    kUcanOk = 0,
    kUcanErrResource = 1,           // could not create a resource
    kUcanErrMaxModules = 2,         // the maximum number of open modules is exceeded
    kUcanErrModuleInUse = 3,        // a module is already in use
    kUcanErrVersion = 4,            // software versions of module and library incompatible
    kUcanErrNotConnected = 5,       // no module with that device number
    kUcanErrWrongHandle = 6,        // wrong handle handed over
    kUcanErrWrongParameter = 7,     // wrong parameter handed over
    kUcanErrBusy = 8,               // the call cannot be processed now (nothing to read)
    kUcanErrNoAnswer = 9,           // no answer from the module
    kUcanErrDriverRequest = 10,     // a request for the driver failed
    kUcanErrTransmitQueueFull = 11, // the message did not fit into the transmission queue
    kUcanErrMaxApplications = 12,   // maximum number of applications is reached
    kUcanErrCanNotInitialized = 13, // the CAN interface is not yet initialised
    kUcanErrDisconnected = 14,      // the module was disconnected
    kUcanErrNoDeviceClass = 15,
    kUcanErrIllegalChannel = 16,
    kUcanErrReserved = 17,
    kUcanErrNotForHardware = 18,
    kUcanErrResponseMismatch = 64,
    kUcanErrNoControllerAccess = 65,
    kUcanErrCommandNotUnderstood = 66,
    kUcanErrEepromRead = 67,
    kUcanErrReservedCommand1 = 68,
    kUcanErrReservedCommand2 = 69,
    kUcanErrReservedCommand3 = 70,
    kUcanErrIllegalBaudrate = 71,   // BTR0/BTR1 give no bit rate this module runs at
    kUcanErrChannelNotInitialized = 72,
    kUcanErrChannelAlreadyInitialized = 73,
};

// Event codes passed to the callback, on the library's own thread.
enum : uint8_t {
    kUcanEventHardwareReady = 0,  // after UcanInitHardware
    kUcanEventCanReady = 1,       // after UcanInitCan
    kUcanEventReceived = 2,       // one message waits to be read
    kUcanEventBusGone = 3,        // the bus is gone for good (once); writes fail from now on
};

// The bus timing the modules run at: SJA1000-style BTR0/BTR1 of 500 kbit/s.
constexpr uint8_t kUcanBtr0For500k = 0x00;
constexpr uint8_t kUcanBtr1For500k = 0x1C;
// An acceptance mask that lets every identifier through.
constexpr uint32_t kUcanAcceptAll = 0xFFFFFFFF;

constexpr uint8_t kUcanStandardFrame = 0;
constexpr uint32_t kUcanMaxStandardId = 0x7FF;
constexpr int kUcanMaxDataLength = 8;

struct UcanMessage {
    uint32_t id = 0;           // 11-bit identifier
    uint8_t frameFormat = kUcanStandardFrame;
    uint8_t length = 0;        // 0 to 8
    uint8_t data[kUcanMaxDataLength] = {};
};

struct UcanHardwareInfo {
    uint8_t deviceNumber = 0;
    char backend[16] = {};   // "socketcan" or "sim"
    char channel[108] = {};  // the interface name or the bus's socket path
};

using UcanEventCallbackFn = void (*)(UcanHandle handle, uint8_t event);

// Opens the module of `deviceNumber` (0, the only one, or kUcanAnyModule) and
// starts the event thread, which calls `callback` (may be null). *handle gets
// a handle from 1 to 254.
uint8_t UcanInitHardware(UcanHandle* handle, uint8_t deviceNumber, UcanEventCallbackFn callback);
// Starts the CAN interface. A message passes the filter when every identifier
// bit that the mask leaves clear equals the code's bit; the 11 identifier bits
// are compared with bits 31 to 21 of mask and code.
uint8_t UcanInitCan(UcanHandle handle, uint8_t btr0, uint8_t btr1, uint32_t acceptanceMask,
                    uint32_t acceptanceCode);
uint8_t UcanGetHardwareInfo(UcanHandle handle, UcanHardwareInfo* info);
// Takes the oldest received message; kUcanErrBusy when none waits.
uint8_t UcanReadCanMsg(UcanHandle handle, UcanMessage* message);
uint8_t UcanWriteCanMsg(UcanHandle handle, const UcanMessage* message);
// Drops the messages received and not yet read.
uint8_t UcanResetCan(UcanHandle handle);
uint8_t UcanDeinitCan(UcanHandle handle);
// Stops the event thread and waits for it (unless called from the callback
// itself), then closes the module. No callback runs after it has returned.
uint8_t UcanDeinitHardware(UcanHandle handle);

// Whether the acceptance filter of UcanInitCan lets the identifier through.
bool UcanAccepts(uint32_t id, uint32_t acceptanceMask, uint32_t acceptanceCode);
