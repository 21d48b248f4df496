#include "launcher/components/libarchive_api.h"

#include <dlfcn.h>

namespace launcher {

namespace {

#ifndef LIBARCHIVE_SONAME
#define LIBARCHIVE_SONAME "libarchive.so.13"
#endif

struct Loaded {
  LibarchiveApi api;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  // By its versioned name: the same search the dynamic linker would make.
  void* library = dlopen(LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded.error = std::string("the archive library cannot be loaded: ") + (why ? why : LIBARCHIVE_SONAME);
    return loaded;
  }
#define LAUNCHER_LIBARCHIVE_RESOLVE(name)                                                                   \
  loaded.api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                            \
  if (!loaded.api.name && loaded.error.empty()) {                                                           \
    loaded.error = "the archive library has no " #name;                                                     \
  }
  LAUNCHER_LIBARCHIVE_FUNCTIONS(LAUNCHER_LIBARCHIVE_RESOLVE)
#undef LAUNCHER_LIBARCHIVE_RESOLVE
  // The library stays loaded for the rest of the run either way.
  return loaded;
}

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
