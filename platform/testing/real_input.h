// Input for window tests delivered the way the window system delivers it:
// through the QWindow of a top-level window (QTest's functions on the
// QWindow), so that modality, focus, window activation and the enabled state
// of widgets all decide what happens, as they do for the staff. Calling
// click() or setText() on a widget goes round all of that; a window test uses
// these functions to show that a window can really be used.
//
// Keys go to the window that has the keyboard focus, as on a real display; a
// click first makes the clicked window the focused one, as a window manager
// does, unless a modal window blocks it. Input that a modal window blocks is
// dropped, as Qt drops it. Linked into every test built with
// kavrel_add_test(... QT).
//
// Two ways to use it:
// - On the GUI thread, for input that opens no modal loop: each call
//   delivers its input and handles what follows before it returns.
//       real_input::Type(entry, QStringLiteral("72"));
//       real_input::Press(Qt::Key_Return);
// - From a staff thread (AsStaff), for input that opens a modal dialog or
//   box on the GUI thread (a menu command's dialog, a dialog's error box):
//   each call hands its input to the GUI thread and returns once the GUI
//   thread has handled it, inside whatever modal loop then runs. Reads of
//   widgets go through OnGui there.
//       real_input::AsStaff([&] {
//           real_input::Click(okButton);               // opens a box
//           QWidget* box = real_input::WaitForWindow(QStringLiteral("Kavrel"));
//           real_input::Press(Qt::Key_Return);         // closes it
//           EXPECT_EQ(real_input::OnGui([&] { return entry->text(); }), ...);
//       });
#pragma once
#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

#include "platform/qt/gui_thread.h"

class QMessageBox;
class QWidget;

namespace real_input {

// Clicks `widget` at `pos` in its own coordinates (its centre by default)
// through its top-level window, after making that window the focused one.
void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pos = QPoint(-1, -1));
void DoubleClick(QWidget* widget, QPoint pos = QPoint(-1, -1));
// Clicks at `global`, a point of the screen: the click goes to the
// top-level window under that point, which is not necessarily the widget
// one meant to click (another window may stand over it), as on a display.
// A window stands over the windows it is transient for (a dialog over its
// owner, as window managers keep it); otherwise the one shown later stands
// over the one shown earlier. Returns the top-level widget that took the
// click, or null when no window lies under the point.
QWidget* ClickAtScreen(QPoint global, Qt::MouseButton button = Qt::LeftButton);
// The top-level widget whose window lies under `global`, by the order above.
QWidget* TopLevelAt(QPoint global);
// A press, or a release, of one mouse button on `widget` at `pos` in its
// own coordinates (its centre by default), each delivered on its own: for
// a press that opens something with a loop of its own (a context menu),
// whose release then comes while that loop runs, as on a real display.
void MousePress(QWidget* widget, Qt::MouseButton button, QPoint pos = QPoint(-1, -1));
void MouseRelease(QWidget* widget, Qt::MouseButton button, QPoint pos = QPoint(-1, -1));
// Moves the mouse, no button held, to `pos` in `widget`'s coordinates (its
// centre by default) through its top-level window.
void MoveMouse(QWidget* widget, QPoint pos = QPoint(-1, -1));

// Types `text` (any characters) into the window that has the keyboard focus.
void TypeText(const QString& text);
// Clicks into `widget`, then types `text`.
void Type(QWidget* widget, const QString& text);
// Clicks into `widget`, selects all its text with Ctrl+A and types `text`
// over it.
void Retype(QWidget* widget, const QString& text);

// Presses and releases `key` on the window that has the keyboard focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The close box of `window`'s title bar (QWindow::close, which asks the
// window as the window system's close request does); dropped, as Qt drops
// the window system's request, while a modal window blocks `window`.
void CloseBox(QWidget* window);

// The top-level widget whose window has the keyboard focus, or null.
QWidget* FocusedWindow();
// The widget that has the keyboard focus, or null.
QWidget* FocusedWidget();

// Waits (serving events on the GUI thread) until `done`, which runs on the
// GUI thread, holds; false when `timeout_ms` passes first.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);
// Waits for a visible top-level window with this title; null on time-out.
QWidget* WaitForWindow(const QString& title, int timeout_ms = 5000);
// Waits for a visible message box with this text; null on time-out.
QMessageBox* WaitForMessageBox(const QString& text, int timeout_ms = 5000);
// Waits until `window`'s top-level window has the keyboard focus.
bool WaitForFocus(QWidget* window, int timeout_ms = 5000);

// Runs `read` on the GUI thread and gives its result (directly there).
template <class F>
auto OnGui(F&& read) {
    return platform::CallOnGuiThread(std::forward<F>(read));
}

// Runs `script` on a staff thread while the GUI thread serves events, and
// returns when it has ended. A modal dialog still open when it ends is
// reported and rejected, so that the test does not hang in it.
void AsStaff(const std::function<void()>& script);
// The same while `gui` runs on the GUI thread, for instance the main
// window's own event loop; returns when both have ended.
void AsStaffDuring(const std::function<void()>& script, const std::function<void()>& gui);

}  // namespace real_input
