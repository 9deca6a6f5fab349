/*
 * Makes a test's own folder with mkdtemp under the system temporary folder, which can stand as
 * KAVREL_DATA_ROOT and as the current folder while the object lives. The destructor undoes these
 * in order: current folder first, then the variable, then removal of the tree.
 */
#include "platform/testing/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace platform::test {

namespace fs = std::filesystem;

namespace {
constexpr char kDataRootVariable[] = "KAVREL_DATA_ROOT";
}

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    // mkdtemp fills the six X in place; on any failure path_ stays empty, so Ok() is false and the
    // destructor removes nothing.
    if (!error && mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!entered_from_.empty()) fs::current_path(entered_from_, ignored);
    if (data_root_set_) {
        if (earlier_data_root_)
            setenv(kDataRootVariable, earlier_data_root_->c_str(), 1);
        else
            unsetenv(kDataRootVariable);
    }
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::string TempFolder::Join(const std::string& name) const { return path_ + "/" + name; }

std::string TempFolder::UseAsDataRoot(const std::string& sub) {
    // Only the first call saves the earlier value, so later calls still restore what was there
    // before the object.
    if (!data_root_set_) {
        earlier_data_root_ = EnvironmentValue(kDataRootVariable);
        data_root_set_ = true;
    }
    const std::string root = (sub.empty() ? path_ : Join(sub)) + "/";
    setenv(kDataRootVariable, root.c_str(), 1);
    return root;
}

void TempFolder::Enter() {
    std::error_code error;
    if (entered_from_.empty()) entered_from_ = fs::current_path(error).string();
    fs::current_path(path_, error);
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace platform::test
