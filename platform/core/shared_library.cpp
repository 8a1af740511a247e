/*
 * Resolves a library's undefined symbols on opening, so a missing one leaves it closed and Symbol
 * returning null.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace ss {

SharedLibrary::SharedLibrary(const char* fileName) : handle_(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace ss
