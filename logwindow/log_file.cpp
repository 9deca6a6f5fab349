#include "logwindow/log_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace {

// Reads the whole file; false when it cannot be opened or read, or is
// longer than kLogReadLimit.
bool ReadWholeFile(std::string_view path, std::string& contents) {
    contents.clear();
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return false;
    char block[65536];
    size_t got;
    bool too_long = false;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        if (static_cast<long long>(contents.size() + got) > kLogReadLimit) {
            too_long = true;
            break;
        }
        contents.append(block, got);
    }
    bool ok = !std::ferror(f) && !too_long;
    std::fclose(f);
    if (!ok) contents.clear();
    return ok;
}

}  // namespace

long CountFileLines(std::string_view path) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return 0;
    long count = 0;
    char block[65536];
    size_t got;
    for (long long read = 0; read < kLogReadLimit && (got = std::fread(block, 1, sizeof block, f)) > 0;
         read += static_cast<long long>(got)) {
        const char* end = block + got;
        for (const char* at = block; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) ++count;
    }
    std::fclose(f);
    return count;
}

bool TrimLogFile(std::string_view path, long count, long* kept) {
    if (kept) *kept = count;
    if (count <= kLogMaxLines) return true;
    std::string contents;
    if (!ReadWholeFile(path, contents)) return false;
    // The file is read in pieces as a 10000-byte line buffer takes them: a
    // line, or 9999 characters of a longer one. The first count -
    // kLogKeptLines pieces go; what follows them is written as it stands.
    const size_t kPieceMax = 9999;
    long piece = 0;
    size_t pos = 0;
    const std::string_view text(contents);
    while (pos < text.size() && piece < count - kLogKeptLines) {
        // A line end is looked for within the piece only, so a long line
        // costs its length and not its square.
        const size_t end_in_piece = text.substr(pos, kPieceMax).find('\n');
        pos = end_in_piece == std::string_view::npos ? std::min(text.size(), pos + kPieceMax)
                                                     : pos + end_in_piece + 1;
        ++piece;
    }
    const std::string_view rest = text.substr(pos);
    if (!platform::ReplaceFile(path, rest)) return false;
    if (kept) *kept = static_cast<long>(std::count(rest.begin(), rest.end(), '\n'));
    return true;
}

std::string MessageFileText(std::string_view text) {
    std::string lines;
    auto add = [&](std::string_view part) {
        if (!part.empty() && IsLogFlag(part[0])) {
            const char flag = part[0];
            part.remove_prefix(1);
            if (flag & kLogFlagNotWritten) return;
        }
        lines.append(part);
        lines += '\n';
    };
    std::string_view remaining = text;
    for (size_t cut; (cut = remaining.rfind('\n')) != std::string_view::npos;) {
        add(remaining.substr(cut + 1));
        remaining = remaining.substr(0, cut);
    }
    add(remaining);
    return lines;
}

bool AppendMessageLines(std::string_view path, std::string_view text) {
    std::string problem;
    return platform::AppendWholly(path, MessageFileText(text), problem);
}

bool LogFileWriter::Write(const std::string& path, std::string_view text, std::string& problem) {
    problem.clear();
    // Counted again only when the file is not as this writer left it.
    if (path != path_ || !(platform::StampOf(path) == stamp_)) {
        path_ = path;
        lines_ = CountFileLines(path);
    }
    long kept = lines_;
    if (TrimLogFile(path, lines_, &kept)) lines_ = kept;  // a log that cannot be cut still takes the message
    const std::string lines = MessageFileText(text);
    if (lines.empty()) {
        stamp_ = platform::StampOf(path);
        return true;
    }
    if (!platform::AppendWholly(path, lines, problem, &stamp_)) {
        // The file is as it was before the message.
        stamp_ = platform::StampOf(path);
        return false;
    }
    lines_ += static_cast<long>(std::count(lines.begin(), lines.end(), '\n'));
    return true;
}
