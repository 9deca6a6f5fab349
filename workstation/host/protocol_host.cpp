/*
 * Hands the protocol library its services and runs its entry block on one worker thread.
 * StartProtocolRun resets the shared stop and running ints, the vital values and the need flags.
 * It then registers each service with SetAddData and starts the worker, which runs vkhod and
 * afterwards marks slot 0 ended and shows the stop line, also when vkhod throws. The dialog
 * services run on a copy of the installed ServiceDialogs taken under a mutex, so SetServiceDialogs
 * may replace them while blocks call in. StopProtocolRun only sets flags; StoppedRunWatch polls
 * the worker against the host clock to tell when the stop took effect or stalled.
 */
#include "workstation/host/protocol_host.h"

#include <cstring>
#include <exception>
#include <mutex>

#include "platform/message_box.h"
#include "workstation/globals.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

int ProtocolStopFlag = 0;
int ProtocolRunning = 0;
int ProtocolNeedValueFlags[nuvor::kValueNeededFlags] = {};
AlgorithmSlot AlgorithmSlots[kAlgorithmSlotCount];

// The library's threads hold plain int pointers to these values, so both sides go through
// std::atomic_ref to read and write whole ints. The const_cast is needed because atomic_ref<int>
// takes a non-const reference; load itself writes nothing.
int LoadShared(const int& value) {
    return std::atomic_ref<int>(const_cast<int&>(value)).load();
}

void StoreShared(int& value, int v) { std::atomic_ref<int>(value).store(v); }

namespace {

// What an exception says about itself.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "исключение неизвестного типа";
    }
}

// Guards only the copy and the replacement of the installed dialogs. The dialogs themselves run on
// a copy, outside the lock, so one block's dialog held open never holds up another block's service
// call or SetServiceDialogs.
std::mutex dialogs_mutex;
ServiceDialogs& Dialogs() {
    static ServiceDialogs dialogs;
    return dialogs;
}
// Returns a copy, so the caller may keep a dialog open for as long as the staff take after the
// lock is released.
ServiceDialogs CurrentDialogs() {
    std::lock_guard<std::mutex> lock(dialogs_mutex);
    return Dialogs();
}

// The repaint is optional: an empty function is skipped.
void InvalidateMainWindow(const ServiceDialogs& dialogs) {
    if (dialogs.invalidateMainWindow) dialogs.invalidateMainWindow();
}

// The worker of the current or last run. Never destroyed: a worker still
// inside the library when the program ends is not joined.
platform::Thread& Worker() {
    static platform::Thread* worker = new platform::Thread;
    return *worker;
}

// Host-clock milliseconds at the last TimeCountStart; 0 until the first start, so a counter read
// before any start counts from the clock's zero.
std::atomic<int64_t> time_count_start_ms{0};
// Ticks counted by BlinkTick since the program's start or the last ResetBlinkTicksForTests.
std::atomic<int> blink_ticks{0};

int64_t TimeCountedMs() {
    return ProtocolHostClock().Get().NowMs() - time_count_start_ms.load();
}

}  // namespace

// Calls already holding a copy from CurrentDialogs go on with the dialogs they copied.
void SetServiceDialogs(ServiceDialogs dialogs) {
    std::lock_guard<std::mutex> lock(dialogs_mutex);
    Dialogs() = std::move(dialogs);
}

// Without installed dialogs nobody can answer: the number entry gives its
// lower bound and the choice 0, as if closed without a choice.
double InputDoubleValueCallback(const char* text, double min, double max) {
    ServiceDialogs dialogs = CurrentDialogs();
    if (!dialogs.inputValue) return min;
    return dialogs.inputValue(text ? text : "", min, max);
}

double SelectValueCallback(const char* text, const char* s1, double v1, const char* s2, double v2,
                           const char* s3, double v3, const char* s4, double v4, const char* s5,
                           double v5, const char* s6, double v6, const char* s7, double v7,
                           const char* s8, double v8, const char* s9, double v9, const char* s10,
                           double v10, const char* s11, double v11) {
    // The eleven pairs become two parallel arrays, the form selectValue takes; labels pass through
    // as given, null ones included.
    const char* const labels[11] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11};
    const double values[11] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11};
    ServiceDialogs dialogs = CurrentDialogs();
    if (!dialogs.selectValue) return 0;
    return dialogs.selectValue(text ? text : "", labels, values);
}

int ShowDoctorCall(int seconds, const char* text, const char* header) {
    // A null header never counts as a doctor call and takes the transparent marker.
    const bool doctor_call = header && std::strncmp(header, "Выз", 3) == 0;
    // The shown line is one marker character followed by the text; a null text leaves the marker
    // alone.
    std::string line(1, doctor_call ? kRedOpaqueMarker : kRedTransparentMarker);
    if (text) line += text;
    // Shown before the dialog, so the line is in the list while the dialog holds this thread.
    AddShowStr(line.c_str());
    ServiceDialogs dialogs = CurrentDialogs();
    // Repainted before the dialog, to show the new line, and again after it closes.
    InvalidateMainWindow(dialogs);
    if (dialogs.doctorCall) dialogs.doctorCall(seconds, text ? text : "", header ? header : "");
    InvalidateMainWindow(dialogs);
    return 0;
}

platform::ClockHook& ProtocolHostClock() {
    static platform::ClockHook hook;
    return hook;
}

// The time count restarts at the current host-clock time.
int TimeCountStart() {
    time_count_start_ms.store(ProtocolHostClock().Get().NowMs());
    return 0;
}
// Worked example: 3725500 ms counted gives TimeCountSec 3725 % 60 = 5, TimeCountMin 62 % 60 = 2,
// TimeCountH 1 and TimeCountTotalSec 3725.
int TimeCountSec() { return static_cast<int>(TimeCountedMs() / 1000 % 60); }
int TimeCountMin() { return static_cast<int>(TimeCountedMs() / 60000 % 60); }
int TimeCountH() { return static_cast<int>(TimeCountedMs() / 3600000); }
int TimeCountTotalSec() { return static_cast<int>(TimeCountedMs() / 1000); }

// A null name leaves slot 0 with an empty name, which the start and stop lines then quote as ''.
void ReadAlgorithmName(const ProtocolLibrary& library) {
    const char* name = library.GetAlgName();
    AlgorithmSlots[0].name = name ? name : "";
}

bool ProtocolWorkerRunning() { return Worker().Running(); }

bool WaitForProtocolWorker(int timeout_ms) { return Worker().WaitForEnd(timeout_ms); }

bool StartProtocolRun(const ProtocolLibrary& library,
                      const std::function<void()>& clearCuffMeasurement) {
    // The blocks of an earlier run would otherwise go on beside the new one.
    if (Worker().Running()) return false;
    AlgorithmSlot& slot = AlgorithmSlots[0];

    // The flags are set before any service or the worker, so the first read of the stop flag by a
    // block sees 0.
    StoreShared(ProtocolRunning, 1);
    StoreShared(ProtocolStopFlag, 0);
    slot.running.store(1);
    // The previous run's values are cleared before their addresses go to the library.
    ClearVitalValues(VitalValues);
    if (clearCuffMeasurement) clearCuffMeasurement();
    TimeCountStart();

    using Service = void*;
    namespace service = nuvor::service;
    // Each call hands the library one service number with a function or data address; the third
    // argument is 0 in every call here.
    auto set = library.SetAddData;
    set(service::kAddShowStr, reinterpret_cast<Service>(&AddShowStr), 0);
    set(service::kInputValue, reinterpret_cast<Service>(&InputDoubleValueCallback), 0);
    set(service::kFSelect, reinterpret_cast<Service>(&SelectValueCallback), 0);
    set(service::kFDoctorCall, reinterpret_cast<Service>(&ShowDoctorCall), 0);
    set(service::kSetStopGlobal, &ProtocolStopFlag, 0);
    set(service::kVCHSS, &VitalValues.heartRate, 0);
    set(service::kVCHDD, &VitalValues.respiration, 0);
    set(service::kVSAD, &VitalValues.systolic, 0);
    set(service::kVDAD, &VitalValues.diastolic, 0);
    set(service::kVSpO2, &VitalValues.spo2, 0);
    set(service::kVTemp, &VitalValues.temperature, 0);
    // Cleared before the array is handed over, so no flag left from the last run blinks in this
    // one.
    for (int& flag : ProtocolNeedValueFlags) StoreShared(flag, 0);
    set(service::kSetNeedHandsValues, ProtocolNeedValueFlags, 0);
    // Generated code reads these without a test: a protocol naming the mean
    // pressure or a time counter must not meet a null pointer.
    set(service::kVAD, &VitalValues.mean, 0);
    set(service::kTimeCountStart, reinterpret_cast<Service>(&TimeCountStart), 0);
    set(service::kTimeCountSec, reinterpret_cast<Service>(&TimeCountSec), 0);
    set(service::kTimeCountMin, reinterpret_cast<Service>(&TimeCountMin), 0);
    set(service::kTimeCountH, reinterpret_cast<Service>(&TimeCountH), 0);
    set(service::kTimeCountTotalSec, reinterpret_cast<Service>(&TimeCountTotalSec), 0);

    // Quotes the name that ReadAlgorithmName stored in slot 0.
    AddShowStr(("Запущен алгоритм '" + slot.name + "'").c_str());

    platform::Thread& worker = Worker();
    // The slot's thread is set before Start, so it is not null once the worker could run. A failed
    // Start clears it again, and the function still returns true.
    slot.thread.store(&worker);
    // Only the entry pointer is captured, so the worker does not refer to the ProtocolLibrary
    // object after this call returns.
    auto vkhod = library.vkhod;
    if (!worker.Start([vkhod] { ProtocolThreadProc(vkhod); })) slot.thread.store(nullptr);
    return true;
}

void ProtocolThreadProc(int (*vkhod)()) {
    AlgorithmSlot& slot = AlgorithmSlots[0];
    // Recorded on the worker itself, so the id is that of the thread running vkhod.
    slot.threadId.store(platform::CurrentThreadId());
    // Built from slot 0's name before vkhod runs.
    std::string end_line = "Алгоритм '" + slot.name + "' остановлен";
    try {
        vkhod();
    } catch (...) {
        // The entry block's code has thrown: the run ends as the stop command
        // ends it (its blocks see the stop flag), the workstation goes on.
        StopProtocolRun();
        // The error line takes the opaque red marker and the exception's text from ErrorText.
        end_line = std::string(1, kRedOpaqueMarker) + end_line + " из-за ошибки: " + ErrorText(std::current_exception());
    }
    // The slot is marked ended and its thread cleared before the line is shown, so the stop line
    // appears only once the run's state is final.
    slot.running.store(0);
    slot.thread.store(nullptr);
    AddShowStr(end_line.c_str());
}

ProtocolStart ConfirmAndStartProtocol(const ProtocolLibrary& library,
                                      const std::function<void()>& clearCuffMeasurement) {
    const std::string& name = AlgorithmSlots[0].name;
    // Only IDOK goes on to the start; any other answer counts as Cancelled.
    if (platform::ShowMessageBox("Запустить алгоритм '" + name + "'?", AppName,
                                 platform::MB_OKCANCEL) != platform::IDOK)
        return ProtocolStart::Cancelled;
    // False only while the previous run's worker is still running; the box tells the staff to wait
    // for its stop line.
    if (!StartProtocolRun(library, clearCuffMeasurement)) {
        platform::ShowMessageBox("Алгоритм '" + name +
                                     "' ещё работает: новый запуск возможен, когда появится "
                                     "строка о его остановке",
                                 AppName, platform::MB_OK);
        return ProtocolStart::Refused;
    }
    return ProtocolStart::Started;
}

// The flag is stored before the wake, so the blocks that wake read 1.
void StopProtocolRun() {
    StoreShared(ProtocolStopFlag, 1);
    platform::WakeFlagWaiters(&ProtocolStopFlag);  // blocks asleep end at once
    StoreShared(ProtocolRunning, 0);
}

// Restarts the watch; told_ is reset, so a second stop can warn once again.
void StoppedRunWatch::Stopped() {
    watching_ = true;
    told_ = false;
    stopped_at_ms_ = ProtocolHostClock().Get().NowMs();
}

// Worked example: a stop at 10000 ms checked at 12000 gives kNone, at 15000 kStillRuns, at 16000
// kNone again; once the worker has ended, kEnded, and Watching turns false.
StoppedRunWatch::News StoppedRunWatch::Check() {
    if (!watching_) return News::kNone;
    // The end is checked before the timeout, so a worker that ends late gives kEnded rather than a
    // warning.
    if (!Worker().Running()) {
        watching_ = false;
        return News::kEnded;
    }
    if (told_ || ProtocolHostClock().Get().NowMs() - stopped_at_ms_ < kStopNotTakenMs) return News::kNone;
    told_ = true;
    return News::kStillRuns;
}

std::string StopNotTakenLine(const ProtocolLibrary& library) {
    std::string blocks;
    if (library.runningBlockNames) {
        char names[4096];
        // The names are parsed only for a positive count; 0 or -1 leaves blocks empty.
        if (library.runningBlockNames(names, sizeof names) > 0) {
            // Worked example: "a\nb\n" gives 'a', then at = "b\n" gives 'a', 'b', then at points
            // at the terminator and the loop ends. A last name without '\n' ends at the
            // terminator.
            for (const char* at = names; *at;) {
                const char* end = std::strchr(at, '\n');
                if (!end) end = at + std::strlen(at);
                blocks += (blocks.empty() ? "'" : ", '") + std::string(at, end) + "'";
                at = *end ? end + 1 : end;
            }
        }
    }
    // No periodic block left: the entry block itself has not returned.
    if (blocks.empty()) blocks = "'вход'";
    return "Остановка алгоритма '" + AlgorithmSlots[0].name + "' запрошена, но ещё работают блоки: " + blocks +
           ". Новый запуск возможен, когда они завершатся";
}

// The first call counts tick 1: calls 1 to 5 give 1, calls 6 to 11 give 0, and calls 12 to 17 give
// 1 again.
int BlinkTick() {
    const int ticks = blink_ticks.fetch_add(1) + 1;
    return ticks % 12 < 6 ? 1 : 0;
}

void ResetBlinkTicksForTests() { blink_ticks.store(0); }
