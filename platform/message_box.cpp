/*
 * Keeps a test hook, a GUI handler and a GUI notice handler behind one mutex. Each Show function
 * copies the handler it needs under the lock and calls it only after the lock is released. A
 * handler that waits on the GUI thread therefore never holds the lock, and it may even install
 * another handler. The test hook takes precedence over the GUI handler, and without any handler
 * the box goes to ConsoleMessageBox.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

#include "platform/console.h"
#include "platform/testing/message_box_hook.h"

namespace platform {
namespace {

std::mutex handlers_mutex;
MessageBoxHandler test_hook;
MessageBoxHandler gui_handler;
NoticeBoxHandler gui_notice_handler;

}  // namespace

void SetMessageBoxTestHook(MessageBoxHandler hook) {
    std::lock_guard<std::mutex> lock(handlers_mutex);
    test_hook = std::move(hook);
}

void SetMessageBoxGuiHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(handlers_mutex);
    gui_handler = std::move(handler);
}

void SetMessageBoxWithoutWaitingGuiHandler(NoticeBoxHandler handler) {
    std::lock_guard<std::mutex> lock(handlers_mutex);
    gui_notice_handler = std::move(handler);
}

void ShowMessageBoxWithoutWaiting(std::string_view text, std::string_view caption) {
    NoticeBoxHandler notice;
    {
        std::lock_guard<std::mutex> lock(handlers_mutex);
        // While a test hook is set, notice stays empty, so the box goes through ShowMessageBox and
        // the hook answers it.
        if (!test_hook) notice = gui_notice_handler;
    }
    if (notice) notice(std::string(text), std::string(caption));
    else ShowMessageBox(text, caption, MB_OK);
}

int ShowMessageBox(std::string_view text, std::string_view caption, int type) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlers_mutex);
        handler = test_hook ? test_hook : gui_handler;
    }
    std::string t(text), c(caption);
    return handler ? handler(t, c, type) : ConsoleMessageBox(t, c, type);
}

int ConsoleMessageBox(const std::string& text, const std::string& caption, int type) {
    std::string line = caption.empty() ? text : "[" + caption + "] " + text;
    ConsoleWrite(line + "\n");
    // The low four bits hold the button set, so MB_YESNO | MB_DEFBUTTON2 (0x104) gives 4.
    const int buttons = type & 0xF;
    // MB_OK, and any button set other than these two, is only printed and answers OK.
    if (buttons != MB_OKCANCEL && buttons != MB_YESNO) return IDOK;
    const bool yes_no = buttons == MB_YESNO;
    if (!isatty(STDIN_FILENO)) return yes_no ? IDNO : IDCANCEL;
    ConsoleWrite(yes_no ? "(y/n) " : "OK? (y/n) ");
    int c = std::getchar();
    // The rest of the line is drained so that the next question reads fresh input. Only the first
    // character counts, so "yes" agrees.
    for (int rest = c; rest != '\n' && rest != EOF;) rest = std::getchar();
    bool agreed = c == 'y' || c == 'Y';
    if (yes_no) return agreed ? IDYES : IDNO;
    return agreed ? IDOK : IDCANCEL;
}

}  // namespace platform
