/*
 * Takes the cache folder from the environment alone, accepting only a path with a drive and a
 * root.
 */
#include "platform/user_folders.h"

#include "platform/program.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

std::optional<std::string> UserCacheFolder() {
  std::string folder = GetEnv("LOCALAPPDATA");
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Trimming stops at three characters so that "C:\" keeps its root; "C:" alone and "\\host\share"
  // are both refused.
  const bool absolute = folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  if (!absolute) return std::nullopt;
  CreateDirectoryW(Wide(folder).c_str(), nullptr);  // an existing one is fine
  return folder;
}

}  // namespace platform
