// Helpers of the device-link tests: ports on pseudo-terminal lines and the
// shown strings as the painter reads them.
#pragma once
#include <string>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "platform/serial.h"
#include "workstation/shown/show_strings.h"

namespace linktest {

// The lines of the shown-string list, oldest first, without their stamps.
inline std::vector<std::string> ShownTexts() {
    platform::SingleLock lock(ShowStrMutex);
    lock.Lock(kShowStrWaitMs);
    std::vector<std::string> texts;
    for (int i = ShowStrStart; i != ShowStrEnd; i = (i + 1) % kShowStrSlots) {
        const std::string& line = ShowStrList[i];
        auto close = line.find(']');
        texts.push_back(close == std::string::npos ? line : line.substr(close + 1));
    }
    return texts;
}

// A port opened on the line's link side, set up as the monitor's port is.
inline int OpenLinePort(const platform::PseudoTerminal& line) {
    int fd = platform::OpenSerialDevice(line.SlavePath());
    platform::SerialSettings settings;
    if (fd < 0 || !platform::ReadSerialSettings(fd, settings) ||
        !platform::SetSerialLineFormat(settings, 115200) ||
        !platform::SetSerialReadReturnsAtOnce(fd) || !platform::ApplySerialSettings(fd, settings)) {
        platform::SerialPort(fd).Close();
        return -1;
    }
    return fd;
}

inline std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    std::vector<unsigned char> bytes;
    for (int v : values) bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

}  // namespace linktest
