/*
 * Loads a library with dlopen, resolving every symbol at once and keeping them out of the global
 * scope, and looks up exported symbols in it or in the program's own link scope.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

bool SharedLibrary::Open(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + path;
        return false;
    }
    error_.clear();
    return true;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void* LinkedSymbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

}  // namespace platform
