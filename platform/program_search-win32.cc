/*
 * Searches PATH in Windows' form; unlike the POSIX version it keeps relative folders, in their
 * place in the order.
 */
#include "platform/program.h"
#include "platform/program_search.h"

namespace platform {

std::optional<std::string> FindOnPath(const std::vector<std::string>& names,
                                      const std::function<bool(const std::string&)>& accept) {
  return FindInFolders(PathFolders(GetEnv("PATH"), ';'), names, '\\', accept);
}

}  // namespace platform
