// The characters that end a folder's name in a host path: "/" on POSIX
// systems, "\" and "/" on Windows.
#pragma once

namespace platform {

#ifdef _WIN32
inline constexpr char kHostSeparators[] = "\\/";
#else
inline constexpr char kHostSeparators[] = "/";
#endif

}  // namespace platform
