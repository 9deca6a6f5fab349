/*
 * Turns the bytes of a log file into the message window's list, newest line first, and appends a
 * marker line back to the file. LoadLogFile reads up to kLogReadLimit bytes and hands them to
 * BuildLogList. BuildLogList splits them with SplitLogLines and counts 1022-character pieces with
 * CountTextLines to decide which lines fall in the shown range. It then drops warnings, folds
 * repeats and reverses the order. The marker from LogMarkerLine goes on top of the list and at the
 * end of the file.
 */
#include "logwindow/load_log.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "logwindow/log_file.h"
#include "platform/files.h"

long CountTextLines(std::string_view contents) {
    // Example: a 2500-character text without '\n' counts three pieces (1022, 1022, 456), while
    // "ab\ncd" counts two; empty contents count 0.
    const size_t kPieceMax = 1022;
    long pieces = 0;
    size_t pos = 0;
    while (pos < contents.size()) {
        // A line end is looked for within the piece only, so a long line
        // costs its length and not its square.
        const size_t end_in_piece = contents.substr(pos, kPieceMax).find('\n');
        pos = end_in_piece == std::string_view::npos ? std::min(contents.size(), pos + kPieceMax)
                                                     : pos + end_in_piece + 1;
        ++pieces;
    }
    return pieces;
}

std::vector<std::string> SplitLogLines(std::string_view contents) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        size_t next = end == std::string_view::npos ? contents.size() : end + 1;
        std::string_view line = contents.substr(pos, next - pos);
        // A last line without '\n' is still taken, and the loop never adds an empty line after a
        // final '\n'. A '\r' is removed only when it is the line's last character.
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = next;
    }
    return lines;
}

bool IsWarningLine(std::string_view line) {
    static constexpr std::string_view kWarning = "Предупреждение";
    static constexpr std::string_view kBlankWarning = " Предупреждение";
    // The word in kWarning is matched case-sensitively, with or without one leading space; "Warn"
    // matches in any case but only at the very start.
    if (line.starts_with(kWarning) || line.starts_with(kBlankWarning)) return true;
    return line.size() >= 4 && strncasecmp(line.data(), "Warn", 4) == 0;
}

namespace {

bool StartsWithBracket(std::string_view line) {
    return line.starts_with("[") || line.starts_with(" [");
}

// Folds a repeat at the end of the buffer: for u = 1 to 5, the first u for
// which the last u lines equal the u lines before them loses those last u.
void FoldRepeat(std::vector<std::string>& buffer) {
    // The 2 * u bound keeps u lines before the last u. Example: a buffer ending A B A B fails at u
    // = 1 and drops the last two at u = 2. Only the shortest repeat is folded per call.
    for (size_t u = 1; u <= 5 && 2 * u <= buffer.size(); ++u) {
        size_t last = buffer.size() - u;
        bool same = true;
        for (size_t i = 0; i < u && same; ++i) same = buffer[last + i] == buffer[last - u + i];
        if (same) {
            buffer.resize(last);
            return;
        }
    }
}

}  // namespace

std::vector<std::string> BuildLogList(const std::vector<std::string>& lines, long pieces,
                                      bool showWarnings) {
    // Lines in the order they are put on top of the list.
    std::vector<std::string> onTop;
    std::vector<std::string> buffer;
    bool afterDroppedWarning = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        long number = static_cast<long>(i) + 1;
        if (number <= pieces - kLogShownLines) continue;
        const std::string& line = lines[i];
        // The line after a dropped warning is never tested as a warning itself: it is dropped only
        // if it starts with "[" and is kept otherwise.
        if (afterDroppedWarning) {
            afterDroppedWarning = false;
            if (StartsWithBracket(line)) continue;
        } else if (!showWarnings && IsWarningLine(line)) {
            afterDroppedWarning = true;
            continue;
        }
        buffer.push_back(line);
        // The newest 10 lines stay in buffer so that repeats can fold against them; a line moved
        // to onTop can no longer fold.
        if (buffer.size() > 10) {
            FoldRepeat(buffer);
            if (buffer.size() > 10) {
                onTop.push_back(std::move(buffer.front()));
                buffer.erase(buffer.begin());
            }
        }
    }
    for (std::string& line : buffer) onTop.push_back(std::move(line));
    // Reversed, so the last line of the file comes first.
    return std::vector<std::string>(onTop.rbegin(), onTop.rend());
}

std::vector<std::string> BuildLogList(std::string_view contents, bool showWarnings) {
    return BuildLogList(SplitLogLines(contents), CountTextLines(contents), showWarnings);
}

std::string LogMarkerLine(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    // tm_mon counts from 0, so 1 is added; fields are not zero-padded, so 2 January 09:05:03 gives
    // "Date=1.2; Time=9.5.3".
    std::snprintf(text, sizeof text, "====----<< Date=%d.%d; Time=%d.%d.%d>>----===",
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

bool LoadLogFile(const std::string& path, bool showWarnings, bool withMarker, std::time_t now,
                 std::vector<std::string>& list) {
    std::string marker;
    bool loaded = false;
    if (FILE* f = path.empty() ? nullptr : platform::OpenFile(path, "rb")) {
        std::string contents;
        char block[65536];
        size_t got;
        // A read error, or the read limit, ends the reading; what was read is
        // shown.
        while (static_cast<long long>(contents.size()) < kLogReadLimit &&
               (got = std::fread(block, 1, sizeof block, f)) > 0)
            contents.append(block, got);
        std::fclose(f);
        list = BuildLogList(contents, showWarnings);
        if (withMarker) {
            marker = LogMarkerLine(now);
            list.insert(list.begin(), marker);
        }
        loaded = true;
    }
    // This also runs when the read failed or withMarker is false; marker is empty then, so only
    // '\n' is written.
    if (FILE* f = path.empty() ? nullptr : platform::OpenFile(path, "ab")) {
        std::fwrite(marker.data(), 1, marker.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
    return loaded;
}
