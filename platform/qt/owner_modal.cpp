/*
 * Runs a dialog over its owner window without Qt modality. An application-wide event filter drops
 * the owner's mouse, wheel, key and touch input and refuses its close box, while a press on the
 * owner raises and activates the dialog instead. ExecOverOwner sets up the blocker, shows the
 * dialog non-modal and serves a local event loop until the dialog finishes or is destroyed; the
 * blocker's destructor removes the filter on return.
 */
#include "platform/qt/owner_modal.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace platform {
namespace {

// Drops the input of one window while it lives.
class OwnerInputBlocker : public QObject {
public:
    // With no owner no filter is installed, so the dialog then blocks no window.
    OwnerInputBlocker(QWidget* owner, QDialog* dialog) : owner_(owner), dialog_(dialog) {
        if (owner_) qApp->installEventFilter(this);
    }
    ~OwnerInputBlocker() override {
        if (owner_) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!owner_ || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Only widgets inside the owner's top-level window are filtered; the dialog's own widgets
        // and every other window pass untouched.
        if (widget->window() != owner_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                BringDialogForward();
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                return true;
            case QEvent::Close:
                // The close box (the program ends the owner by hiding or
                // deleting it, which sends no close event).
                event->ignore();
                return true;
            default:
                return false;
        }
    }

private:
    void BringDialogForward() {
        if (!dialog_) return;
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) dialog_->raise();
        dialog_->activateWindow();
    }

    QPointer<QWidget> owner_;
    QPointer<QDialog> dialog_;
};

}  // namespace

int ExecOverOwner(QDialog& dialog) {
    QPointer<QDialog> guard(&dialog);
    QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QPointer<QWidget> ownerGuard(owner);
    dialog.setWindowModality(Qt::NonModal);
    OwnerInputBlocker blocker(owner, &dialog);

    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Set before showing, so a dialog that ends without setting its own result answers Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) dialog.raise();
    dialog.activateWindow();
    // A dialog that is not visible after being shown runs no loop, since no finish would come to
    // end it.
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);

    // A dialog deleted while the loop ran answers Rejected without being touched again.
    if (!guard) return QDialog::Rejected;
    const int result = dialog.result();
    dialog.hide();
    if (ownerGuard && ownerGuard->isVisible()) ownerGuard->activateWindow();
    return result;
}

}  // namespace platform
