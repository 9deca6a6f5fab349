// The message window as the log threads see it. The window library provides
// the window and the thread that owns it; the log threads need neither to
// run, so the log works without windows too.
#pragma once
#include <functional>
#include <memory>
#include <string>

// Modes of LogWindow::ShowAtPlace: hide, show, save the corner.
constexpr int kLogWindowHide = 0;
constexpr int kLogWindowShow = 5;
constexpr int kLogWindowSaveCorner = -100;

class LogWindow {
public:
    virtual ~LogWindow() = default;

    // Lines inserted by the work thread since the list was last cut.
    int lineCounter = 0;

    virtual void InsertLine(const std::string& line, int index) = 0;
    virtual int LineCount() const = 0;
    virtual void DeleteLine(int index) = 0;
    virtual void Repaint() = 0;
    virtual bool IsShown() const = 0;
    // The no-pop-up check, as the controls hold it.
    virtual bool NoPopup() = 0;
    // Ticks the no-pop-up check.
    virtual void SetNoPopup() = 0;
    // Docks the window to its corner and shows or hides it, or saves the
    // corner (the modes above).
    virtual int ShowAtPlace(int mode) = 0;
    virtual void LoadLog(const std::string& path, int withMarker) = 0;
};

// The thread that owns the window, as the window library provides it.
class LogWindowHost {
public:
    virtual ~LogWindowHost() = default;
    // Queues `work` for the owning thread and returns at once; queued work
    // runs in order.
    virtual void Post(std::function<void()> work) = 0;
    virtual bool OnOwnerThread() = 0;
    // On the owning thread: makes the window, hidden and filled from the log.
    virtual std::unique_ptr<LogWindow> CreateLogWindow(const std::string& logPath) = 0;
};

// Installs the window library's host; null removes it. Without a host the
// window thread has no window and handles its messages on the poster's thread.
void SetLogWindowHost(LogWindowHost* host);

// Inserts one line of a message at `index` of the list and cuts the list back
// to its newest 1000 lines after 2000 insertions and after every further 1000.
void InsertLogLine(LogWindow& window, std::string line, int index);
