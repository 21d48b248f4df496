/*
 * Turns a program name into one host path, trying the current folder before PATH.
 */
#include "jobrunner/program_lookup.h"

#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/program_search.h"

namespace jobrunner {

std::optional<std::string> FindProgram(const std::string& name) {
  std::optional<std::string> here = platform::ToHostPath(name);
  // Only a bare name missing here goes on to PATH; other names are returned whether or not they
  // exist.
  if (!platform::IsBareName(name) || (here && platform::ProbeFile(*here) == 0)) return here;
  std::optional<std::string> found =
      platform::FindOnPath({name}, [](const std::string& host) { return platform::ProbeFile(host) == 0; });
  return found ? found : here;
}

}  // namespace jobrunner
