#include "logwindow/log_threads.h"

#include <chrono>
#include <condition_variable>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "logwindow/log_file.h"
#include "logwindow/log_settings.h"
#include "logwindow/window_rules.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"

std::atomic<QCD_LogTableThread2Dialog*> LogWindowThread{nullptr};
QCD_LogTableThread22Work* LogWorkThread = nullptr;
platform::Mutex LogWriterMutex;
platform::Semaphore LogPendingSemaphore(0, 1002);
platform::Semaphore LogWorkGate(1, 3);
platform::Semaphore LogThreadEndSemaphore(2, 2);

namespace {

constexpr int kWaitMs = 3000;

std::atomic<LogWindowHost*> windowHost{nullptr};

// Window threads whose objects exist. Work for a window thread runs under
// this lock, so an object is never used while another thread deletes it.
std::recursive_mutex liveMutex;
std::set<QCD_LogTableThread2Dialog*> liveWindowThreads;

// Runs `work` for window thread `thread` on the thread that owns the window,
// provided the window thread still exists by then.
void PostToWindowThread(QCD_LogTableThread2Dialog* thread,
                        std::function<void(QCD_LogTableThread2Dialog&)> work) {
    auto run = [thread, work = std::move(work)] {
        std::lock_guard<std::recursive_mutex> lock(liveMutex);
        if (liveWindowThreads.count(thread)) work(*thread);
    };
    if (LogWindowHost* host = windowHost.load()) host->Post(std::move(run));
    else run();
}

// The window thread's stop message sets this; nobody reads it afterwards.
std::atomic<int> windowStopResult{0};

// The running work thread, joined by the stopper. A program that ends with
// the log threads still running leaves it to end with the process.
struct WorkThreadHandle {
    std::thread thread;
    ~WorkThreadHandle() {
        if (thread.joinable()) thread.detach();
    }
};
WorkThreadHandle workThreadHandle;  // under LogWriterMutex

// One stop at a time: the stopper does not hold the gate while the work
// thread ends.
std::mutex stopMutex;

// Under LogWriterMutex: the log file as LogMessage writes it, and whether
// its failure has been told.
LogFileWriter logFileWriter;
bool logFileFailureTold = false;
// Room made in the ring (or its work thread gone), for a message waiting
// for it; waited on with LogWriterMutex.
std::condition_variable_any ringRoomMade;

// Told in the window when messages found the ring full.
std::string LostMessagesNote(int lost) {
    return std::string(1, static_cast<char>(kLogFlagNotWritten)) + std::to_string(lost) +
           " сообщ. не показаны в этом окне: очередь окна была полна (в файле сообщений они есть, "
           "\"Показать все сообщения\")";
}

// Queues the note of lost messages when there are any and room for it.
void QueueLostNote(LogRing& ring) {
    if (ring.lost == 0 || LogRingRoom(ring) == 0) return;
    if (LogRingPush(ring, LogClock().Get().WallNow(), LostMessagesNote(ring.lost).c_str())) {
        ring.lost = 0;
        LogPendingSemaphore.Unlock(1);
    }
}

}  // namespace

platform::ClockHook& LogClock() {
    static platform::ClockHook hook;
    return hook;
}

void SetLogWindowHost(LogWindowHost* host) { windowHost.store(host); }

void LogThreadEnd::MarkEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    ended_.notify_all();
}

bool LogThreadEnd::WaitForEnd(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return done_; });
}

// ---- the log threads

QCD_LogTableThread22::~QCD_LogTableThread22() {
    window.reset();
    LogThreadEndSemaphore.Unlock(1);
    end->MarkEnded();
}

int QCD_LogTableThread22::ExitInstance() {
    window.reset();
    return 0;
}

bool QCD_LogTableThread2Dialog::InitInstance() {
    started = 1;
    if (LogWindowHost* host = windowHost.load()) window = host->CreateLogWindow(logPath);
    return true;
}

void QCD_LogTableThread2Dialog::HandleMessage(int message, std::atomic<int>* result) {
    switch (message) {
        case kLogToggleWindow: OnToggleWindow(); break;
        case kLogReload: OnReload(); break;
        case kLogStop: OnStop(result); break;
        case kLogNoPopup: OnNoPopup(); break;
        default: break;
    }
}

void QCD_LogTableThread2Dialog::OnToggleWindow() {
    if (!window) return;
    window->ShowAtPlace(window->IsShown() ? kLogWindowHide : kLogWindowShow);
}

void QCD_LogTableThread2Dialog::OnReload() {
    if (window) window->LoadLog(logPath, 1);
}

void QCD_LogTableThread2Dialog::OnNoPopup() {
    if (window) window->SetNoPopup();
}

void QCD_LogTableThread2Dialog::OnStop(std::atomic<int>* result) {
    if (started != 1) return;
    window.reset();
    if (result) {
        int expected = -1;
        result->compare_exchange_strong(expected, 1);
    }
    ExitInstance();
    {
        std::lock_guard<std::recursive_mutex> lock(liveMutex);
        liveWindowThreads.erase(this);
    }
    delete this;
}

QCD_LogTableThread22Work::QCD_LogTableThread22Work() : QCD_LogTableThread22(0) {
    ring.entries = std::make_unique<LogRingEntry[]>(LogRing::kSlots);
}

QCD_LogTableThread22Work::~QCD_LogTableThread22Work() {
    // LogMessage may be queueing into this ring right now.
    platform::SingleLock lock(LogWriterMutex);
    lock.Lock();
    ring.entries.reset();
    if (LogWorkThread == this) LogWorkThread = nullptr;
    ringRoomMade.notify_all();
}

bool QCD_LogTableThread22Work::InitInstance() {
    started = 1;
    return true;
}

int QCD_LogTableThread22Work::WorkLoop() {
    for (;;) {
        const bool counted = LogPendingSemaphore.Lock(kWaitMs);
        if (stopRequested.load()) return 0;
        // A gate or lock not obtained in time skips this pass; the message's
        // count is given back, so that the next pass takes it.
        if (!LogWorkGate.Lock(kWaitMs)) {
            if (counted) LogPendingSemaphore.Unlock(1);
            continue;
        }
        {
            platform::SingleLock lock(LogWriterMutex);
            if (lock.Lock(kWaitMs)) {
                TakeMessage();
            } else {
                current.text.clear();
                if (counted) LogPendingSemaphore.Unlock(1);
            }
        }
        ShowMessage();
        LogWorkGate.Unlock(1);
    }
}

void QCD_LogTableThread22Work::TakeMessage() {
    current.text.clear();
    if (!LogRingPop(ring, current)) return;
    QueueLostNote(ring);
    ringRoomMade.notify_all();
}

void QCD_LogTableThread22Work::ShowMessage() {
    QCD_LogTableThread2Dialog* windowThread = LogWindowThread.load();
    if (!windowThread || !windowHost.load()) return;
    if (current.text.empty()) return;

    std::string text = current.text;
    bool popUp = true;
    if (IsLogFlag(text[0])) {
        popUp = !(text[0] & kLogFlagNoPopup);
        text.erase(0, 1);
    }
    // The first line goes to the top of the list, the others below it in
    // their order.
    std::vector<std::string> lines;
    for (size_t cut; (cut = text.find('\n')) != std::string::npos;) {
        lines.push_back(text.substr(0, cut));
        text.erase(0, cut + 1);
    }
    lines.push_back(text);

    // The window gets the message without the work thread waiting for it.
    PostToWindowThread(windowThread, [lines = std::move(lines), popUp](QCD_LogTableThread2Dialog& thread) {
        if (!thread.window) return;
        LogWindow& window = *thread.window;
        for (size_t k = 0; k < lines.size(); ++k) InsertLogLine(window, lines[k], static_cast<int>(k));
        window.Repaint();
        if (popUp && !window.NoPopup() && !LogPopupSuppressed()) window.ShowAtPlace(kLogWindowShow);
    });
}

void InsertLogLine(LogWindow& window, std::string line, int index) {
    if (!line.empty() && IsLogFlag(line[0])) line.erase(0, 1);
    window.InsertLine(line, index);
    if (window.lineCounter < 2000) {
        ++window.lineCounter;
    } else if (window.LineCount() > 1000) {
        for (int i = window.LineCount() - 1; i >= 1000; --i) window.DeleteLine(i);
        window.lineCounter = window.LineCount();
    }
}

// ---- the entry points

namespace {

// Queues a message for the window, under the writer's lock. A full ring is
// waited on (the work thread never waits for anyone while it holds a
// message, so room comes at once) up to kWaitMs; a message that still finds
// no room is counted, and the note of the lost ones goes into the ring as
// soon as room comes; a kept message takes the place of the oldest one
// queued instead. False when the work thread ended meanwhile.
bool QueueForWindow(QCD_LogTableThread22Work* work, const std::string& text, bool kept = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        if (LogWorkThread != work) return false;
        const int needed = work->ring.lost > 0 ? 2 : 1;
        if (LogRingRoom(work->ring) >= needed) break;
        if (ringRoomMade.wait_until(LogWriterMutex, deadline) == std::cv_status::timeout) break;
    }
    if (LogWorkThread != work) return false;
    QueueLostNote(work->ring);
    if (kept && LogRingRoom(work->ring) == 0) {
        LogRingEntry oldest;
        if (LogRingPop(work->ring, oldest)) {
            ++work->ring.lost;
            // Its count on the semaphore now stands for the kept message.
            if (LogRingPush(work->ring, LogClock().Get().WallNow(), text.c_str())) return true;
        }
    }
    if (LogRingPush(work->ring, LogClock().Get().WallNow(), text.c_str())) {
        LogPendingSemaphore.Unlock(1);
    } else {
        ++work->ring.lost;
    }
    return true;
}

// Writes the message to the file; a file that cannot take it is told once,
// in the window and on the console, until it takes messages again.
void WriteToLogFile(QCD_LogTableThread22Work* work, const char* text) {
    std::string problem;
    if (logFileWriter.Write(work->logPath, text, problem)) {
        logFileFailureTold = false;
        return;
    }
    if (logFileFailureTold) return;
    logFileFailureTold = true;
    const std::string told = "Не удается записать в файл сообщений " + work->logPath + " (" + problem +
                             "): сообщения показываются только в этом окне";
    platform::ConsoleWrite(told + "\n");
    QueueForWindow(work, std::string(1, static_cast<char>(kLogFlagNotWritten)) + told);
}

}  // namespace

namespace {

// Messages that found the log held by another writer beyond the wait: they
// reached neither the file nor the window, and the next message that gets
// through says how many they were.
std::atomic<int> messagesNotLogged{0};

void HandToLog(const char* text, bool kept) {
    if (!text) return;
    platform::SingleLock lock(LogWriterMutex);
    if (!lock.Lock(kWaitMs)) {
        messagesNotLogged.fetch_add(1);
        return;
    }
    QCD_LogTableThread22Work* work = LogWorkThread;
    if (!work) return;
    if (const int lost = messagesNotLogged.exchange(0)) {
        const std::string note = std::to_string(lost) +
                                 " сообщ. потеряны: файл сообщений был занят дольше " +
                                 std::to_string(kWaitMs / 1000) + " с";
        platform::ConsoleWrite(note + "\n");
        if (!work->logPath.empty()) WriteToLogFile(work, note.c_str());
        QueueForWindow(work, note);
    }
    // Every message reaches the file, whether or not the window's queue has
    // room for it.
    if (!work->logPath.empty()) WriteToLogFile(work, text);
    QueueForWindow(work, text, kept);
}

}  // namespace

void LogMessage(const char* text) { HandToLog(text, false); }
void LogMessageKept(const char* text) { HandToLog(text, true); }

void StartLogThreads() {
    const std::string logFilePath = platform::DataRoot() + CurrentLogSettings().logFileName;
    // Left behind by a run that was killed while it cut the log or saved the
    // window's corner.
    platform::RemoveStaleTemporaries(logFilePath);
    platform::RemoveStaleTemporaries(platform::DataRoot() + kLogPlaceFile);

    auto* windowThread = new QCD_LogTableThread2Dialog;
    windowThread->logPath = logFilePath;
    {
        std::lock_guard<std::recursive_mutex> lock(liveMutex);
        liveWindowThreads.insert(windowThread);
    }
    LogWindowThread.store(windowThread);
    LogWindowHost* host = windowHost.load();
    if (host && !host->OnOwnerThread()) {
        PostToWindowThread(windowThread, [](QCD_LogTableThread2Dialog& thread) { thread.InitInstance(); });
    } else {
        std::lock_guard<std::recursive_mutex> lock(liveMutex);
        windowThread->InitInstance();
    }

    auto* work = new QCD_LogTableThread22Work;
    work->logPath = logFilePath;
    work->InitInstance();
    {
        platform::SingleLock lock(LogWriterMutex);
        lock.Lock();
        LogWorkThread = work;
    }
    try {
        std::thread thread([work] {
            work->Run();
            work->ExitInstance();
            delete work;
        });
        platform::SingleLock lock(LogWriterMutex);
        lock.Lock();
        // A start without a stop in between leaves the earlier thread running.
        if (workThreadHandle.thread.joinable()) workThreadHandle.thread.detach();
        workThreadHandle.thread = std::move(thread);
    } catch (const std::system_error&) {
        platform::ConsoleWrite("Не удалось запустить поток журнала сообщений\n");
        delete work;
    }
}

int StopLogThreads() {
    std::lock_guard<std::mutex> oneStop(stopMutex);
    // The gate shows that the work thread is between two messages.
    if (!LogWorkGate.Lock(2000)) return 1;

    bool hadWork = false;
    std::thread worker;
    {
        platform::SingleLock lock(LogWriterMutex);
        lock.Lock();
        if (LogWorkThread) {
            LogWorkThread->stopRequested.store(1);
            LogWorkThread = nullptr;  // nothing is queued from here on
            hadWork = true;
            ringRoomMade.notify_all();
        }
        worker = std::move(workThreadHandle.thread);
    }
    // A work thread that woke for a message waits for the gate: it gets it
    // back, finishes that pass and then sees the stop request.
    LogWorkGate.Unlock(1);
    // Each thread's count of the end semaphore is taken before the thread is
    // told to end; its object gives the count back when it is destroyed.
    if (hadWork) {
        LogThreadEndSemaphore.Lock(3000);
        LogPendingSemaphore.Unlock(1);  // wakes the loop to see the stop request
        if (worker.joinable()) worker.join();
    }

    if (QCD_LogTableThread2Dialog* windowThread = LogWindowThread.load()) {
        std::shared_ptr<LogThreadEnd> windowEnd;
        {
            std::lock_guard<std::recursive_mutex> lock(liveMutex);
            windowEnd = liveWindowThreads.count(windowThread) ? windowThread->end
                                                              : std::make_shared<LogThreadEnd>();
        }
        LogThreadEndSemaphore.Lock(3000);
        windowStopResult.store(-1);
        LogWindowHost* host = windowHost.load();
        if (host && host->OnOwnerThread()) {
            // The owning thread cannot handle a message while it waits here.
            std::lock_guard<std::recursive_mutex> lock(liveMutex);
            windowThread->OnStop(&windowStopResult);
        } else {
            PostLogWindowMessage(kLogStop, &windowStopResult);
        }
        windowEnd->WaitForEnd(100);
        LogWindowThread.store(nullptr);
    }

    LogThreadEndSemaphore.Lock(1000);
    LogThreadEndSemaphore.Lock(1000);
    LogThreadEndSemaphore.Unlock(1);
    LogThreadEndSemaphore.Unlock(1);
    return 1;
}

bool PostLogWindowMessage(int message, std::atomic<int>* result) {
    QCD_LogTableThread2Dialog* windowThread = LogWindowThread.load();
    if (!windowThread) return false;
    PostToWindowThread(windowThread, [message, result](QCD_LogTableThread2Dialog& thread) {
        thread.HandleMessage(message, result);
    });
    return true;
}
