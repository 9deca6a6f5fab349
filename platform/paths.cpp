/*
 * Builds and splits system paths, which are code page 1251 and may use either slash. DataRoot and
 * JoinPath compose them, and ToFsPath turns one into UTF-8 with forward slashes for file-system
 * calls. FolderOfPath and FileNameOfPath split at the last separator of either kind.
 */
#include "platform/paths.h"

#include <cstdlib>

#include "platform/text.h"

namespace platform {

std::string DataRoot() {
    std::string root;
    if (const char* env = std::getenv("KAVREL_DATA_ROOT"); env && *env) {
        root = Utf8ToCp1251(env);
    } else {
        const char* home = std::getenv("HOME");
        root = JoinPath(home && *home ? Utf8ToCp1251(home) : std::string("/tmp"), "Kavrel");
    }
    // The trailing separator lets callers append a name directly: a root of "/data" becomes
    // "/data/".
    if (root.back() != '/' && root.back() != '\\') root += '/';
    return root;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    bool folder_sep = out.back() == '/' || out.back() == '\\';
    bool name_sep = !name.empty() && (name.front() == '/' || name.front() == '\\');
    // Exactly one separator is kept between the parts: "a/" with "/b" and "a" with "b" both give
    // "a/b".
    if (folder_sep && name_sep) name.remove_prefix(1);
    else if (!folder_sep && !name_sep) out += '/';
    out += name;
    return out;
}

std::string ToFsPath(std::string_view system_path) {
    std::string out = Cp1251ToUtf8(system_path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string FolderOfPath(std::string_view path) {
    size_t pos = path.find_last_of("/\\");
    // The folder keeps its separator, so "a\\b.txt" gives "a\\". Without any separator the folder
    // is empty and FileNameOfPath returns the whole path.
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string FileNameOfPath(std::string_view path) {
    size_t pos = path.find_last_of("/\\");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace platform
