/*
 * Wraps a dlopen handle; a null handle marks an object that is closed or has let go of its
 * library.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& name, std::string* error) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *error = why ? why : name + " cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

void* DynamicLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DynamicLibrary::Close() {
  if (handle_) dlclose(handle_);
  // Makes the destructor's Close after an explicit one do nothing.
  handle_ = nullptr;
}

}  // namespace platform
