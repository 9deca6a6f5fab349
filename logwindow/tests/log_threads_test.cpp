#include "logwindow/log_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "logwindow/log_file.h"
#include "logwindow/log_settings.h"
#include "logwindow/tests/log_test_support.h"
#include "platform/text.h"

namespace {

// A window that keeps its list in a vector.
class FakeWindow : public LogWindow {
public:
    explicit FakeWindow(bool* destroyed) : destroyed_(destroyed) {}
    ~FakeWindow() override {
        if (destroyed_) *destroyed_ = true;
    }
    void InsertLine(const std::string& line, int index) override {
        list.insert(list.begin() + index, line);
    }
    int LineCount() const override { return static_cast<int>(list.size()); }
    void DeleteLine(int index) override { list.erase(list.begin() + index); }
    void Repaint() override { ++repaints; }
    bool IsShown() const override { return shown; }
    bool NoPopup() override { return noPopup; }
    void SetNoPopup() override { noPopup = true; }
    int ShowAtPlace(int mode) override {
        if (mode == kLogWindowShow) ++popUps;
        shown = mode == kLogWindowShow;
        return 0;
    }
    void LoadLog(const std::string& path, int withMarker) override {
        loads.push_back(path + (withMarker ? " with marker" : ""));
    }

    std::vector<std::string> list;
    std::vector<std::string> loads;
    int repaints = 0;
    int popUps = 0;
    bool shown = false;
    bool noPopup = false;

private:
    bool* destroyed_;
};

// The window's owning thread is the test's own thread, which runs the queued
// work when the test pumps, as a GUI thread runs its event loop.
class FakeHost : public LogWindowHost {
public:
    FakeHost() { SetLogWindowHost(this); }
    ~FakeHost() override { SetLogWindowHost(nullptr); }

    void Post(std::function<void()> work) override {
        std::function<void()> onPost;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(work));
            if (std::this_thread::get_id() != owner_) onPost = onPostFromOtherThread_;
        }
        if (onPost) onPost();
    }
    // Runs on each thread other than the owner's that posts work, as it posts.
    void OnPostFromOtherThread(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        onPostFromOtherThread_ = std::move(hook);
    }
    bool OnOwnerThread() override { return std::this_thread::get_id() == owner_; }
    std::unique_ptr<LogWindow> CreateLogWindow(const std::string& logPath) override {
        createdFor = logPath;
        auto made = std::make_unique<FakeWindow>(&windowDestroyed);
        window = made.get();
        return made;
    }

    void Pump() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }
    // Pumps until `done` holds; false after `timeout_ms`.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            Pump();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    FakeWindow* window = nullptr;
    bool windowDestroyed = false;
    std::string createdFor;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> onPostFromOtherThread_;
    std::thread::id owner_ = std::this_thread::get_id();
};

// Holds a thread at its very end, after everything it ran has returned, until
// the test lets it go: while it is held, the thread has not ended.
class ThreadEndHold {
public:
    // Ready for the next thread: neither reached nor released.
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        reached_ = released_ = false;
    }
    // Called on the thread: holds it when it ends.
    void HoldThisThread() { holder.hold = this; }
    bool WaitUntilReached(int timeout_ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return reached_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    struct Holder {
        ThreadEndHold* hold = nullptr;
        ~Holder() {
            if (hold) hold->Reach();
        }
    };
    static thread_local Holder holder;
    void Reach() {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return released_; });
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};
thread_local ThreadEndHold::Holder ThreadEndHold::holder;

// A stop drops the messages still queued for the window but not their
// counts on LogPendingSemaphore (a later start's work thread finds the ring
// empty for them): gone, the semaphore is as at the program's start.
void DropPendingCountsOfAnEarlierStop() {
    while (LogPendingSemaphore.Lock(0)) {}
}

class LogThreads : public ::testing::Test {
protected:
    void SetUp() override { DropPendingCountsOfAnEarlierStop(); }
    void TearDown() override {
        StopLogThreads();
        host.Pump();
        SelectLogSettings(kTranslatorLogSettings);
        DropPendingCountsOfAnEarlierStop();
    }
    std::string LogPath() const { return root.Path() + "Logs/LogFile2.log"; }

    TempDataRoot root;
    FakeHost host;
};

TEST_F(LogThreads, NothingHappensBeforeStart) {
    LogMessage("early");
    EXPECT_FALSE(platform::FileExists(LogPath()));
    EXPECT_EQ(LogPendingSemaphore.Count(), 0);
}

TEST_F(LogThreads, MessageReachesFileAndWindowInOrder) {
    StartLogThreads();
    ASSERT_NE(host.window, nullptr);
    EXPECT_EQ(host.createdFor, LogPath());

    LogMessage("A\nB\nC");
    LogMessage("D");
    EXPECT_EQ(ReadAll(LogPath()), "C\nB\nA\nD\n");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 4; }));
    EXPECT_EQ(host.window->list, (std::vector<std::string>{"D", "A", "B", "C"}));
    EXPECT_EQ(host.window->popUps, 2);
    EXPECT_GE(host.window->repaints, 2);
}

TEST_F(LogThreads, FlagsKeepLinesOutOfFileOrWindowFromPoppingUp) {
    StartLogThreads();
    LogMessage("\x02not written");
    LogMessage("\x04quiet");
    LogMessage("first\n\x02later");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 4; }));
    EXPECT_EQ(host.window->list, (std::vector<std::string>{"first", "later", "quiet", "not written"}));
    EXPECT_EQ(ReadAll(LogPath()), "quiet\nfirst\n");
    EXPECT_EQ(host.window->popUps, 2);  // not for the quiet one

    host.window->noPopup = true;
    LogMessage("while the check is ticked");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 5; }));
    EXPECT_EQ(host.window->popUps, 2);
}

TEST_F(LogThreads, WorkstationSettingsNeverPopUpAndUseTheirOwnFile) {
    SelectLogSettings(kWorkstationLogSettings);
    StartLogThreads();
    LogMessage("quietly");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 1; }));
    EXPECT_EQ(host.window->popUps, 0);
    EXPECT_EQ(ReadAll(root.Path() + "Logs/LogFile22.log"), "quietly\n");
}

// A run killed while it cut the log or saved the window's corner left its
// temporary behind; the next start removes those of its own files only.
TEST_F(LogThreads, StartRemovesStaleTemporariesOfTheLogAndTheCorner) {
    const std::string stale[] = {LogPath() + ".tmp-a1b2c3", root.Path() + "Logs/logplace.bin.tmp-ZZ9zz9"};
    const std::string kept[] = {root.Path() + "Logs/LogFile22.log.tmp-a1b2c3",  // the other program's log
                                LogPath() + ".tmp-a1b2c3d", LogPath()};
    for (const std::string& path : stale) WriteAll(path, "partial");
    for (const std::string& path : kept) WriteAll(path, "kept\n");
    StartLogThreads();
    for (const std::string& path : stale) EXPECT_FALSE(platform::FileExists(path)) << path;
    for (const std::string& path : kept) EXPECT_EQ(ReadAll(path), "kept\n") << path;
}

TEST_F(LogThreads, MessageEndingInNewlineWritesAndShowsAnEmptyLine) {
    StartLogThreads();
    LogMessage("text\n");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 2; }));
    EXPECT_EQ(host.window->list, (std::vector<std::string>{"text", ""}));
    EXPECT_EQ(ReadAll(LogPath()), "\ntext\n");
}

// A log file that cannot take the messages: each is still shown at once
// (not only after the work loop's 3-second time-out), the failure is told
// once in the window and once on the console, and the file holds whole
// lines only.
TEST_F(LogThreads, AnUnwritableLogIsToldOnceAndLeavesWholeLines) {
    enum class Fault { NoFolder, FullDevice, DiskFillsMidLine };
    const struct {
        Fault fault;
        const char* told;  // in the note
    } cases[] = {
        {Fault::NoFolder, "нет папки для файла"},
        {Fault::FullDevice, "нет места на диске"},
        {Fault::DiskFillsMidLine, "файл достиг предельного размера"},
    };
    StartLogThreads();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        std::filesystem::remove_all(root.Path() + "Logs");
        platform::MakeFolders(root.Path() + "Logs");
        // Lines enough that the size limit below leaves room for what the
        // test itself writes to files (the console it captures).
        WriteAll(LogPath(), NumberedLines(5000));
        LogMessage("before");  // the file takes this one
        const std::string before = ReadAll(LogPath());
        rlimit fileSize{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &fileSize), 0);
        const rlimit unlimited = fileSize;
        switch (c.fault) {
            case Fault::NoFolder: std::filesystem::remove_all(root.Path() + "Logs"); break;
            case Fault::FullDevice:
                std::filesystem::remove(LogPath());
                ASSERT_EQ(::symlink("/dev/full", LogPath().c_str()), 0);
                break;
            case Fault::DiskFillsMidLine:
                // Room for a few bytes more: the first message would end mid-line.
                std::signal(SIGXFSZ, SIG_IGN);
                fileSize.rlim_cur = before.size() + 5;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileSize), 0);
                break;
        }
        ::testing::internal::CaptureStderr();
        for (const char* text : {"first lost line", "second\nlines", "third"}) LogMessage(text);
        const std::string console = ::testing::internal::GetCapturedStderr();
        if (c.fault == Fault::DiskFillsMidLine) {
            EXPECT_EQ(ReadAll(LogPath()), before);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        }
        if (c.fault == Fault::NoFolder) EXPECT_FALSE(platform::FileExists(LogPath()));
        ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() >= 6; }, 2000));
        const std::vector<std::string>& list = host.window->list;
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
                  (std::vector<std::string>{"third", "second", "lines", "first lost line"}));
        const std::string& note = list[4];
        EXPECT_NE(note.find("Не удается записать в файл сообщений"), std::string::npos) << note;
        EXPECT_NE(note.find(c.told), std::string::npos) << note;
        EXPECT_EQ(console, platform::Cp1251ToUtf8(note) + "\n");
        EXPECT_EQ(list[5], "before");
        // Once the file takes messages again, they go in.
        if (c.fault == Fault::DiskFillsMidLine) {
            LogMessage("again");
            EXPECT_EQ(ReadAll(LogPath()), before + "again\n");
            ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 7; }));
        }
        host.window->list.clear();
    }
}

// The work thread falls behind while the queue is full (its gate held):
// a message waits for room rather than being lost.
TEST_F(LogThreads, AMessageThatFindsTheQueueFullWaitsForRoom) {
    StartLogThreads();
    ASSERT_TRUE(LogWorkGate.Lock(1000));
    for (int i = 1; i <= 999; ++i) LogMessage(("m" + std::to_string(i)).c_str());
    std::thread last([] { LogMessage("m1000"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LogWorkGate.Unlock(1);
    last.join();
    EXPECT_EQ(CountFileLines(LogPath()), 1000);
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 1000; }, 20000));
    EXPECT_EQ(host.window->list.front(), "m1000");
    EXPECT_EQ(host.window->list.back(), "m1");
}

// A queue that stays full beyond the wait loses the window's copy of a
// message, never without a word: one line in the window says how many are
// not shown there, at their place; the file has them all.
TEST_F(LogThreads, MessagesLostForTheWindowAreToldInOneLine) {
    StartLogThreads();
    ASSERT_TRUE(LogWorkGate.Lock(1000));
    for (int i = 1; i <= 1000; ++i) LogMessage(("m" + std::to_string(i)).c_str());
    EXPECT_EQ(CountFileLines(LogPath()), 1000);
    EXPECT_NE(ReadAll(LogPath()).find("m1000\n"), std::string::npos);
    LogWorkGate.Unlock(1);

    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 1000; }, 20000));
    EXPECT_EQ(host.window->list.front(), "1 сообщ. не показаны в этом окне: очередь окна была полна (в файле "
                                         "сообщений они есть, \"Показать все сообщения\")");
    EXPECT_EQ(host.window->list[1], "m999");
    EXPECT_EQ(host.window->list.back(), "m1");
    LogMessage("after");  // room again
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 1001; }));
    EXPECT_EQ(host.window->list.front(), "after");
    EXPECT_EQ(ReadAll(LogPath()).find("не показаны"), std::string::npos);
}

// A message that must reach the window (a build's verdict) finds it full
// all the same: the oldest queued message gives up its place in the window
// and is counted among the lost; the file has them all.
TEST_F(LogThreads, AKeptMessageReachesTheWindowThroughAFullQueue) {
    StartLogThreads();
    ASSERT_TRUE(LogWorkGate.Lock(1000));
    for (int i = 1; i <= 999; ++i) LogMessage(("m" + std::to_string(i)).c_str());
    LogMessageKept("verdict");
    EXPECT_EQ(CountFileLines(LogPath()), 1000);
    EXPECT_NE(ReadAll(LogPath()).find("m1\n"), std::string::npos);
    LogWorkGate.Unlock(1);

    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 1000; }, 20000));
    EXPECT_EQ(host.window->list.front(), "1 сообщ. не показаны в этом окне: очередь окна была полна (в файле "
                                         "сообщений они есть, \"Показать все сообщения\")");
    EXPECT_EQ(host.window->list[1], "verdict");
    EXPECT_EQ(host.window->list[2], "m999");
    EXPECT_EQ(host.window->list.back(), "m2");
}

// A message that finds the log held beyond the wait is lost to the file and
// the window, never without a word: the next one that gets through says how
// many were lost, in the file and in the window.
TEST_F(LogThreads, MessagesThatFoundTheLogHeldAreCountedInTheNextOne) {
    StartLogThreads();
    {
        platform::SingleLock held(LogWriterMutex);
        ASSERT_TRUE(held.Lock(1000));
        std::thread writer([] { LogMessage("lost"); });
        writer.join();  // gives up after its wait
    }
    LogMessage("next");
    const std::string note = "1 сообщ. потеряны: файл сообщений был занят дольше 3 с";
    const std::string file = ReadAll(LogPath());
    EXPECT_EQ(file.find("lost"), std::string::npos);
    EXPECT_NE(file.find(note + "\n"), std::string::npos) << file;
    EXPECT_LT(file.find(note), file.find("next"));
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 2; }));
    EXPECT_EQ(host.window->list.front(), "next");
    EXPECT_EQ(host.window->list.back(), note);
}

TEST_F(LogThreads, MessagesFromManyThreadsAllArrive) {
    StartLogThreads();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) LogMessage(("t" + std::to_string(t) + "\nline").c_str());
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(CountFileLines(LogPath()), 400);
    ASSERT_TRUE(host.PumpUntil([&] { return host.window->list.size() == 400; }));
}

TEST_F(LogThreads, WindowMessagesToggleReloadAndTickNoPopup) {
    StartLogThreads();
    FakeWindow& window = *host.window;
    ASSERT_TRUE(PostLogWindowMessage(kLogToggleWindow));
    host.Pump();
    EXPECT_TRUE(window.shown);
    PostLogWindowMessage(kLogToggleWindow);
    PostLogWindowMessage(kLogReload);
    PostLogWindowMessage(kLogNoPopup);
    PostLogWindowMessage(1027);
    host.Pump();
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.loads, std::vector<std::string>{LogPath() + " with marker"});
    EXPECT_TRUE(window.noPopup);
}

TEST(LogThreadsStop, WithoutThreadsReturnsAtOnceAndKeepsTheCounts) {
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(StopLogThreads(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(LogPendingSemaphore.Count(), 0);
    EXPECT_EQ(LogWorkGate.Count(), 1);
    EXPECT_EQ(LogThreadEndSemaphore.Count(), 2);
    EXPECT_FALSE(PostLogWindowMessage(kLogToggleWindow));
}

TEST_F(LogThreads, StopOnTheWindowsThreadEndsBothThreads) {
    StartLogThreads();
    LogMessage("before");
    EXPECT_EQ(StopLogThreads(), 1);
    EXPECT_TRUE(host.windowDestroyed);
    EXPECT_EQ(LogWindowThread.load(), nullptr);
    EXPECT_EQ(LogWorkGate.Count(), 1);
    EXPECT_EQ(LogThreadEndSemaphore.Count(), 2);
    LogMessage("after the stop");
    EXPECT_EQ(ReadAll(LogPath()), "before\n");
    host.Pump();  // queued work for the ended window is dropped
}

// The work thread has a message in hand and waits for the gate when the stop
// comes: the stop lets it finish that pass, showing the message, and returns
// only once the thread has ended, without running into its time-outs.
TEST_F(LogThreads, StopWaitsForTheWorkThreadThatHoldsAMessage) {
    while (LogPendingSemaphore.Lock(0)) {}  // counts an earlier stop left behind
    StartLogThreads();
    std::shared_ptr<LogThreadEnd> workEnd;
    platform::SingleLock writer(LogWriterMutex);
    ASSERT_TRUE(writer.Lock(1000));
    ASSERT_NE(LogWorkThread, nullptr);
    workEnd = LogWorkThread->end;

    // The work thread posts the message it shows; from then on its end is
    // held until the test has looked at the stop. Never destroyed: a thread
    // that outlives the test still finds it.
    static ThreadEndHold& workThreadEnd = *new ThreadEndHold;
    workThreadEnd.Reset();
    static thread_local bool onStopper = false;
    host.OnPostFromOtherThread([] {
        if (!onStopper) workThreadEnd.HoldThisThread();
    });
    struct Unhook {
        FakeHost& host;
        ~Unhook() {
            host.OnPostFromOtherThread({});
            workThreadEnd.Release();
        }
    } unhook{host};

    // Holding the writer's lock keeps the stopper between taking the gate and
    // asking the work thread to stop.
    std::atomic<bool> stopped{false};
    std::atomic<std::chrono::steady_clock::time_point> stopStarted{};
    std::thread stopper([&] {
        onStopper = true;
        stopStarted = std::chrono::steady_clock::now();
        StopLogThreads();
        stopped = true;
    });
    auto waitFor = [](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    EXPECT_TRUE(waitFor([] { return LogWorkGate.Count() == 0; }));
    LogMessage("pending");
    // The work thread has taken the message's count and now waits for the gate.
    EXPECT_TRUE(waitFor([] { return LogPendingSemaphore.Count() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writer.Unlock();

    // The work thread comes to its end without waiting out a time-out; the
    // stop has not returned while that end is held.
    const bool reached = workThreadEnd.WaitUntilReached(5000);
    const auto toTheEnd = std::chrono::steady_clock::now() - stopStarted.load();
    EXPECT_TRUE(reached) << "the work thread did not show its message and end";
    EXPECT_LT(toTheEnd, std::chrono::milliseconds(800));
    EXPECT_FALSE(host.PumpUntil([&] { return stopped.load(); }, 300)) << "the stop returned before the work thread ended";
    // The message it held is shown.
    EXPECT_FALSE(host.windowDestroyed);
    if (!host.windowDestroyed) {
        EXPECT_EQ(host.window->list, std::vector<std::string>{"pending"});
    }
    workThreadEnd.Release();

    EXPECT_TRUE(host.PumpUntil([&] { return stopped.load(); }));
    stopper.join();
    EXPECT_TRUE(workEnd->WaitForEnd(0));
    EXPECT_EQ(LogWorkGate.Count(), 1);
    EXPECT_EQ(LogThreadEndSemaphore.Count(), 2);
    EXPECT_EQ(LogPendingSemaphore.Count(), 0);
}

TEST_F(LogThreads, StopFromAnotherThreadPostsTheStopToTheWindowsThread) {
    StartLogThreads();
    std::atomic<int> result{0};
    std::thread stopper([&] { result = StopLogThreads(); });
    ASSERT_TRUE(host.PumpUntil([&] { return host.windowDestroyed; }));
    stopper.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(LogWindowThread.load(), nullptr);
    EXPECT_EQ(LogThreadEndSemaphore.Count(), 2);
    LogMessage("after the stop");
    EXPECT_FALSE(platform::FileExists(LogPath()));
}

TEST_F(LogThreads, RestartAfterStopLogsAgain) {
    StartLogThreads();
    StopLogThreads();
    StartLogThreads();
    LogMessage("again");
    ASSERT_TRUE(host.PumpUntil([&] { return host.window && host.window->list.size() == 1; }));
    EXPECT_EQ(ReadAll(LogPath()), "again\n");
}

TEST(LogThreadsWithoutWindow, LogStillWritesTheFile) {
    TempDataRoot root;
    StartLogThreads();
    LogMessage("no window here");
    EXPECT_EQ(ReadAll(root.Path() + "Logs/LogFile2.log"), "no window here\n");
    EXPECT_EQ(StopLogThreads(), 1);
    EXPECT_EQ(LogThreadEndSemaphore.Count(), 2);
    DropPendingCountsOfAnEarlierStop();
}

// The list as the work thread keeps it.
TEST(LogList, CutBackToNewestThousandAfter2000InsertsThenEvery1000) {
    FakeWindow window(nullptr);
    for (int i = 1; i <= 2000; ++i) InsertLogLine(window, std::to_string(i), 0);
    EXPECT_EQ(window.LineCount(), 2000);
    InsertLogLine(window, "2001", 0);
    ASSERT_EQ(window.LineCount(), 1000);
    EXPECT_EQ(window.list.front(), "2001");
    EXPECT_EQ(window.list.back(), "1002");
    for (int i = 2002; i <= 3001; ++i) InsertLogLine(window, std::to_string(i), 0);
    EXPECT_EQ(window.LineCount(), 2000);
    InsertLogLine(window, "\x04" "3002", 0);
    EXPECT_EQ(window.LineCount(), 1000);
    EXPECT_EQ(window.list.front(), "3002");
}

}  // namespace
