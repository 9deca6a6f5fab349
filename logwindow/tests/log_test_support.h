// A data root of its own for each test, with its Logs folder.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

class TempDataRoot {
public:
    TempDataRoot() {
        char pattern[] = "/tmp/logwindow-test-XXXXXX";
        root_ = std::string(mkdtemp(pattern)) + "/";
        setenv("KAVREL_DATA_ROOT", root_.c_str(), 1);
        platform::MakeFolders(root_ + "Logs");
    }
    ~TempDataRoot() { std::system(("rm -rf '" + root_ + "'").c_str()); }
    const std::string& Path() const { return root_; }

private:
    std::string root_;
};

inline std::string ReadAll(const std::string& path) {
    std::string contents;
    if (FILE* f = platform::OpenFile(path, "rb")) {
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) contents.append(block, got);
        std::fclose(f);
    }
    return contents;
}

inline void WriteAll(const std::string& path, const std::string& contents) {
    FILE* f = platform::OpenFile(path, "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
}

// "1\n2\n...\n<count>\n"
inline std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
    return text;
}
