#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

FILE* OpenFile(std::string_view system_path, const char* mode) {
    return std::fopen(ToFsPath(system_path).c_str(), mode);
}

bool ReadLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool ReadTextLines(std::string_view system_path, std::vector<std::string>& lines) {
    lines.clear();
    FILE* f = OpenFile(system_path, "rb");
    if (!f) return false;
    std::string line;
    while (ReadLine(f, line)) lines.push_back(line);
    std::fclose(f);
    return true;
}

bool ReplaceFile(std::string_view system_path, const std::function<bool(FILE*)>& write) {
    std::string target = ToFsPath(system_path);
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // mkstemp makes the file private; a replaced file gets the usual mode.
    mode_t mask = umask(0);
    umask(mask);
    if (ok) ok = chmod(temp.c_str(), 0666 & ~mask) == 0;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool ReplaceFile(std::string_view system_path, std::string_view contents) {
    return ReplaceFile(system_path, [contents](FILE* f) {
        return std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    });
}

bool CopyFile(std::string_view from, std::string_view to) {
    FILE* in = OpenFile(from, "rb");
    if (!in) return false;
    const bool copied = ReplaceFile(to, [in](FILE* out) {
        char buffer[1 << 16];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            if (std::fwrite(buffer, 1, got, out) != got) return false;
        return std::ferror(in) == 0;
    });
    std::fclose(in);
    return copied;
}

bool FileExists(std::string_view system_path) {
    struct stat st;
    return stat(ToFsPath(system_path).c_str(), &st) == 0;
}

bool RemoveFile(std::string_view system_path) {
    return unlink(ToFsPath(system_path).c_str()) == 0 || errno == ENOENT;
}

bool MakeFolders(std::string_view system_path) {
    std::string path = ToFsPath(system_path);
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
