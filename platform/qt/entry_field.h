// What an entry field does after the dialog refused what was typed in it.
#pragma once

class QLineEdit;

namespace platform {

// Gives `field` the keyboard with its whole text selected, so that what the
// staff type next replaces the refused text instead of being added to it.
void SelectForRetyping(QLineEdit& field);

}  // namespace platform
