#include "platform/qt/font_config_load.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace platform {

namespace {

std::thread& LoadThread() {
    static std::thread thread;
    return thread;
}

}  // namespace

void StartFontConfigLoad() {
    if (LoadThread().joinable()) return;
    // FcInit loads the default configuration once; a second caller finds it
    // loaded and returns at once.
    LoadThread() = std::thread([] { FcInit(); });
}

void WaitFontConfigLoad() {
    if (LoadThread().joinable()) LoadThread().join();
}

}  // namespace platform
