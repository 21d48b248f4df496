#include "launcher/components/archives/libarchive_api.h"

#include <memory>

#ifndef LIBARCHIVE_STATIC
#include "platform/dynamic_library.h"
#endif

namespace launcher {

namespace {

struct Loaded {
  LibarchiveApi api;
  std::string error;
};

#ifdef LIBARCHIVE_STATIC

// Linked into the program: the table points at the functions themselves.
Loaded Load() {
  Loaded loaded;
#define LAUNCHER_LIBARCHIVE_BIND(name) loaded.api.name = &::name;
  LAUNCHER_LIBARCHIVE_FUNCTIONS(LAUNCHER_LIBARCHIVE_BIND)
#undef LAUNCHER_LIBARCHIVE_BIND
  return loaded;
}

#else

#ifndef LIBARCHIVE_SONAME
#define LIBARCHIVE_SONAME "libarchive.so.13"
#endif

Loaded Load() {
  Loaded loaded;
  // By its versioned name: the same search the dynamic linker would make.
  std::unique_ptr<platform::DynamicLibrary> library = platform::DynamicLibrary::Open(LIBARCHIVE_SONAME, &loaded.error);
  if (!library) {
    loaded.error = "the archive library cannot be loaded: " + loaded.error;
    return loaded;
  }
#define LAUNCHER_LIBARCHIVE_RESOLVE(name)                                                                   \
  loaded.api.name = reinterpret_cast<decltype(&::name)>(library->Symbol(#name));                           \
  if (!loaded.api.name && loaded.error.empty()) {                                                           \
    loaded.error = "the archive library has no " #name;                                                     \
  }
  LAUNCHER_LIBARCHIVE_FUNCTIONS(LAUNCHER_LIBARCHIVE_RESOLVE)
#undef LAUNCHER_LIBARCHIVE_RESOLVE
  // The library stays loaded for the rest of the run either way.
  library->Keep();
  return loaded;
}

#endif

}  // namespace

const LibarchiveApi* Libarchive(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace launcher
