// Arbitrary bytes as a recorded monitor stream: every frame is read, and
// every record that passes its checksum is dispatched, as the link does.
#include <cstdint>
#include <cstdio>

#include "workstation/links/monitor_link.h"
#include "workstation/links/testing/null_monitor_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        // The link's console lines would drown the fuzzer's own output.
        std::freopen("/dev/null", "w", stdout);
        MonitorCuff.bangs_path.clear();  // no Bangs.txt
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    std::FILE* stream = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream) return 0;
    NullMonitorSink sink;
    platform::SerialPort no_port;
    StreamFrameSource source(stream);
    MonitorRecord records[64];
    for (int frame = 0; frame < 1000; ++frame) {
        int count = 0;
        int result = ReadMonitorFrame(source, &no_port, records, &count);
        for (int i = 0; i < count; ++i)
            if (records[i].CheckSum() == 0) DispatchMonitorRecord(records[i], sink);
        if (result == 1 || result == -8 || result == -7) break;
    }
    std::fclose(stream);
    return 0;
}
