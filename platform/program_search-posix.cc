#include "platform/program.h"
#include "platform/program_search.h"

namespace platform {

std::optional<std::string> FindOnPath(const std::vector<std::string>& names,
                                      const std::function<bool(const std::string&)>& accept) {
  std::vector<std::string> folders;
  // A relative entry would depend on the current folder: never searched.
  for (std::string& folder : PathFolders(GetEnv("PATH"), ':')) {
    if (folder.front() == '/') folders.push_back(std::move(folder));
  }
  return FindInFolders(folders, names, '/', accept);
}

}  // namespace platform
