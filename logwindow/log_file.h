// The log file: lines of code page 1251 text, the newest at the end, kept to
// about its last 10000 lines.
#pragma once
#include <string>
#include <string_view>

// The file keeps its last kLogKeptLines lines once it passes kLogMaxLines.
constexpr long kLogMaxLines = 10000;
constexpr long kLogKeptLines = 9999;

// The most of a log file that is ever read: far more than a log kept to
// its last lines holds, so that a file without end (a device in its place)
// is never read to its end.
constexpr long long kLogReadLimit = 128LL * 1024 * 1024;

// The number of '\n' characters in the file (in its first kLogReadLimit
// bytes); 0 when it cannot be opened.
long CountFileLines(std::string_view path);

// Cuts a file of `count` lines (as CountFileLines counts them) back to its
// last 9999 lines when `count` exceeds 10000. A file that cannot be read,
// is longer than kLogReadLimit or cannot be replaced stays as it is; false
// then.
bool TrimLogFile(std::string_view path, long count);

// Appends the lines of one message, the last line first. A line that starts
// with a flag character (1 to 7) loses it, and is left out when the flag has
// bit 2 set. False when the file cannot be opened or written.
bool AppendMessageLines(std::string_view path, std::string_view text);

// What the log does with one message: counts, trims, appends. A file error
// goes to the console and never to the caller.
void WriteMessageToLog(std::string_view path, std::string_view text);

// A flag character leading a message or one of its lines.
inline bool IsLogFlag(char c) { return c >= 1 && c <= 7; }
constexpr int kLogFlagNotWritten = 2;
constexpr int kLogFlagNoPopup = 4;
