#include "jobrunner/program_lookup.h"

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/program.h"

namespace jobrunner {

std::optional<std::string> FindProgram(const std::string& name) {
  std::optional<std::string> here = platform::ToHostPath(name);
  bool bare = !name.empty() && name.find_first_of("\\/:") == std::string::npos;
  if (!bare || (here && platform::ProbeFile(*here) == 0)) return here;
  std::string dirs = platform::GetEnv("PATH");
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/' && platform::ProbeFile(dir + "/" + name) == 0) return dir + "/" + name;
    start = end + 1;
  }
  return here;
}

}  // namespace jobrunner
