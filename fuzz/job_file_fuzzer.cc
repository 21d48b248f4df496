// Fuzzes the job-file reader on any bytes. The count it reports is the
// number of jobs it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "jobrunner/job_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jobrunner::JobRunnerState state;
  jobrunner::ReadJobFile(std::string_view(reinterpret_cast<const char*>(data), size), &state);
  if (state.JobCount != static_cast<int32_t>(state.Jobs.size())) std::abort();
  return 0;
}
