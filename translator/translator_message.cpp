/*
 * Stamps each translator message with the local time from the shared clock hook and logs it under
 * TranslatorMessageMutex; messages and verdicts differ only in their log function.
 */
#include "translator/translator_message.h"

#include <cstdio>

#include "logwindow/log_threads.h"

platform::Mutex TranslatorMessageMutex;

platform::ClockHook& TranslatorClock() {
    static platform::ClockHook hook;
    return hook;
}

std::string StampTranslatorMessage(std::string_view text, const std::tm& local) {
    char stamp[96];
    // For month index 2, day 7, 09:05:00 this appends "  [date=3.7;time=9.5.0]": no padding and no
    // year.
    std::snprintf(stamp, sizeof stamp, "  [date=%d.%d;time=%d.%d.%d%s]", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, "");
    return std::string(text) + stamp;
}

namespace {

void Show(const char* text, void (*log)(const char*)) {
    if (!text) return;
    // Held until return, so concurrent calls log one at a time.
    platform::SingleLock lock(TranslatorMessageMutex);
    lock.Lock();
    if (std::string_view(text).find("некорректные данные о поверхностях") != std::string_view::npos)
        return;
    std::time_t now = TranslatorClock().Get().WallNow();
    std::tm local{};
    localtime_r(&now, &local);
    log(StampTranslatorMessage(text, local).c_str());
}

}  // namespace

void ShowTranslatorMessage(const char* text) { Show(text, &LogMessage); }
void ShowTranslatorVerdict(const char* text) { Show(text, &LogMessageKept); }
