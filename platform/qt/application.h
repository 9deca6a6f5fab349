#pragma once

namespace platform {

// Every program and test main with a Qt application object calls this right
// after creating it: the C numeric locale, message boxes shown as windows on
// the GUI thread, Qt's own texts in Russian, and a style whose menu-bar
// extension icons are read only when drawn.
void InitApplication();

// Installs Qt's Russian translation (Debian's qt6-translations-l10n). When it
// is not installed, says so on the console and returns false.
bool LoadQtTranslation();

}  // namespace platform
