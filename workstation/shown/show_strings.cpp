/*
 * Keeps the ring of shown strings. AddShowStr stamps each line with the local time of
 * ShowStrClock, stores it under ShowStrMutex and calls the installed repaint hook; CleanShowStr
 * empties the ring under the same mutex. When the mutex stays taken beyond kShowStrWaitMs, the
 * line is dropped and a report line takes its place, with the console as the last resort.
 */
#include "workstation/shown/show_strings.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "platform/console.h"

std::string ShowStrList[kShowStrSlots];
int ShowStrStart = 0;
int ShowStrEnd = 0;
platform::Mutex ShowStrMutex;

namespace {

// The hook is atomic so that a hook set on one thread is seen by writers on other threads.
std::atomic<void (*)()> repaint_hook{nullptr};

void Repaint() {
    if (auto repaint = repaint_hook.load()) repaint();
}

std::string StampedLine(const char* text) {
    // The stamp is taken before the lock, so it shows when the line was added, not when the lock
    // was obtained.
    std::time_t now = ShowStrClock().Get().WallNow();
    std::tm local{};
    localtime_r(&now, &local);
    std::string marker;
    if (text[0] == kRedOpaqueMarker || text[0] == kRedTransparentMarker) {
        marker.assign(1, text[0]);
        ++text;
    }
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "[%.2d:%.2d:%.2d]", local.tm_hour, local.tm_min,
                  local.tm_sec);
    return marker + stamp + text;
}

// A failed lock is reported by adding one more line; when that report cannot
// be stored either, it goes to the console, so a lock that stays taken never
// makes the reports recurse.
void AddLine(const char* text, bool report_lock_failure) {
    std::string line = StampedLine(text ? text : "");
    platform::SingleLock lock(ShowStrMutex);
    if (!lock.Lock(kShowStrWaitMs)) {
        static const char kReport[] = "(1803752)Can't unlock in AddShowStr()";
        if (report_lock_failure)
            AddLine(kReport, false);
        else
            platform::ConsoleWrite(std::string(kReport) + "\n");
        return;
    }
    ShowStrList[ShowStrEnd] = std::move(line);
    // When the ring is full, say start 0 and end 999, the line goes into slot 999, end becomes 0
    // and start becomes 1, keeping 999 lines; one slot always stays free so that a full ring can
    // be told from an empty one.
    if (ShowStrEnd + 1 == ShowStrStart || ShowStrEnd - ShowStrStart >= kShowStrSlots - 1) {
        ShowStrEnd = ShowStrStart;
        ShowStrStart = (ShowStrStart + 1) % kShowStrSlots;
    } else {
        ShowStrEnd = (ShowStrEnd + 1) % kShowStrSlots;
    }
    // The hook is called while the mutex is still held.
    Repaint();
}

}  // namespace

void AddShowStr(const char* text) { AddLine(text, true); }

void CleanShowStr() {
    platform::SingleLock lock(ShowStrMutex);
    if (!lock.Lock(kShowStrWaitMs)) {
        AddLine("(1803751)Can't unlock in CleanShowStr()", false);
        return;
    }
    // Resetting the indices is enough to empty the ring; the old strings stay in their slots until
    // they are overwritten.
    ShowStrStart = 0;
    ShowStrEnd = 0;
    Repaint();
}

void SetShowStrRepaint(void (*repaint)()) { repaint_hook.store(repaint); }

platform::ClockHook& ShowStrClock() {
    static platform::ClockHook hook;
    return hook;
}
