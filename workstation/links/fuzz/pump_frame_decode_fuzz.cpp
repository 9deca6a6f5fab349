// DecodePumpFrame on any bytes, from a buffer of exactly their length, so that
// a read past the frame is caught. The data can never be longer than the
// frame's body less the three bytes dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "workstation/links/pump_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 4 * kPumpFrameLimit) return 0;
    const int length = static_cast<int>(size);
    auto frame = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(frame.get(), bytes, size);
    auto data = std::make_unique<uint8_t[]>(size ? size : 1);
    int address = -1;
    uint8_t status = 0;
    const int count = DecodePumpFrame(frame.get(), length, &address, &status, data.get());
    if (count < 0 || (count > 0 && count > length - 5)) std::abort();
    if (length > 3 && (address != (bytes[1] >> 1) || status != bytes[3])) std::abort();
    return 0;
}
