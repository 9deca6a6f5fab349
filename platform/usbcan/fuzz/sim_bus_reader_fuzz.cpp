// The simulated bus's reader on any byte stream, fed in pieces whose sizes
// the input's first byte chooses. Every frame it gives must be one the bus
// carries, and the bytes it holds back must stay under one frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/usbcan/sim_bus.h"

using platform::usbcan::kSimBusFrameSize;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 32 + 1;
    platform::usbcan::SimBusReader reader;
    std::size_t frames = 0;
    for (std::size_t at = 1; at < size; at += piece) {
        reader.Feed(data + at, at + piece <= size ? piece : size - at);
        UcanMessage m;
        while (reader.Next(m)) {
            ++frames;
            if (m.id > kUcanMaxStandardId || m.length > kUcanMaxDataLength ||
                m.frameFormat != kUcanStandardFrame)
                std::abort();
            for (int i = m.length; i < kUcanMaxDataLength; ++i)
                if (m.data[i] != 0) std::abort();
        }
        if (reader.Pending() >= kSimBusFrameSize) std::abort();
    }
    if (frames * kSimBusFrameSize + reader.Skipped() + reader.Pending() != size - 1) std::abort();
    return 0;
}
