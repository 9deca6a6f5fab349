// The workstation's side of the protocol library: the services it hands over
// through SetAddData, the stop flag and running state, the worker thread that
// runs the entry block, and the blink tick of needed but missing values.
// Qt-free: the window side installs the dialogs behind services 2 to 4 and
// drives the start and stop commands.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/thread.h"
#include "protocol-library/host_services.h"

// The protocol library's three imports. The program uses the linked
// libNuvor.so (LinkedProtocolLibrary); tests may hand in their own.
struct ProtocolLibrary {
    const char* (*GetAlgName)() = nullptr;
    int (*SetAddData)(int number, void* pointer, int unused) = nullptr;
    int (*vkhod)() = nullptr;
    // The run-time's list of the blocks that have not ended (names, each
    // followed by '\n'; their number, -1 when unknown); null when the
    // library has none.
    int (*runningBlockNames)(char* names, int size) = nullptr;
};
const ProtocolLibrary& LinkedProtocolLibrary();

// The host's stop flag (service 5): 0 at each start, 1 after the stop
// command or when the library's TotalStop writes it.
extern int ProtocolStopFlag;
// 1 from the start command to the stop command.
extern int ProtocolRunning;
// Plain ints shared with the library's threads: read and written whole.
int LoadShared(const int& value);
void StoreShared(int& value, int v);

// The value-needed flags (service 12), indexed by the kind of vital value
// (1 heart rate ... 6 temperature; element 0 stays 0). Process-wide, so that
// blocks still running while the program ends write into living memory; the
// main window refers to them.
extern int ProtocolNeedValueFlags[nuvor::kValueNeededFlags];

// One protocol the workstation knows of. Only slot 0 is used: the linked
// library.
struct AlgorithmSlot {
    std::atomic<int> running{0};
    // The worker thread while it runs, else null.
    std::atomic<platform::Thread*> thread{nullptr};
    std::string name;
    // The worker's thread identifier (platform::CurrentThreadId), 0 before it
    // starts.
    std::atomic<long> threadId{0};
    void* parameter = nullptr;
};
constexpr int kAlgorithmSlotCount = 30;
extern AlgorithmSlot AlgorithmSlots[kAlgorithmSlotCount];

// The window side of the services: the three dialogs, run until they close,
// and a repaint of the main window. Each may be called on any thread, several
// at a time. The labels and values of a choice are its eleven pairs.
struct ServiceDialogs {
    std::function<double(const char* text, double min, double max)> inputValue;
    std::function<double(const char* text, const char* const labels[11], const double values[11])>
        selectValue;
    std::function<void(int seconds, const char* text, const char* header)> doctorCall;
    std::function<void()> invalidateMainWindow;
};
// Installed once before a protocol starts (the main window does it).
void SetServiceDialogs(ServiceDialogs dialogs);

// Services 2, 3 and 4, called on the threads of the protocol's blocks.
double InputDoubleValueCallback(const char* text, double min, double max);
double SelectValueCallback(const char* text, const char* s1, double v1, const char* s2, double v2,
                           const char* s3, double v3, const char* s4, double v4, const char* s5,
                           double v5, const char* s6, double v6, const char* s7, double v7,
                           const char* s8, double v8, const char* s9, double v9, const char* s10,
                           double v10, const char* s11, double v11);
// Shows the text in the shown strings, marked 1 (red cell) when the header
// begins with "Выз", else 2, then runs the doctor-call dialog. Always 0.
int ShowDoctorCall(int seconds, const char* text, const char* header);

// Services 18 to 22: a time count from the protocol's start. 18 restarts it
// and gives 0; 19, 20 and 21 the seconds, minutes and hours parts of the time
// counted; 22 the seconds in all.
int TimeCountStart();
int TimeCountSec();
int TimeCountMin();
int TimeCountH();
int TimeCountTotalSec();
platform::ClockHook& ProtocolHostClock();

// Reads the algorithm's name into slot 0.
void ReadAlgorithmName(const ProtocolLibrary& library);

// True while the worker of a run has not ended.
bool ProtocolWorkerRunning();
// Waits up to `timeout_ms` for the worker to end; true when none runs.
bool WaitForProtocolWorker(int timeout_ms);

// The steps of a start after the staff confirmed it: running state, vital
// values and `clearCuffMeasurement`, the services 1 to 22, the start line and
// the worker. Refused (false, nothing changed) while the previous run's
// worker has not ended.
bool StartProtocolRun(const ProtocolLibrary& library,
                      const std::function<void()>& clearCuffMeasurement);
// The worker: runs the entry block, then marks slot 0 ended and shows the
// stop line. Menus, timer and running state stay as they are.
void ProtocolThreadProc(int (*vkhod)());
// What the start command ended in.
enum class ProtocolStart { Cancelled, Refused, Started };
// The start command without its menus and timer: asks "Запустить алгоритм
// '<name>'?" with OK and Cancel; only OK goes on to StartProtocolRun. A
// refused start tells the staff why.
ProtocolStart ConfirmAndStartProtocol(const ProtocolLibrary& library,
                                      const std::function<void()>& clearCuffMeasurement);
// The stop command's flags: stop flag 1, running 0. Waits for nothing.
void StopProtocolRun();

// A stop that has not taken effect this long after the stop command is told
// to the staff.
constexpr int64_t kStopNotTakenMs = 5000;
// Follows a stopped run until its worker has ended (host clock).
class StoppedRunWatch {
public:
    enum class News { kNone, kEnded, kStillRuns };
    // At the stop command.
    void Stopped();
    // kEnded once the worker has ended; before that kStillRuns once, when
    // kStopNotTakenMs have passed since the stop; else kNone.
    News Check();
    bool Watching() const { return watching_; }

private:
    bool watching_ = false;
    bool told_ = false;
    int64_t stopped_at_ms_ = 0;
};
// The red line (without its marker) of a stop that has not taken effect:
// that the stop was asked and which blocks still run.
std::string StopNotTakenLine(const ProtocolLibrary& library);

// One tick of the blink timer: counts up and gives the blink phase, 1 for
// the first 6 of every 12 ticks.
int BlinkTick();
// Tests: the blink timer's count back to that of the program's start.
void ResetBlinkTicksForTests();
