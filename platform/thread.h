// A thread whose end can be waited for with a time-out.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// The system's identifier of the calling thread (its task id), unique among
// the threads alive at one time; never 0.
long CurrentThreadId();

class Thread {
public:
    Thread() = default;
    // Joins a thread that is still running: nothing outlives its owner.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body` on a new thread; false when no thread could be created.
    // A Thread runs one body at a time: Start on a running Thread fails.
    bool Start(std::function<void()> body);
    bool Running() const;
    // True when the thread has ended (or never started) within `timeout_ms`;
    // kInfinite (-1) waits as long as it takes.
    bool WaitForEnd(int timeout_ms);
    void Join();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = true;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace platform
