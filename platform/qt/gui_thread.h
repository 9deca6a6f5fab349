// Carrying work to the Qt GUI thread, where every widget lives.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <type_traits>

namespace platform {

// True on the thread of the application object (and when there is none).
bool IsGuiThread();

// Runs `work` on the GUI thread and waits for it; directly when already on
// that thread or when no application object exists.
void RunOnGuiThread(const std::function<void()>& work);

// The same, returning what `work` returns.
template <class F>
auto CallOnGuiThread(F&& work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        RunOnGuiThread(std::function<void()>(std::forward<F>(work)));
    } else {
        std::optional<R> result;
        RunOnGuiThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Queues `work` for the GUI thread and returns at once.
void PostToGuiThread(std::function<void()> work);

// Asks for a repaint from any thread. Repaints are coalesced; a widget that
// is gone by then is left alone.
void InvalidateFromAnyThread(QWidget* widget);

// On the GUI thread: handles events until `done` is true or `timeout_ms`
// passes. Tests use it while a worker needs the GUI thread.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeout_ms);

}  // namespace platform
