// Input for the pump windows' tests, delivered as the window system delivers
// it (real_input): through the QWindow of the top-level window, so that
// modality, focus and the enabled state decide what happens. Scripts for a
// dialog that runs its own loop (an entry dialog, a box, the doctor-call
// window) run from that loop, as soon as the dialog shows.
#pragma once
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/gui_thread.h"
#include "platform/testing/real_input.h"

namespace window_input {

// Clicks at `pos` in `widget`'s coordinates (its centre by default), after
// its window has become the focused one (unless a modal window blocks it).
inline void Click(QWidget* widget, QPoint pos = QPoint(-1, -1)) {
    real_input::Click(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// Clicks a radio button or check box on its indicator, where it takes the
// click whatever the length of its text.
inline void ClickIndicator(QWidget* button) { Click(button, QPoint(6, button->height() / 2)); }

// Presses a key in `window`, which the staff have brought to the front: it
// goes to the widget with the focus there.
inline void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* top = window->window();
    if (real_input::FocusedWindow() != top) {
        top->activateWindow();
        real_input::WaitForFocus(top);
    }
    real_input::Press(key, modifiers);
}

// Clicks into `entry` and types `text` through its window.
inline void Type(QWidget* entry, const char* text) { real_input::Type(entry, QString::fromLatin1(text)); }

// The probes of WhenShown still waiting, each ended with the test that set
// it: a dialog that never showed there must neither be taken from a later
// test (with the test run again in the same process) nor have a script run
// whose captures, the locals of the ended test, are gone.
class ProbesEndWithTheirTest : public ::testing::EmptyTestEventListener {
public:
    static void Add(QTimer* probe) {
        static ProbesEndWithTheirTest* const listener = [] {
            auto* made = new ProbesEndWithTheirTest;  // owned by the listener list
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        listener->probes_.emplace_back(probe);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (QPointer<QTimer>& probe : probes_) delete probe.data();
        probes_.clear();
    }

private:
    std::vector<QPointer<QTimer>> probes_;
};

// Runs `script` on the first visible top-level widget of type T that
// `accept` takes, once it shows, from whatever event loop then runs, within
// the current test. The returned flag turns true once the script ran.
template <class T>
std::shared_ptr<bool> WhenShown(std::function<void(T&)> script,
                                std::function<bool(T&)> accept = [](T&) { return true; }) {
    auto ran = std::make_shared<bool>(false);
    auto* probe = new QTimer(qApp);
    ProbesEndWithTheirTest::Add(probe);
    QObject::connect(probe, &QTimer::timeout, probe, [probe, script, accept, ran] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            T* found = dynamic_cast<T*>(widget);
            if (!found || !found->isVisible() || !found->windowHandle() || !accept(*found)) continue;
            probe->stop();
            probe->deleteLater();
            *ran = true;
            script(*found);
            return;
        }
    });
    probe->start(20);
    return ran;
}

// Serves events for `ms` milliseconds.
inline void Serve(int ms) { platform::ProcessEventsUntil([] { return false; }, ms); }

}  // namespace window_input
