// The message log of a program: LogMessage, callable from any thread, appends
// a message to the log file and queues it for the two log threads, which show
// it in the message window. The window thread owns the window; the work
// thread moves queued messages into the window's list.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "logwindow/log_ring.h"
#include "logwindow/log_window.h"
#include "platform/clock.h"
#include "platform/sync.h"

// Hands a message to the log. A message may start with a flag character:
// bit 2 keeps a line out of the file, bit 4 (on the first character) keeps
// the window from popping up; each later line may carry its own flag for the
// file. Nothing happens while the log threads do not run.
void LogMessage(const char* text);
// As LogMessage, for a message that must reach the window (a build's
// verdict): where the window's queue stays full, the oldest message queued
// gives up its place in the window to it and is counted among the lost.
void LogMessageKept(const char* text);

// Starts the window thread and the work thread on the log file of the
// program's settings under the data root.
void StartLogThreads();
// Stops both threads; returns 1. It returns once the work thread has ended
// (a message it holds is shown first) and waits for the window thread up to
// its time-outs. Gives up, stopping nothing, when the work thread does not
// come to the end of a message within 2 s.
int StopLogThreads();

// Thread messages of the window thread.
enum LogThreadMessage : int {
    kLogToggleWindow = 1028,  // hide the window, or show it at its place
    kLogReload = 1030,        // reload the list from the log file
    kLogStop = 1031,          // end the window thread
    kLogNoPopup = 1032,       // tick the no-pop-up check
};
// Posts a thread message to the running window thread; `result` is the int
// that kLogStop sets to 1 when it holds -1. False when no window thread runs.
// Other numbers are accepted and do nothing.
bool PostLogWindowMessage(int message, std::atomic<int>* result = nullptr);

// The end of a log thread, which the stopper can wait for after the thread
// has deleted its own object.
class LogThreadEnd {
public:
    void MarkEnded();
    bool WaitForEnd(int timeout_ms);

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

class QCD_LogTableThread22 {
public:
    virtual ~QCD_LogTableThread22();
    virtual bool InitInstance() = 0;
    virtual int Run() = 0;
    virtual int ExitInstance();

    std::unique_ptr<LogWindow> window;  // window thread only
    int started = 0;
    const int isWindowThread;
    std::string logPath;
    LogRing ring;                       // work thread only
    LogRingEntry current;               // the message the work thread shows
    std::atomic<int> stopRequested{0};
    const std::shared_ptr<LogThreadEnd> end = std::make_shared<LogThreadEnd>();

protected:
    explicit QCD_LogTableThread22(int windowThread) : isWindowThread(windowThread) {}
};

class QCD_LogTableThread2Dialog : public QCD_LogTableThread22 {
public:
    QCD_LogTableThread2Dialog() : QCD_LogTableThread22(1) {}
    bool InitInstance() override;
    int Run() override { return 0; }  // the owning thread's event loop runs it

    void HandleMessage(int message, std::atomic<int>* result);
    void OnToggleWindow();
    void OnReload();
    void OnStop(std::atomic<int>* result);
    void OnNoPopup();

    int serial = 0;  // tells this thread's queued work from a later thread's
};

class QCD_LogTableThread22Work : public QCD_LogTableThread22 {
public:
    // The ring is in place before any thread can queue into it.
    QCD_LogTableThread22Work();
    ~QCD_LogTableThread22Work() override;
    bool InitInstance() override;
    int Run() override { return WorkLoop(); }

    int WorkLoop();
    void TakeMessage();
    void ShowMessage();
};

// The module's process-wide objects.
extern std::atomic<QCD_LogTableThread2Dialog*> LogWindowThread;
extern QCD_LogTableThread22Work* LogWorkThread;  // under LogWriterMutex
extern platform::Mutex LogWriterMutex;
extern platform::Semaphore LogPendingSemaphore;
extern platform::Semaphore LogWorkGate;
extern platform::Semaphore LogThreadEndSemaphore;

// The module's clock: the time of queued messages and of the window's marker
// line.
platform::ClockHook& LogClock();
