// Files. Paths are system paths (see paths.h); contents are bytes.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// fopen of a system path.
FILE* OpenFile(std::string_view system_path, const char* mode);

// Reads one line without its "\n" or "\r\n" (a lone "\r" at the end of a line
// is dropped too). False at the end of the file when nothing was read.
bool ReadLine(FILE* f, std::string& line);

// Reads one line as ReadLine does, keeping at most `max_length` bytes. A
// longer line is not read to its end: `line` holds its first `max_length`
// bytes, the result says so, and the caller reads no further.
enum class LineRead { kLine, kEnd, kTooLong };
LineRead ReadLine(FILE* f, std::string& line, size_t max_length);

// Reads every line of a text file; false when the file cannot be opened.
bool ReadTextLines(std::string_view system_path, std::vector<std::string>& lines);

// Replaces a file as a whole: `write` fills a temporary file beside it, which
// is synced to the disk and then renamed over the old one; the folder is
// synced after the rename, so that the new name survives a crash. When
// `write` returns false or any step up to the rename fails, the old file
// stays as it was and the result is false. The new file gets the mode 0666
// less the umask the process started with; the umask itself is never
// changed, since it belongs to every thread. A symbolic
// link in the file's place is replaced itself, not followed; anything else
// that is not a file (a device, a pipe, a folder) is left alone: false.
bool ReplaceFile(std::string_view system_path, const std::function<bool(FILE*)>& write);
bool ReplaceFile(std::string_view system_path, std::string_view contents);

// Copies the file `from` over `to` as ReplaceFile does; false, `to` left as
// it was, when `from` cannot be read or `to` cannot be written.
bool CopyFile(std::string_view from, std::string_view to);

// ReplaceFile's temporary files are named after the file they replace
// (`<name>.tmp-` and six letters or digits). A program that was killed while
// it replaced a file leaves one behind; each program removes those of the
// files it replaces when it starts. Returns how many were removed.
int RemoveStaleTemporaries(std::string_view system_path);

bool FileExists(std::string_view system_path);
// True when both paths lead to one and the same file (device and inode,
// symbolic links followed), however each is spelt; false when either
// cannot be looked at.
bool IsSameFile(std::string_view first, std::string_view second);
// Removes a file; true when it is gone afterwards (also when it never was).
bool RemoveFile(std::string_view system_path);

// Opens a settings file for reading. Null with `problem` empty when the file
// does not exist; null with `problem` saying why (code page 1251) when it
// exists but cannot be opened.
FILE* OpenForReading(std::string_view system_path, std::string& problem);
// Why reading an opened file failed (after ferror), or empty when it did not.
std::string ReadProblem(FILE* f);
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(std::string_view system_path);

// Why no file can be created or replaced in the folder (code page 1251),
// or empty when it can.
std::string FolderWriteProblem(std::string_view system_path);

// Takes an advisory lock on the folder for as long as this program runs;
// false when another program holds it. Taking it again here is true.
bool HoldFolderLock(std::string_view system_path);

// What tells one state of a file from another without reading it: its
// device, inode and size. `exists` is false when it cannot be looked at.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(std::string_view system_path);

// Appends `text` to the end of a file (created when missing) wholly or not
// at all: when the disk takes only part of it, the file is cut back to its
// former end. False with `problem` saying why (code page 1251); `stamp`
// gets the file's state after a successful append.
bool AppendWholly(std::string_view system_path, std::string_view text, std::string& problem,
                  FileStamp* stamp = nullptr);

}  // namespace platform
