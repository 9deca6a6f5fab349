// A folder of its own for a test, a fuzz target or a benchmark: made empty
// under the system's temporary folder, removed with everything in it when
// the object goes. It can stand in as the data root and as the current
// folder while the object lives.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::test {

class TempFolder {
public:
    // /tmp/<prefix>-XXXXXX; Ok() tells whether it could be made.
    explicit TempFolder(const std::string& prefix = "kavrel");
    // Leaves the folder if it is the current one, gives KAVREL_DATA_ROOT its
    // earlier value back, then removes the folder.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !path_.empty(); }
    // Without a trailing "/".
    const std::string& Path() const { return path_; }
    // Path() + "/" + `name`.
    std::string Join(const std::string& name) const;

    // KAVREL_DATA_ROOT names Path()/`sub`/ (the folder itself when `sub` is
    // empty) until the object goes. Returns that root, ending in "/"; a
    // sub-folder is not made here.
    std::string UseAsDataRoot(const std::string& sub = {});
    // The folder is the current folder until the object goes.
    void Enter();

private:
    std::string path_;
    std::string entered_from_;
    bool data_root_set_ = false;
    std::optional<std::string> earlier_data_root_;
};

// Writes `bytes` as the whole of the file at `path` (a file-system path),
// without a temporary file or a flush to the disk: a fuzz execution's input
// for a reader that takes a file. False when it could not be written.
bool WriteBytes(const std::string& path, std::string_view bytes);

}  // namespace platform::test
