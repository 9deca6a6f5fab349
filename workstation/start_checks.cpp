/*
 * Tells the staff at start what the environment shows. A restart mark left by the start script
 * becomes a red shown line and a box. Unwritable settings folders and a second instance on the
 * same data root are gathered into one box. Each message goes to the console and to a box that
 * does not wait for an answer.
 */
#include "workstation/start_checks.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/text.h"
#include "workstation/globals.h"
#include "workstation/shown/show_strings.h"

namespace {

void Tell(const std::string& text) {
    platform::ConsoleWrite(text + "\n");
    platform::ShowMessageBoxWithoutWaiting(text, AppName);
}

}  // namespace

std::optional<RestartNotice> RestartNoticeFor(std::string_view mark) {
    char date[16] = {}, time[16] = {}, how[16] = {};
    int number = 0;
    const std::string text(mark);
    // All four fields must scan, so an empty or partial mark gives nullopt. The widths of 15 leave
    // room for the terminator in the 16-byte buffers, and any text after the number is ignored.
    if (std::sscanf(text.c_str(), "%15s %15s %15s %d", date, time, how, &number) != 4) return std::nullopt;
    const std::string kind(how);
    std::string ended;
    // Only the words signal and exit are known: a mark ending "signal 6" gives "сигнал 6", and any
    // other third word gives nullopt.
    if (kind == "signal") ended = "сигнал " + std::to_string(number);
    else if (kind == "exit") ended = "код завершения " + std::to_string(number);
    else return std::nullopt;
    const std::string when = std::string(date) + " " + time;
    RestartNotice notice;
    notice.box = "Программа перезапущена после сбоя: прежний запуск завершился аварийно " + when + " (" + ended +
                 ").\nАлгоритм не запущен снова; если он нужен, запустите его из меню \"Алгоритмы\".";
    notice.line = "Программа перезапущена после сбоя в " + when + " (" + ended + "); алгоритм не запущен снова";
    return notice;
}

void ReportRestartAfterFailure() {
    const std::optional<std::string> mark = platform::EnvironmentValue(kRestartMarkVariable);
    if (!mark) return;
    const std::optional<RestartNotice> notice = RestartNoticeFor(*mark);
    if (!notice) return;
    AddShowStr((std::string(1, kRedOpaqueMarker) + notice->line).c_str());
    Tell(notice->box);
}

void ReportStartSurroundings(const std::string& data_root) {
    std::string text;
    const std::string folders[] = {data_root + "pars/", "./"};
    std::string unwritable;
    for (const std::string& folder : folders)
        if (const std::string why = platform::FolderWriteProblem(folder); !why.empty())
            unwritable += folder + " (" + why + ")\n";
    if (!unwritable.empty())
        text += "В папках настроек нельзя записывать:\n" + unwritable +
                "Настройки, сведения о пациенте и вид кривых этого сеанса не сохранятся; каждая неудачная запись "
                "будет сообщена.\n";
    if (!platform::HoldFolderLock(data_root))
        text += "В папке данных " + data_root +
                " уже работает другая программа Kavrel: обе пишут одни и те же файлы настроек. Закройте одну из "
                "них.\n";
    if (text.empty()) return;
    // Every part ends in a line break; the last one is dropped before the box is shown.
    text.pop_back();
    Tell(text);
}
