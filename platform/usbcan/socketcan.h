// The backend for real adapters: a raw CAN socket (AF_CAN, CAN_RAW) bound to
// a Linux CAN interface. The interface's bit rate is set outside, as Linux
// does it (ip link set <interface> type can bitrate 500000).
#pragma once
#include <linux/can.h>

#include <memory>
#include <string>

#include "platform/usbcan/can_backend.h"

namespace platform::usbcan {

// A standard data frame for the socket; false for what the module does not
// send (another frame format, an identifier past 11 bits, more than 8 bytes).
bool ToSocketCanFrame(const UcanMessage& message, can_frame& frame);
// The module's message for a received frame; false for extended, remote and
// error frames and for lengths past 8, which the module does not pass on.
bool FromSocketCanFrame(const can_frame& frame, UcanMessage& message);
// An interface name the kernel can take: 1 to IFNAMSIZ - 1 characters,
// without '/' or blanks.
bool ValidInterfaceName(const std::string& name);

// Bound to the interface; null when the name is not valid, the kernel has no
// CAN sockets or the interface does not exist.
std::unique_ptr<CanBackend> OpenSocketCan(const std::string& interface);

}  // namespace platform::usbcan
