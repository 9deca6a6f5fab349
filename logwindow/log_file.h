// The log file: lines of code page 1251 text, the newest at the end, kept to
// about its last 10000 lines.
#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

// Once the file passes kLogMaxLines lines it is cut back to its last
// kLogKeptLines, so that a cut comes once in a thousand lines and not with
// every second message.
constexpr long kLogMaxLines = 10000;
constexpr long kLogKeptLines = 9000;

// The most of a log file that is ever read: far more than a log kept to
// its last lines holds, so that a file without end (a device in its place)
// is never read to its end.
constexpr long long kLogReadLimit = 128LL * 1024 * 1024;

// The number of '\n' characters in the file (in its first kLogReadLimit
// bytes); 0 when it cannot be opened.
long CountFileLines(std::string_view path);

// Cuts a file of `count` lines (as CountFileLines counts them) back to its
// last kLogKeptLines lines when `count` exceeds kLogMaxLines; `kept` gets the
// lines left. A file that cannot be read, is longer than kLogReadLimit or
// cannot be replaced stays as it is; false then.
bool TrimLogFile(std::string_view path, long count, long* kept = nullptr);

// What a message puts into the file: its lines, the last line first, each
// ended by "\n". A line that starts with a flag character (1 to 7) loses it,
// and is left out when the flag has bit 2 set.
std::string MessageFileText(std::string_view text);

// Appends the lines of one message, wholly or not at all. False when the
// file cannot be opened or written.
bool AppendMessageLines(std::string_view path, std::string_view text);

// The log file as the log writes it, message after message. It keeps count
// of the file's lines, so that a message costs what its own lines cost; the
// file is counted again only when something else has changed it (the
// window's marker line, an erase).
class LogFileWriter {
public:
    // Cuts the file when it is due and appends the message's lines. False,
    // with `problem` saying why, when the file cannot take them; nothing of
    // the message is in the file then.
    bool Write(const std::string& path, std::string_view text, std::string& problem);

private:
    std::string path_;
    long lines_ = 0;
    platform::FileStamp stamp_;  // the file as the last write left it
};

// A flag character leading a message or one of its lines.
inline bool IsLogFlag(char c) { return c >= 1 && c <= 7; }
constexpr int kLogFlagNotWritten = 2;
constexpr int kLogFlagNoPopup = 4;
