// One message-box function for the whole system, callable from any thread.
// Texts are code page 1251. Where a window system runs (the Qt layer has
// installed its handler) the box is shown on the GUI thread while the caller
// waits; tests answer boxes through a hook
// (platform/testing/message_box_hook.h); with neither, the box goes to the
// console.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Button sets and answers, with the values the system's code compares.
// MB_DEFBUTTON2 makes the second button (Cancel, No) the default one, for
// questions whose first answer ends something.
enum : int { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_DEFBUTTON2 = 0x100 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

int ShowMessageBox(std::string_view text, std::string_view caption = {}, int type = MB_OK);

// An OK box that holds nothing back: where the window layer runs, it is
// shown beside the windows once the GUI thread's event loop serves it (after
// a main window being opened is shown), and the call returns at once; the
// test hook and the console take it as ShowMessageBox does.
void ShowMessageBoxWithoutWaiting(std::string_view text, std::string_view caption = {});

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, int type)>;

// The window layer installs the handler that shows real boxes.
void SetMessageBoxGuiHandler(MessageBoxHandler handler);
using NoticeBoxHandler = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxWithoutWaitingGuiHandler(NoticeBoxHandler handler);

// The console's box: prints the caption and text to stderr. It asks on the
// terminal when standard input is one; otherwise OK/Cancel answers Cancel and
// Yes/No answers No, so that nothing goes ahead unconfirmed.
int ConsoleMessageBox(const std::string& text, const std::string& caption, int type);

}  // namespace platform
