#include "logwindow/log_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/console.h"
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

bool TrimLogFile(std::string_view path, long count) {
    if (count <= kLogMaxLines) return true;
    std::string contents;
    if (!ReadWholeFile(path, contents)) return false;
    // The file is read in pieces as a 10000-byte line buffer takes them: a
    // line, or 9999 characters of a longer one. Pieces numbered above
    // count - 10000 are kept: what follows the first of them, which is
    // written as it stands in the file.
    const size_t kPieceMax = 9999;
    long piece = 0;
    size_t pos = 0;
    const std::string_view text(contents);
    while (pos < text.size() && piece <= count - kLogMaxLines) {
        // A line end is looked for within the piece only, so a long line
        // costs its length and not its square.
        const size_t end_in_piece = text.substr(pos, kPieceMax).find('\n');
        pos = end_in_piece == std::string_view::npos ? std::min(text.size(), pos + kPieceMax)
                                                     : pos + end_in_piece + 1;
        ++piece;
    }
    return platform::ReplaceFile(path, std::string_view(contents).substr(pos));
}

bool AppendMessageLines(std::string_view path, std::string_view text) {
    FILE* f = platform::OpenFile(path, "ab");
    if (!f) return false;
    bool ok = true;
    auto write = [&](std::string_view part) {
        if (!part.empty() && IsLogFlag(part[0])) {
            char flag = part[0];
            part.remove_prefix(1);
            if (flag & kLogFlagNotWritten) return;
        }
        ok = std::fwrite(part.data(), 1, part.size(), f) == part.size() && ok;
        ok = std::fputc('\n', f) != EOF && ok;
    };
    std::string_view remaining = text;
    for (size_t cut; (cut = remaining.rfind('\n')) != std::string_view::npos;) {
        write(remaining.substr(cut + 1));
        remaining = remaining.substr(0, cut);
    }
    write(remaining);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void WriteMessageToLog(std::string_view path, std::string_view text) {
    long count = CountFileLines(path);
    TrimLogFile(path, count);  // a log that cannot be cut still takes the message
    if (!AppendMessageLines(path, text)) {
        platform::ConsoleWrite("Не удалось записать в файл сообщений " + std::string(path) + "\n");
    }
}
