// The job runner's state for one run: where it lives, how it calls the
// command interpreter, the jobs of its job file and whether it stays quiet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/truth.h"

namespace jobrunner {

using platform::kFalse;
using platform::kTrue;
using platform::Truth;

enum class JobKind : int32_t { kUnreg = 0, kReg = 1, kRun = 2, kWait = 3 };

struct JobEntry {
  JobKind Kind = JobKind::kUnreg;
  std::string Target;
};

struct JobRunnerState {
  std::string ProgramFolder;  // ends with "\"
  std::string CommandPrefix;  // interpreter + " /c "
  std::vector<JobEntry> Jobs;  // in file order
  int32_t JobCount = 0;
  Truth Silent = kFalse;
};

}  // namespace jobrunner
