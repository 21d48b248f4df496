/*
 * Wraps a module handle from LoadLibraryW; a null handle marks an object that is closed or has let
 * go of its library.
 */
#include "platform/dynamic_library.h"

#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& name, std::string* error) {
  HMODULE module = LoadLibraryW(Wide(name).c_str());
  if (!module) {
    *error = name + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

void* DynamicLibrary::Symbol(const char* name) const {
  // GetProcAddress must not be asked after Close or Keep, when there is no module to search.
  if (!handle_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void DynamicLibrary::Close() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  // Each load is matched by one FreeLibrary, even when the destructor closes again.
  handle_ = nullptr;
}

}  // namespace platform
