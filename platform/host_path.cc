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

}  // namespace platform
