// What a start tells the staff of the workstation's surroundings: that it
// was started again after the last run failed, folders where its settings
// cannot be written, and another workstation on the same data root. Each is
// told once, in a box that holds nothing back, and on the console.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The start script's mark of a start made after a failure: the date, time
// and how the last run ended, "<dd.mm.yyyy> <hh:mm:ss> signal <n>" or
// "... exit <code>" (KAVREL_RESTARTED_AFTER).
constexpr const char* kRestartMarkVariable = "KAVREL_RESTARTED_AFTER";

struct RestartNotice {
    std::string box;   // the box's text
    std::string line;  // the shown line, without its red marker
};
// The notice a mark asks for; nothing when it is empty or not one.
std::optional<RestartNotice> RestartNoticeFor(std::string_view mark);

// Tells the restart (box, red shown line, console) when the environment
// carries the mark.
void ReportRestartAfterFailure();

// Tells once, in one box and on the console, the folders where the settings
// cannot be written (the data root's pars/ and the current folder), and
// another workstation that runs on the same data root. Nothing when all is
// well.
void ReportStartSurroundings(const std::string& data_root);
