// A shared library loaded at run time by its file name (searched for as the
// system's loader would), and the addresses of its functions. It stays loaded
// until Close, or for good when never closed.
#pragma once

#include <memory>
#include <string>

namespace platform {

class DynamicLibrary {
 public:
  // nullptr with the reason in *error.
  static std::unique_ptr<DynamicLibrary> Open(const std::string& name, std::string* error);

  ~DynamicLibrary() { Close(); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // nullptr when the library has no such symbol.
  void* Symbol(const char* name) const;
  void Close();

  // Keeps the library loaded after this object is gone.
  void Keep() { handle_ = nullptr; }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace platform
