#include "platform/testing/real_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <thread>

namespace real_input {
namespace {

QWindow* WindowOf(QWidget* widget) { return widget ? widget->window()->windowHandle() : nullptr; }

QPoint InWindow(QWidget* widget, QPoint pos) {
    if (pos == QPoint(-1, -1)) pos = widget->rect().center();
    return widget->mapTo(widget->window(), pos);
}

bool TransientChildOf(QWindow* window, QWindow* ancestor) {
    for (QWindow* p = window->transientParent(); p; p = p->transientParent())
        if (p == ancestor) return true;
    return false;
}

// Whether a visible modal window blocks input to `window`: an
// application-modal one that `window` does not belong to, or a window-modal
// one standing over it.
bool Blocked(QWindow* window) {
    for (QWindow* modal : QGuiApplication::topLevelWindows()) {
        if (modal == window || !modal->isVisible() || modal->modality() == Qt::NonModal) continue;
        if (TransientChildOf(window, modal)) continue;
        if (modal->modality() == Qt::ApplicationModal || TransientChildOf(modal, window)) return true;
    }
    return false;
}

// Hands `input` to the GUI thread and returns once it and what it caused
// have been handled: on the GUI thread directly; from a staff thread a
// marker posted after it runs once the input's delivery has returned, or,
// when the input opened a modal loop, inside that loop.
void Deliver(std::function<void()> input) {
    if (platform::IsGuiThread()) {
        input();
        QCoreApplication::processEvents();
        return;
    }
    platform::PostToGuiThread(std::move(input));
    platform::RunOnGuiThread([] { QCoreApplication::processEvents(); });
}

// A window manager gives the focus to the window that is clicked; Qt keeps
// it on the modal window when the clicked one is blocked.
void FocusWindowOf(QWidget* widget) {
    QPointer<QWidget> target(widget);
    const bool asked = OnGui([&] {
        QWindow* window = target ? WindowOf(target) : nullptr;
        if (!window || QGuiApplication::focusWindow() == window || Blocked(window)) return false;
        // Menus and other pop-ups take the mouse without the focus.
        if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return false;
        window->requestActivate();
        return true;
    });
    if (asked) WaitForFocus(widget, 1000);
}

Qt::Key KeyOf(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if (u < 0x80 && u >= 0x20) return static_cast<Qt::Key>(u);
    return Qt::Key_unknown;
}

void Mouse(QWidget* widget, QPoint pos, bool twice, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    FocusWindowOf(widget);
    QPointer<QWidget> target(widget);
    Deliver([target, pos, twice, button, modifiers] {
        QWindow* window = target ? WindowOf(target) : nullptr;
        if (!window) return;
        if (twice) QTest::mouseDClick(window, button, modifiers, InWindow(target, pos));
        else QTest::mouseClick(window, button, modifiers, InWindow(target, pos));
    });
}

}  // namespace

void Click(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    Mouse(widget, pos, false, button, modifiers);
}

void DoubleClick(QWidget* widget, QPoint pos) { Mouse(widget, pos, true, Qt::LeftButton, Qt::NoModifier); }

QWidget* TopLevelAt(QPoint global) {
    return OnGui([global]() -> QWidget* {
        QWidget* top = nullptr;
        // topLevelWidgets() lists the windows in no order of their own; the
        // windows' list keeps the order in which they were made, which on a
        // display without a window manager is the order they stand in.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || !window->frameGeometry().contains(global)) continue;
            QWidget* widget = nullptr;
            for (QWidget* each : QApplication::topLevelWidgets())
                if (each->windowHandle() == window) widget = each;
            if (!widget) continue;
            QWindow* current = top ? top->windowHandle() : nullptr;
            // A window below one of its own transient windows stays below it.
            if (current && TransientChildOf(current, window)) continue;
            top = widget;
        }
        return top;
    });
}

QWidget* ClickAtScreen(QPoint global, Qt::MouseButton button) {
    QWidget* top = TopLevelAt(global);
    if (!top) return nullptr;
    Mouse(top, top->mapFromGlobal(global), false, button, Qt::NoModifier);
    return top;
}

void MousePress(QWidget* widget, Qt::MouseButton button, QPoint pos) {
    FocusWindowOf(widget);
    QPointer<QWidget> target(widget);
    Deliver([target, button, pos] {
        if (QWindow* window = target ? WindowOf(target) : nullptr)
            QTest::mousePress(window, button, Qt::NoModifier, InWindow(target, pos));
    });
}

void MouseRelease(QWidget* widget, Qt::MouseButton button, QPoint pos) {
    QPointer<QWidget> target(widget);
    Deliver([target, button, pos] {
        if (QWindow* window = target ? WindowOf(target) : nullptr)
            QTest::mouseRelease(window, button, Qt::NoModifier, InWindow(target, pos));
    });
}

void MoveMouse(QWidget* widget, QPoint pos) {
    QPointer<QWidget> target(widget);
    Deliver([target, pos] {
        if (QWindow* window = target ? WindowOf(target) : nullptr) QTest::mouseMove(window, InWindow(target, pos));
    });
}

void TypeText(const QString& text) {
    for (QChar c : text) {
        Deliver([c] {
            if (QWindow* window = QGuiApplication::focusWindow())
                QTest::sendKeyEvent(QTest::Click, window, KeyOf(c), QString(c), Qt::NoModifier);
        });
    }
}

void Type(QWidget* widget, const QString& text) {
    Click(widget);
    TypeText(text);
}

void Retype(QWidget* widget, const QString& text) {
    Click(widget);
    Deliver([] {
        if (QWindow* window = QGuiApplication::focusWindow()) QTest::keySequence(window, QKeySequence::SelectAll);
    });
    TypeText(text);
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Deliver([key, modifiers] {
        if (QWindow* window = QGuiApplication::focusWindow()) QTest::keyClick(window, key, modifiers);
    });
}

void CloseBox(QWidget* window) {
    QPointer<QWidget> target(window);
    Deliver([target] {
        QWindow* handle = target ? WindowOf(target) : nullptr;
        // Qt drops the window system's close request to a window that a
        // modal window blocks; QWindow::close, the program's own call, it
        // lets through.
        if (handle && !Blocked(handle)) handle->close();
    });
}

QWidget* FocusedWindow() {
    return OnGui([]() -> QWidget* {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window) return nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window) return widget;
        return nullptr;
    });
}

QWidget* FocusedWidget() {
    return OnGui([] { return QApplication::focusWidget(); });
}

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    const bool gui = platform::IsGuiThread();
    while (!OnGui(done)) {
        if (deadline.hasExpired()) return false;
        if (gui) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(gui ? 1 : 5);
    }
    return true;
}

QWidget* WaitForWindow(const QString& title, int timeout_ms) {
    QWidget* found = nullptr;
    WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == title) found = widget;
        return found != nullptr;
    }, timeout_ms);
    return found;
}

QMessageBox* WaitForMessageBox(const QString& text, int timeout_ms) {
    QMessageBox* found = nullptr;
    WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == text)
                found = box;
        return found != nullptr;
    }, timeout_ms);
    return found;
}

bool WaitForFocus(QWidget* window, int timeout_ms) {
    QPointer<QWidget> target(window);
    return WaitUntil([target] {
        QWindow* handle = target ? WindowOf(target) : nullptr;
        return handle && QGuiApplication::focusWindow() == handle;
    }, timeout_ms);
}

void AsStaffDuring(const std::function<void()>& script, const std::function<void()>& gui) {
    std::atomic<bool> ended{false};
    std::thread staff([&] {
        script();
        // A test that leaves a modal dialog open would wait in it for ever.
        OnGui([] {
            while (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window was left open: " << modal->windowTitle().toStdString();
                modal->close();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                QCoreApplication::processEvents();
                if (QApplication::activeModalWidget() == modal) break;
            }
        });
        ended = true;
    });
    if (gui) gui();
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    staff.join();
}

void AsStaff(const std::function<void()>& script) { AsStaffDuring(script, {}); }

}  // namespace real_input
