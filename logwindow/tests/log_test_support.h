// A data root of its own for each test, with its Logs folder.
#pragma once
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/temp_folder.h"

// Each instance gets a temporary folder of its own, which is set as the data root.
class TempDataRoot {
public:
    // Logs is made up front because the log helpers do not create folders.
    TempDataRoot() : root_(folder_.UseAsDataRoot()) { platform::MakeFolders(root_ + "Logs"); }
    // Ends in "/".
    const std::string& Path() const { return root_; }

private:
    // Declared before root_ so it is built first: root_'s initializer calls UseAsDataRoot on it.
    platform::test::TempFolder folder_{"logwindow-test"};
    std::string root_;
};

inline std::string ReadAll(const std::string& path) {
    std::string contents;
    // A file that cannot be opened reads as an empty string.
    if (FILE* f = platform::OpenFile(path, "rb")) {
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) contents.append(block, got);
        std::fclose(f);
    }
    return contents;
}

inline void WriteAll(const std::string& path, const std::string& contents) {
    // "wb" truncates, so any earlier contents are replaced.
    FILE* f = platform::OpenFile(path, "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
}

// "1\n2\n...\n<count>\n"
inline std::string NumberedLines(int count) {
    std::string text;
    // Every number, the last one included, is followed by "\n".
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
    return text;
}
