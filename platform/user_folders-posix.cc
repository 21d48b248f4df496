/*
 * Works out the cache folder from the environment, with the user database as the last source for
 * the home folder, and makes its last level.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/program.h"

namespace platform {

namespace {

// A relative $HOME is passed over like an unset one; an empty result means neither source gave an
// absolute path.
std::string HomeFolder() {
  std::string home = GetEnv("HOME");
  if (!home.empty() && home.front() == '/') return home;
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

}  // namespace

std::optional<std::string> UserCacheFolder() {
  std::string folder = GetEnv("XDG_CACHE_HOME");
  if (folder.empty() || folder.front() != '/') {
    std::string home = HomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // A home of "/" counts as none, or the cache would land at the root of the file system.
    if (home.empty() || home == "/") return std::nullopt;
    folder = home + "/.cache";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  mkdir(folder.c_str(), 0700);  // an existing one is fine
  return folder;
}

}  // namespace platform
