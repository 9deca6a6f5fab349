// A dialog modal to its owner window only, as a modal dialog of a window
// that is itself owned by another (the pump control window's entry dialogs
// over the main window): the owner takes no input while the dialog runs,
// while every other window, the owner's own owner included, goes on taking
// input. Qt's window modality would block the owner's whole chain of parent
// windows and their other children; this blocks the owner alone.
#pragma once
#include <QDialog>

namespace platform {

// Shows `dialog` over its parent's window and serves events until it
// finishes. Meanwhile the mouse, keyboard and close-box input of that
// window are dropped (its close events too), and a click there brings the
// dialog to the front.
// Returns the dialog's result; Rejected when the dialog was deleted
// meanwhile. The caller's window may be gone by then too: the caller holds
// a QPointer to it and looks before touching it.
int ExecOverOwner(QDialog& dialog);

}  // namespace platform
