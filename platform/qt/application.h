#pragma once

namespace platform {

// Every program and test main with a Qt application object calls this right
// after creating it: the C numeric locale, and message boxes shown as windows
// on the GUI thread.
void InitApplication();

}  // namespace platform
