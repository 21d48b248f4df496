// The user's own folders, for what this platform must not put at the root of
// the host's file system.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Host path of the user's cache folder: $XDG_CACHE_HOME when it is an
// absolute path, else ".cache" in the home folder ($HOME, else the user
// database); on Windows %LOCALAPPDATA%. Made (private to the user) when
// missing; nullopt when there is no such folder.
std::optional<std::string> UserCacheFolder();

}  // namespace platform
