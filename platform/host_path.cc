/*
 * Cuts host paths at their last separator and formats them for display, leaving the
 * system-dependent decisions to IsFullHostPath and OtherHostPath.
 */
#include "platform/host_path.h"

#include "platform/host_separators.h"

namespace platform {

std::string HostParentFolder(const std::string& host_path) {
  size_t slash = host_path.find_last_of(kHostSeparators);
  if (slash == std::string::npos) return ".";
  // A root keeps its separator: "/", and "C:\" on Windows.
  if (slash == 0 || (slash == 2 && host_path[1] == ':' && host_path[2] == '\\')) return host_path.substr(0, slash + 1);
  return host_path.substr(0, slash);
}

std::optional<std::string> FileNameOfFullHostPath(const std::string& text) {
  if (!IsFullHostPath(text)) return std::nullopt;
  // A full path that ends in a separator gives an empty name, not nullopt: "/games/" gives "".
  return text.substr(text.find_last_of(kHostSeparators) + 1);
}

std::string PathWithHost(const std::string& path) {
  std::optional<std::string> host = OtherHostPath(path);
  return host ? path + " (" + *host + ")" : path;
}

}  // namespace platform
