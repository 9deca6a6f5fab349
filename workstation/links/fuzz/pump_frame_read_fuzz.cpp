// ReadPumpFrame over a byte source that hands out the input and then fails,
// followed by DecodePumpFrame of what it read: a frame ends at its first
// 0xC1, never holds more than the reader's limit, and a source that runs dry
// or goes on too long gives -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "workstation/links/pump_frames.h"

namespace {

class InputSource : public PumpByteSource {
public:
    InputSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    int ReadByte(uint8_t* byte) override {
        if (at_ >= size_) return -8;
        *byte = bytes_[at_++];
        return 0;
    }
    size_t at_ = 0;

private:
    const uint8_t* bytes_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    InputSource source(bytes, size);
    uint8_t buffer[kPumpFrameLimit];
    const int n = ReadPumpFrame(source, buffer);
    if (n == -1) {
        bool had_end = false;
        for (size_t i = 0; i < source.at_; ++i) had_end |= bytes[i] == kPumpFrameEnd;
        if (had_end || (source.at_ != size && source.at_ != static_cast<size_t>(kPumpFrameLimit))) std::abort();
        return 0;
    }
    if (n < 1 || n > kPumpFrameLimit || static_cast<size_t>(n) != source.at_ || buffer[n - 1] != kPumpFrameEnd)
        std::abort();
    for (int i = 0; i + 1 < n; ++i)
        if (buffer[i] == kPumpFrameEnd) std::abort();
    int address;
    uint8_t status;
    uint8_t data[kPumpFrameLimit];
    if (DecodePumpFrame(buffer, n, &address, &status, data) > n) std::abort();
    return 0;
}
