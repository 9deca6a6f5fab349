// A shared library loaded while the program runs. A loaded library stays
// loaded until the program ends: threads it started may still run in it.
#pragma once
#include <string>

namespace platform {

class SharedLibrary {
public:
    // Loads the library at `path` (a file-system name), resolving all its
    // symbols now; false with Error() when it cannot be loaded. A library
    // already loaded is not loaded twice.
    bool Open(const std::string& path);
    bool IsOpen() const { return handle_ != nullptr; }
    // Why the last Open failed.
    const std::string& Error() const { return error_; }
    // The address of the exported `name`; null when not open or not exported.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

// The address of `name` among the symbols of the program and the libraries it
// was linked with; null when none exports it.
void* LinkedSymbol(const char* name);

}  // namespace platform
