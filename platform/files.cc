#include "platform/files.h"

#include "platform/file_probe.h"
#include "platform/program_search.h"

namespace platform {

int ProbeFile(const std::string& path) {
  const int here = ProbePath(path);
  if (here == 0 || path.empty() || !IsBareName(path)) return here;
  // A bare name is looked for where programs are too, as OpenFile does.
  if (FindOnPath({path}, [](const std::string& candidate) { return ProbeHostFile(candidate) == 0; })) return 0;
  return here;
}

}  // namespace platform
