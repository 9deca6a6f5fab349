/*
 * Puts the keyboard focus in a field with its text selected.
 */
#include "platform/qt/entry_field.h"

#include <QLineEdit>

namespace platform {

void SelectForRetyping(QLineEdit& field) {
    field.setFocus(Qt::OtherFocusReason);
    field.selectAll();
}

}  // namespace platform
