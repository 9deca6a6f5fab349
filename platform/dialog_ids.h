// Dialogs made from a resource template name it at the head of their
// titles, "(ID=<symbol>) ", while ShowDialogIds is not 0. It is 1 and never
// changes; every dialog that carries a symbol reads it, in either program.
#pragma once

inline constexpr int ShowDialogIds = 1;
