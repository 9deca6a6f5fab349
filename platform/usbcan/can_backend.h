// What stands behind a USB-CAN module: a bus that sends and receives
// standard frames through one descriptor the module's event thread waits on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/usbcan/usbcan.h"

namespace platform::usbcan {

class CanBackend {
public:
    virtual ~CanBackend() = default;
    // The descriptor that becomes readable when frames arrive.
    virtual int Descriptor() const = 0;
    // Takes what has arrived without waiting and appends the whole frames:
    // false once the bus is gone for good.
    virtual bool Receive(std::vector<UcanMessage>& frames) = 0;
    // kUcanOk, kUcanErrWrongParameter for a frame the bus cannot carry,
    // kUcanErrTransmitQueueFull or kUcanErrDisconnected.
    virtual uint8_t Send(const UcanMessage& frame) = 0;
    // "socketcan" or "sim", and the interface name or socket path.
    virtual const char* Kind() const = 0;
    virtual const std::string& Channel() const = 0;
};

// The backend that the setting (the value of KAVREL_CAN) names, connected;
// null when the setting is empty or unknown or nothing answers there.
std::unique_ptr<CanBackend> OpenBackend(const std::string& setting);

}  // namespace platform::usbcan
