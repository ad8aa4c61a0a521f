/*
 * Opens a library and resolves names in it, recording failures for later queries.
 */
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

namespace eng {

SharedLibrary::SharedLibrary(const char* name) {
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    if (const char* why = ::dlerror()) openError_ = why;
}

void* SharedLibrary::address(const char* symbol) {
    // A null handle can mean a program-wide search to dlsym, so it is not passed on.
    void* found = handle_ ? ::dlsym(handle_, symbol) : nullptr;
    if (!found) missing_.emplace_back(symbol);
    return found;
}

}  // namespace eng
