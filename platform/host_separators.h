// The characters that end a folder's name in a host path: "/" on POSIX
// systems, "\" and "/" on Windows.
#pragma once

#include <string>

namespace platform {

#ifdef _WIN32
inline constexpr char kHostSeparators[] = "\\/";
#else
inline constexpr char kHostSeparators[] = "/";
#endif

// A host path with the system's own separator only: code joins parts with
// "/", which Windows takes as well, but a program handed the path may not.
inline std::string NativeSeparators(std::string host_path) {
#ifdef _WIN32
  for (char& c : host_path) {
    if (c == '/') c = '\\';
  }
#endif
  return host_path;
}

}  // namespace platform
