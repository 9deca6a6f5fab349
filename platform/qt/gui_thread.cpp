#include "platform/qt/gui_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {
namespace {

// Work on its way to the GUI thread. Qt's event queue carries only an empty
// event to a receiver of our own; the work itself passes through this lock.
// So every thread that hands work over and the GUI thread that runs it are
// ordered by a lock that the thread sanitizer sees (Qt's own queue lock is
// invisible to it, Qt not being built for it): the event is made under the
// lock, and the receiver takes the lock before it looks at the event.
std::mutex handoverMutex;
std::deque<std::function<void()>> handover;

const QEvent::Type kHandoverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class HandoverReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(handoverMutex);
            if (e->type() != kHandoverEvent) return QObject::event(e);
            if (handover.empty()) return true;
            work = std::move(handover.front());
            handover.pop_front();
        }
        work();
        return true;
    }
};

// The receiver lives on the GUI thread for the rest of the process.
QObject* Receiver(QCoreApplication* app) {
    static HandoverReceiver* receiver = [app] {
        auto* made = new HandoverReceiver;
        if (made->thread() != app->thread()) made->moveToThread(app->thread());
        return made;
    }();
    return receiver;
}

}  // namespace

bool IsGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnGuiThread(const std::function<void()>& work) {
    if (IsGuiThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    PostToGuiThread([&] {
        work();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    doneChanged.wait(lock, [&] { return done; });
}

void PostToGuiThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    QObject* receiver = Receiver(app);
    std::lock_guard<std::mutex> lock(handoverMutex);
    handover.push_back(std::move(work));
    QCoreApplication::postEvent(receiver, new QEvent(kHandoverEvent));
}

void InvalidateFromAnyThread(QWidget* widget) {
    QPointer<QWidget> target(widget);
    if (IsGuiThread()) {
        if (target) target->update();
        return;
    }
    PostToGuiThread([target] {
        if (target) target->update();
    });
}

bool ProcessEventsUntil(const std::function<bool()>& done, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace platform
