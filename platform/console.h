// The console layer: the system writes its low-level diagnostics as bytes of
// one of its code pages; the terminal gets UTF-8.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

enum class Codepage { Cp1251, Cp866 };
enum class ConsoleStream { Out, Err };

// Writes `text` (in `codepage`) to stdout or stderr, converted to UTF-8, and
// flushes it. Safe to call from any thread; lines do not interleave.
void ConsoleWrite(std::string_view text, Codepage codepage = Codepage::Cp1251,
                  ConsoleStream stream = ConsoleStream::Err);

// A writer thread for a stream of console text: what Write hands it goes to
// the console in order, soon after it comes and gathered into one
// ConsoleWrite every `period_ms` at the most, and everything handed over has
// been written when the destructor returns.
class ConsoleQueue {
public:
    ConsoleQueue(Codepage codepage, ConsoleStream stream, int period_ms);
    ~ConsoleQueue();
    ConsoleQueue(const ConsoleQueue&) = delete;
    ConsoleQueue& operator=(const ConsoleQueue&) = delete;

    void Write(std::string_view text);

private:
    void Run();

    const Codepage codepage_;
    const ConsoleStream stream_;
    const int period_ms_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace platform
