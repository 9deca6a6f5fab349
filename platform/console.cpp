/*
 * Console output in UTF-8 from text in a code page. ConsoleWrite converts the text and writes it
 * whole under one lock. ConsoleQueue hands text to its own writer thread: Write appends to
 * pending_ under mutex_, and Run takes the whole of pending_ and writes it outside the lock. Run
 * then pauses period_ms_ unless stopping. The destructor sets stop_ and joins, so the thread ends
 * only once pending_ is empty.
 */
#include "platform/console.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace platform {

void ConsoleWrite(std::string_view text, Codepage codepage, ConsoleStream stream) {
    static std::mutex console_mutex;
    // Converting before taking the lock keeps the lock held only for the write.
    std::string utf8 = codepage == Codepage::Cp866 ? Cp866ToUtf8(text) : Cp1251ToUtf8(text);
    FILE* f = stream == ConsoleStream::Out ? stdout : stderr;
    std::lock_guard<std::mutex> lock(console_mutex);
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fflush(f);
}

ConsoleQueue::ConsoleQueue(Codepage codepage, ConsoleStream stream, int period_ms)
    : codepage_(codepage), stream_(stream), period_ms_(period_ms), writer_([this] { Run(); }) {}

ConsoleQueue::~ConsoleQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

// The writer sleeps until text comes; only the first text after a write
// wakes it.
void ConsoleQueue::Write(std::string_view text) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = pending_.empty();
        pending_.append(text);
    }
    if (first) wake_.notify_one();
}

void ConsoleQueue::Run() {
    std::string taken;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        // The swap empties pending_, so the next Write sees it empty and notifies.
        taken.swap(pending_);
        lock.unlock();
        if (!taken.empty()) ConsoleWrite(taken, codepage_, stream_);
        taken.clear();
        lock.lock();
        // Returning only with nothing pending writes out text handed over during the last write.
        if (stop_ && pending_.empty()) return;
        // What comes meanwhile goes out with the next write.
        wake_.wait_for(lock, std::chrono::milliseconds(period_ms_), [this] { return stop_; });
    }
}

}  // namespace platform
