#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

FILE* OpenFile(std::string_view system_path, const char* mode) {
    return std::fopen(ToFsPath(system_path).c_str(), mode);
}

bool ReadLine(FILE* f, std::string& line) {
    return ReadLine(f, line, std::string::npos - 1) != LineRead::kEnd;
}

LineRead ReadLine(FILE* f, std::string& line, size_t max_length) {
    line.clear();
    bool any = false;
    bool tooLong = false;
    // Room for the line and the "\r" of a "\r\n" ending.
    const size_t room = max_length + 1;
    char chunk[4096];
    size_t used = 0;
    // One lock for the whole line; bytes go into the line a chunk at a time.
    flockfile(f);
    for (int c; (c = getc_unlocked(f)) != EOF;) {
        any = true;
        if (c == '\n') break;
        if (line.size() + used == room) {
            tooLong = true;
            break;
        }
        chunk[used++] = static_cast<char>(c);
        if (used == sizeof chunk) {
            line.append(chunk, used);
            used = 0;
        }
    }
    funlockfile(f);
    line.append(chunk, used);
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > max_length) {
        line.resize(max_length);
        return LineRead::kTooLong;
    }
    return any ? LineRead::kLine : LineRead::kEnd;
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

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryLetters = 6;  // mkstemp's XXXXXX

// The process's umask, learnt once as the library is loaded, before any
// thread runs: the mask belongs to the whole process, and setting it only to
// read it back would give a file that another thread creates meanwhile the
// wrong mode. The kernel tells it in /proc/self/status without a change.
mode_t LearnUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}
const mode_t kProcessUmask = LearnUmask();

// Syncs the folder that holds `target`, so that a rename into it survives a
// crash. A folder that cannot be opened or synced changes nothing: the file
// is in place already.
void SyncFolderOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ReplaceFile(std::string_view system_path, const std::function<bool(FILE*)>& write) {
    std::string target = ToFsPath(system_path);
    // A device, a pipe or a socket in the file's place is never replaced (a
    // rename over a folder fails by itself).
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 &&
        (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) || S_ISFIFO(existing.st_mode) ||
         S_ISSOCK(existing.st_mode)))
        return false;
    std::string temp = target + std::string(kTemporaryMark) + std::string(kTemporaryLetters, 'X');
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; a replaced file gets the usual mode.
    FILE* f = fchmod(fd, 0666 & ~kProcessUmask) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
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

int RemoveStaleTemporaries(std::string_view system_path) {
    const std::string target = ToFsPath(system_path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTemporaryMark);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTemporaryLetters || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view letters = name.substr(prefix.size());
        if (!std::all_of(letters.begin(), letters.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        // Only a plain file is ever a leftover; a link is removed, not followed.
        const std::string path = (slash == std::string::npos ? std::string() : folder) + std::string(name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

namespace {

std::string DescribeError(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "нет прав на чтение";
        case EISDIR: return "на его месте папка";
        case EIO: return "ошибка ввода-вывода";
        default: return "ошибка чтения " + std::to_string(error);
    }
}

}  // namespace

FILE* OpenForReading(std::string_view system_path, std::string& problem) {
    problem.clear();
    FILE* f = OpenFile(system_path, "rb");
    if (f) return f;
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) problem = DescribeError(error);
    return nullptr;
}

std::string ReadProblem(FILE* f) {
    return std::ferror(f) ? DescribeError(errno) : std::string();
}

bool FileExists(std::string_view system_path) {
    struct stat st;
    return stat(ToFsPath(system_path).c_str(), &st) == 0;
}

bool IsSameFile(std::string_view first, std::string_view second) {
    struct stat a, b;
    if (stat(ToFsPath(first).c_str(), &a) != 0 || stat(ToFsPath(second).c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

std::string FolderWriteProblem(std::string_view system_path) {
    // Tried with a file of its own, as the permissions alone do not tell
    // (the superuser, a file system mounted read-only).
    std::string path = ToFsPath(system_path);
    if (path.empty()) path = ".";
    if (path.back() != '/') path += '/';
    std::string probe = path + ".write-test" + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    }
    switch (errno) {
        case EACCES:
        case EPERM: return "нет прав на запись";
        case EROFS: return "файловая система только для чтения";
        case ENOENT:
        case ENOTDIR: return "папки нет";
        case ENOSPC: return "диск заполнен";
        default: return "ошибка записи " + std::to_string(errno);
    }
}

bool HoldFolderLock(std::string_view system_path) {
    static std::mutex mutex;
    static std::set<std::string> held;
    const std::string path = ToFsPath(system_path);
    std::lock_guard<std::mutex> lock(mutex);
    if (held.count(path)) return true;
    // The descriptor stays open, and so the lock held, until the program ends.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // nothing to share
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return !busy;
    }
    held.insert(path);
    return true;
}

FileStamp StampOf(std::string_view system_path) {
    struct stat st;
    FileStamp stamp;
    if (stat(ToFsPath(system_path).c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    return stamp;
}

namespace {

std::string DescribeWriteError(int error) {
    switch (error) {
        case ENOSPC: return "нет места на диске";
        case EDQUOT: return "исчерпана квота диска";
        case EFBIG: return "файл достиг предельного размера";
        case EACCES:
        case EPERM: return "нет прав на запись";
        case EROFS: return "диск только для чтения";
        case EISDIR: return "на его месте папка";
        case ENOENT: return "нет папки для файла";
        case EIO: return "ошибка ввода-вывода";
        default: return "ошибка записи " + std::to_string(error);
    }
}

}  // namespace

bool AppendWholly(std::string_view system_path, std::string_view text, std::string& problem,
                  FileStamp* stamp) {
    problem.clear();
    const int fd = open(ToFsPath(system_path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = DescribeWriteError(errno);
        return false;
    }
    struct stat before;
    const bool sized = fstat(fd, &before) == 0;
    size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        const ssize_t got = write(fd, text.data() + written, text.size() - written);
        if (got > 0) {
            written += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            error = got < 0 ? errno : ENOSPC;
            break;
        }
    }
    // Part of the text would leave a line cut short in the file.
    if (error && written > 0 && sized && S_ISREG(before.st_mode)) {
        if (ftruncate(fd, before.st_size) != 0) {}  // nothing more can be done
    }
    struct stat after;
    if (!error && stamp && fstat(fd, &after) == 0) {
        stamp->exists = true;
        stamp->device = after.st_dev;
        stamp->inode = after.st_ino;
        stamp->size = after.st_size;
    }
    if (close(fd) != 0 && !error) error = errno;
    if (error) problem = DescribeWriteError(error);
    return error == 0;
}

}  // namespace platform
