// Paths. The system builds its paths as code page 1251 strings, with "\" or
// "/" between names; they become file-system names (UTF-8, "/") only when a
// file is opened.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The data root: $KAVREL_DATA_ROOT if set, else $HOME/Kavrel/. Code page 1251,
// always ending in "/". Read from the environment on every call.
std::string DataRoot();

// `folder` + `name` with exactly one "/" between them; an empty folder gives
// `name` alone.
std::string JoinPath(std::string_view folder, std::string_view name);

// A system path (code page 1251, "\" or "/" separators) as a file-system name.
std::string ToFsPath(std::string_view system_path);

// The folder part of a path, up to and including its last "/" or "\"; empty
// when the path names no folder.
std::string FolderOfPath(std::string_view path);

// The part after the last "/" or "\".
std::string FileNameOfPath(std::string_view path);

}  // namespace platform
