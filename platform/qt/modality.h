// How the program's windows stand to each other, decided once for all of them.
//
// - The main window is a normal top-level window: shown, and served by the
//   application's event loop until it closes (RunMainWindow), never run as an
//   application-modal dialog, which would block input to every other window.
// - A dialog opened by a command of a window (parameters, patient lines,
//   about, trend interval, the boxes of a command) is modal to that window
//   only (ExecWindowModal): the window waits for it, every other top-level
//   window goes on taking input.
// - A dialog or box asked for by another thread (a protocol block's number
//   entry, choice and doctor call, the protocol library's error boxes) is a
//   top-level window of its own, without a parent, that takes the keyboard
//   focus (ShowAndActivate); several may be open at once and each closes on
//   its own. When one closes with the keyboard in it, the keyboard goes to
//   the one of those still open that opened last, and back to the window
//   that had it only when none is left; so it does when a command's dialog
//   or box over the main window closes. The asking thread waits for the
//   answer (WaitForDialog), the GUI thread never does.
// - A window blocked by a modal dialog never keeps the keyboard.
#pragma once
#include <QDialog>
#include <functional>

namespace platform {

// Shows `window` as the program's main window and serves events until it
// finishes; returns its result.
int RunMainWindow(QDialog& window);

// The size of a window frame of `wanted` size made to fit into
// `available` (a screen's area without its panels): each side kept where it
// fits, else cut to the available one.
QSize FittedFrameSize(const QSize& wanted, const QRect& available);
// Makes a window that is not shown yet fit its screen's available area, so
// that without a window manager, where it can be neither moved nor shrunk,
// none of it lies off the screen.
void FitOnScreen(QWidget& window);

// Runs `dialog` modally over its parent window only (with no parent it
// blocks every window, as an application-modal dialog) and gives the focus
// back to that window when it closes (over the main window, to a dialog of
// its own still waiting, when one is open; over such a dialog, back to that
// dialog); returns exec()'s result.
int ExecWindowModal(QDialog& dialog);

// Shows a top-level window of its own, raised, with the keyboard focus.
void ShowAndActivate(QWidget& window);

// Shows a dialog of its own that nothing waits for, raised, with the
// keyboard focus; it is deleted when it closes, and the keyboard then goes
// on as when a dialog asked for by another thread closes.
void ShowWithoutWaiting(QDialog* dialog);

// From now on a window that a modal dialog blocks never keeps the keyboard:
// when the window system gives it the focus (without a window manager, a
// click on it does), the focus goes on to the dialog that blocks it, or to
// the one that blocks that dialog in turn. Called once by InitApplication.
void KeepKeyboardOutOfBlockedWindows();

// From any thread but the GUI thread: `make` builds a dialog on the GUI
// thread, which is shown there with ShowAndActivate (or by `open` when
// given) and deleted when it finishes; `read` runs on the GUI thread as it
// finishes and its result is returned to the waiting caller.
template <class Result>
Result WaitForDialog(const std::function<QDialog*()>& make,
                     const std::function<Result(QDialog&, int)>& read,
                     const std::function<void(QDialog&)>& open = {});

// The same without a template, for WaitForDialog: `finished` receives the
// dialog and its result on the GUI thread, and the call returns after it ran.
void WaitForDialogOnGuiThread(const std::function<QDialog*()>& make,
                              const std::function<void(QDialog&, int)>& finished,
                              const std::function<void(QDialog&)>& open);

template <class Result>
Result WaitForDialog(const std::function<QDialog*()>& make,
                     const std::function<Result(QDialog&, int)>& read,
                     const std::function<void(QDialog&)>& open) {
    Result value{};
    WaitForDialogOnGuiThread(
        make, [&value, &read](QDialog& dialog, int result) { value = read(dialog, result); }, open);
    return value;
}

}  // namespace platform
