// Input for the settings and entry dialogs' tests, delivered as the window
// system delivers it: through the QWindow of the widget's top-level window,
// so that modality and keyboard focus decide where it goes.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/qt/qt_text.h"

namespace dialog_input {

// Shows a top-level window and waits until it has the keyboard focus.
inline bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Clicks `widget` at its centre (or at `pos` in its own coordinates)
// through its top-level window. As a window manager does, the click first
// gives that window the keyboard focus unless a modal window blocks it.
inline void Click(QWidget* widget, QPoint pos = QPoint(-1, -1)) {
    QWidget* top = widget->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (QGuiApplication::focusWindow() != top->windowHandle() && (!modal || modal == top)) {
        top->activateWindow();
        (void)QTest::qWaitForWindowActive(top);
    }
    if (pos == QPoint(-1, -1)) pos = widget->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// Serves events until `widget` is visible, at most 5 s.
inline bool WaitForVisible(QWidget* widget) {
    return QTest::qWaitFor([widget] { return widget->isVisible(); }, 5000);
}

// Presses a key on the window that has the keyboard focus.
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = QGuiApplication::focusWindow();
    if (window) QTest::keyClick(window, key, modifiers);
}

// Types text (code page 1251, as the program's texts) on the window that
// has the keyboard focus, one key press per character.
inline void TypeText(const char* text) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) return;
    for (const QChar c : platform::ToQString(text)) {
        if (c.unicode() < 128)
            QTest::keyClick(window, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clicks into an edit, selects its text and types over it.
inline void Retype(QWidget* edit, const char* text) {
    Click(edit);
    Press(Qt::Key_A, Qt::ControlModifier);
    if (*text)
        TypeText(text);
    else
        Press(Qt::Key_Delete);
}

// Chooses a row of a combo box as the staff do: a click opens its list,
// the arrow keys move to the row, Enter takes it.
inline void ChooseRow(QComboBox* combo, int row) {
    Click(combo);
    ASSERT_TRUE(WaitForVisible(combo->view()));
    for (int i = combo->currentIndex(); i < row; ++i) Press(Qt::Key_Down);
    Press(Qt::Key_Return);
}

// How many answers of WhenModal are running, one inside the other.
inline int g_answering = 0;

// Runs `answer` on the next modal window of type T once it is up and has
// the keyboard focus (a modal dialog runs its own event loop inside the
// call that opened it). One that does not come within 5 s fails the test,
// and whatever modal window stands then is closed so the test goes on.
// An answer may open one more modal window and answer it the same way.
template <class T>
void WhenModal(std::function<void(T*)> answer) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || QGuiApplication::focusWindow() != dialog->windowHandle()) {
            if (++*tries < 500) return;
            ADD_FAILURE() << "the expected modal window did not come";
            timer->stop();
            timer->deleteLater();
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            return;
        }
        timer->stop();
        timer->deleteLater();
        // Qt serves neither a timer inside that timer's own call nor a posted
        // call inside a posted call, and a dialog that an answer opens runs
        // its loop inside the answer: the first answer runs as a posted
        // call, an answer within it straight from its timer.
        auto run = [answer, dialog] {
            ++g_answering;
            answer(dialog);
            --g_answering;
        };
        if (g_answering == 0)
            QMetaObject::invokeMethod(qApp, run, Qt::QueuedConnection);
        else
            run();
    });
    timer->start(10);
}

}  // namespace dialog_input
