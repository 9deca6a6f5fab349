#include "platform/qt/modality.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/qt/gui_thread.h"

namespace platform {

int RunMainWindow(QDialog& window) {
    // The program ends when the main window does, not when its last window
    // closes: a protocol's dialog may be open beside it.
    QApplication::setQuitOnLastWindowClosed(false);
    window.setWindowModality(Qt::NonModal);
    QObject::connect(&window, &QDialog::finished, qApp, [](int result) { QCoreApplication::exit(result); });
    ShowAndActivate(window);
    return QApplication::exec();
}

QSize FittedFrameSize(const QSize& wanted, const QRect& available) {
    return wanted.boundedTo(available.size());
}

void FitOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // A frame drawn around the window (none without a window manager).
    window.winId();
    const QMargins margins = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize fitted = FittedFrameSize(window.size() + frame, available) - frame;
    if (fitted != window.size()) window.resize(fitted.expandedTo(window.minimumSize()));
    // Placed inside the area: the window system would otherwise put it where
    // it stood, or centre it and let its sides pass the screen's edges.
    const QSize outer = window.size() + frame;
    const QPoint last(std::max(available.left(), available.right() + 1 - outer.width()),
                      std::max(available.top(), available.bottom() + 1 - outer.height()));
    const QPoint placed(std::clamp(window.x(), available.left(), last.x()),
                        std::clamp(window.y(), available.top(), last.y()));
    if (placed != window.pos()) window.move(placed);
}

namespace {
QWidget* LastOpenDialogOfItsOwn();
bool IsOpenDialogOfItsOwn(const QWidget* window);
}  // namespace

int ExecWindowModal(QDialog& dialog) {
    QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (owner) dialog.setWindowModality(Qt::WindowModal);
    const int result = dialog.exec();
    // The keyboard goes back to the window the dialog stood over, whatever
    // the window manager (or none) does with the focus of a closed window;
    // over the main window, a question of another thread still waiting
    // comes first, as when one of those closes. Over such a question (a
    // number entry's refusal box) the keyboard goes back to that question,
    // never to another one opened after it.
    if (owner && owner->isVisible()) {
        QWidget* next = owner;
        if (!owner->parentWidget() && !IsOpenDialogOfItsOwn(owner))
            if (QWidget* waiting = LastOpenDialogOfItsOwn()) next = waiting;
        next->activateWindow();
    }
    return result;
}

void ShowAndActivate(QWidget& window) {
    window.show();
    // The offscreen platform of the tests stacks no windows.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window.raise();
    window.activateWindow();
}

namespace {

struct Answer {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

// The dialogs of their own that are open, in the order they opened; read
// and changed on the GUI thread only.
std::vector<QPointer<QDialog>>& OpenDialogs() {
    static std::vector<QPointer<QDialog>> open;
    return open;
}

bool IsOpenDialogOfItsOwn(const QWidget* window) {
    const auto& open = OpenDialogs();
    return std::any_of(open.begin(), open.end(), [window](const QPointer<QDialog>& d) { return d == window; });
}

QWidget* LastOpenDialogOfItsOwn() {
    auto& open = OpenDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (*it && (*it)->isVisible()) return it->data();
    return nullptr;
}

// The window whose modal dialog blocks `window`'s input, and so on up to
// the one that no modal window blocks: an application-modal window that
// `window` does not belong to, or a window-modal one standing over it.
bool TransientOf(const QWindow* window, const QWindow* ancestor) {
    for (const QWindow* p = window->transientParent(); p; p = p->transientParent())
        if (p == ancestor) return true;
    return false;
}
QWindow* BlockingModal(QWindow* window) {
    for (QWindow* modal : QGuiApplication::topLevelWindows()) {
        if (modal == window || !modal->isVisible() || modal->modality() == Qt::NonModal) continue;
        if (TransientOf(window, modal)) continue;
        if (modal->modality() == Qt::ApplicationModal || TransientOf(modal, window)) return modal;
    }
    return nullptr;
}

// A window that a modal dialog blocks takes no keys, so the keyboard must
// not stay there: a click on it (without a window manager the window system
// gives the clicked window the focus) hands the keyboard on to the dialog
// that blocks it, as a window manager keeps it there.
void PassFocusOn() {
    QWindow* focused = QGuiApplication::focusWindow();
    QWindow* target = focused ? BlockingModal(focused) : nullptr;
    if (!target) return;
    // A dialog over the dialog that blocks (a font chooser over the
    // parameters dialog over the main window).
    for (int depth = 0; depth < 16; ++depth) {
        QWindow* over = BlockingModal(target);
        if (!over || over == focused) break;
        target = over;
    }
    target->requestActivate();
}
void PassFocusOnFromBlockedWindow(QWindow* focused) {
    // After the window system's own focus change has been handled, with the
    // windows as they stand then.
    if (focused && BlockingModal(focused)) QTimer::singleShot(0, qApp, &PassFocusOn);
}

// A dialog of its own that closes with the keyboard gives it back to the
// one of the others still open that had it when the closing one opened, else
// to the one of them that opened last, and only when none is left to the
// window that had it before the closing one opened, else to another window
// still open: without a window manager (a bare X display) the focus would
// go nowhere, and keys typed for the next question would be lost.
void HandOnFocus(QWidget* closing, const QPointer<QWidget>& before) {
    auto& open = OpenDialogs();
    open.erase(std::remove_if(open.begin(), open.end(),
                              [closing](const QPointer<QDialog>& d) { return !d || d == closing; }),
               open.end());
    QWidget* active = QApplication::activeWindow();
    if (active && active != closing) return;
    QWidget* next = nullptr;
    // The one of them that had the keyboard when the closing one opened
    // gets it back: the staff were typing there.
    if (before && before != closing && before->isVisible() &&
        std::any_of(open.begin(), open.end(), [&before](const QPointer<QDialog>& d) { return d == before; }))
        next = before.data();
    for (auto it = open.rbegin(); it != open.rend() && !next; ++it)
        if ((*it)->isVisible()) next = it->data();
    if (!next && before && before != closing && before->isVisible()) next = before.data();
    if (!next) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == closing || !window->isVisible() || window->windowType() == Qt::Popup ||
                window->windowType() == Qt::ToolTip)
                continue;
            next = window;
            // A dialog still waiting for an answer comes before the main window.
            if (qobject_cast<QDialog*>(window) && !window->parentWidget()) break;
        }
    }
    if (next) next->activateWindow();
}

// Builds and shows the dialog; its first finish runs `finished` and marks
// the answer done (a dialog can be finished twice, say by its timer and by
// OK in the same pass).
void OpenDialog(const std::function<QDialog*()>& make,
                const std::function<void(QDialog&, int)>& finished,
                const std::function<void(QDialog&)>& open, const std::shared_ptr<Answer>& answer) {
    QPointer<QWidget> before = QApplication::activeWindow();
    QDialog* dialog = make();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finished, answer, before](int result) {
        {
            std::lock_guard<std::mutex> lock(answer->mutex);
            if (answer->done) return;
        }
        HandOnFocus(dialog, before);
        finished(*dialog, result);
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->done = true;
        answer->finished.notify_all();
    });
    OpenDialogs().push_back(dialog);
    if (open) open(*dialog);
    else ShowAndActivate(*dialog);
}

}  // namespace

void ShowWithoutWaiting(QDialog* dialog) {
    QPointer<QWidget> before = QApplication::activeWindow();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, before](int) { HandOnFocus(dialog, before); });
    OpenDialogs().push_back(dialog);
    ShowAndActivate(*dialog);
}

void KeepKeyboardOutOfBlockedWindows() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    static QPointer<QGuiApplication> watched;
    if (!app || watched == app) return;
    watched = app;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, &PassFocusOnFromBlockedWindow);
}

void WaitForDialogOnGuiThread(const std::function<QDialog*()>& make,
                              const std::function<void(QDialog&, int)>& finished,
                              const std::function<void(QDialog&)>& open) {
    auto answer = std::make_shared<Answer>();
    if (IsGuiThread()) {
        // Only tests ask on the GUI thread itself: the dialog stays
        // modeless and events are served until it finishes.
        QEventLoop loop;
        OpenDialog(make, [&](QDialog& dialog, int result) {
            finished(dialog, result);
            loop.quit();
        }, open, answer);
        std::unique_lock<std::mutex> lock(answer->mutex);
        if (!answer->done) {
            lock.unlock();
            loop.exec();
        }
        return;
    }
    PostToGuiThread([make, finished, open, answer] { OpenDialog(make, finished, open, answer); });
    std::unique_lock<std::mutex> lock(answer->mutex);
    answer->finished.wait(lock, [&] { return answer->done; });
}

}  // namespace platform
