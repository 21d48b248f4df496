// The job file "Brindlow.ini": which jobs to do, in which order, and whether
// to do them silently.
#pragma once

#include <cstddef>
#include <string_view>

#include "jobrunner/job_runner_state.h"

namespace jobrunner {

constexpr char kJobFileName[] = "Brindlow.ini";
// A job file is a few lines; anything larger is not one and is not read.
constexpr size_t kJobFileMaxBytes = size_t{1} << 20;

// Appends the jobs of the file text `content` to state->Jobs, sets JobCount
// to their number, and sets Silent when the file asks for it (never clears it).
void ReadJobFile(std::string_view content, JobRunnerState* state);

}  // namespace jobrunner
