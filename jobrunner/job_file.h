// The job file "Brindlow.ini": which jobs to do, in which order, and whether
// to do them silently.
#pragma once

#include <string_view>

#include "jobrunner/job_runner_state.h"

namespace jobrunner {

constexpr char kJobFileName[] = "Brindlow.ini";

// Appends the jobs of the file text `content` to state->Jobs, sets JobCount
// to their number, and sets Silent when the file asks for it (never clears it).
void ReadJobFile(std::string_view content, JobRunnerState* state);

}  // namespace jobrunner
