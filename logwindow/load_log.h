// How the message window fills its list from the log file: the last 250
// lines, newest on top, warnings left out unless asked for, repeats folded,
// and a marker line for each load.
#pragma once
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

constexpr long kLogShownLines = 250;

// The number of pieces a line buffer of 1023 bytes reads from the contents:
// the lines, a line longer than 1022 characters counting more than once.
long CountTextLines(std::string_view contents);

// The lines of the contents, without "\n" or "\r\n".
std::vector<std::string> SplitLogLines(std::string_view contents);

// A line that the warning filter takes for a warning.
bool IsWarningLine(std::string_view line);

// The list, top first, from the lines of the file: of the lines numbered
// (from 1) above `pieces` - 250, warnings and the "[" line after each are
// dropped unless `showWarnings`, and repeated groups of up to 5 lines folded.
std::vector<std::string> BuildLogList(const std::vector<std::string>& lines, long pieces,
                                      bool showWarnings);
// The same from the file's contents.
std::vector<std::string> BuildLogList(std::string_view contents, bool showWarnings);

// "====----<< Date=<month>.<day>; Time=<h>.<m>.<s>>>----===" in local time.
std::string LogMarkerLine(std::time_t now);

// The whole load of the file at `path` (its first kLogReadLimit bytes, see
// log_file.h): fills `list` (top first, with the marker line on top when
// `withMarker`) and appends the marker, or an empty line, to the file.
// False, with `list` unchanged, when the file cannot be read; the empty
// line is appended then too.
bool LoadLogFile(const std::string& path, bool showWarnings, bool withMarker, std::time_t now,
                 std::vector<std::string>& list);
