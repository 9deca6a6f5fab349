/*
 * Runs one body at a time on a std::thread and lets callers wait for its end with a time-out. A
 * shared State holds a mutex, a condition variable and a done flag: Start clears the flag, the
 * body's wrapper sets it and notifies, and Running and WaitForEnd read it under the mutex. Because
 * the wrapper holds its own shared pointer to State, it can still signal after the owning Thread
 * has detached it and been destroyed.
 */
#include "platform/thread.h"

#include <unistd.h>

#include <chrono>
#include <system_error>

namespace platform {

long CurrentThreadId() { return static_cast<long>(gettid()); }

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
    if (Running()) return false;
    // A body that ended but was never joined leaves thread_ joinable, and assigning a new
    // std::thread over a joinable one terminates the program.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->done = false;
    }
    // This copy keeps State alive for the wrapper even if the Thread object is gone before the
    // body ends.
    auto state = state_;
    try {
        thread_ = std::thread([state, body = std::move(body)] {
            body();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        // Puts done back to true so Running reports false and WaitForEnd returns at once after a
        // failed start.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->done = true;
        return false;
    }
    return true;
}

bool Thread::Running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->done;
}

bool Thread::WaitForEnd(int timeout_ms) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    auto done = [this] { return state_->done; };
    if (timeout_ms < 0) {
        state_->ended.wait(lock, done);
    } else if (!state_->ended.wait_for(lock, std::chrono::milliseconds(timeout_ms), done)) {
        return false;
    }
    lock.unlock();
    // done is set before the wrapper returns, so this join waits only for its last steps; a body
    // calling WaitForEnd on its own Thread skips the join, which would otherwise throw.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    return true;
}

void Thread::Join() {
    if (!thread_.joinable()) return;
    // A body that ends its own Thread object cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
}

}  // namespace platform
