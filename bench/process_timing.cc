// Timing one run through the test-support runner; see process_timing.h.
#include "bench/process_timing.h"

#include <algorithm>

#include "platform/test_process.h"

namespace bench {

// Runs a command once and turns the outcome into a Sample, while Median and Minimum reduce the
// figures gathered from many runs to one.
Sample RunOnce(const Command& command, int timeout_ms) {
  platform::TestRunOptions options;
  options.args = command.args;
  options.folder = command.folder;
  options.discard_output = true;
  options.timeout_ms = timeout_ms;
  for (const std::string& entry : command.env) {
    // Only the first '=' splits, so "A=b=c" sets A to "b=c"; an entry without one is skipped.
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) options.set_env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  const platform::TestRunResult run = platform::RunForTest(command.program, options, "");
  Sample sample;
  // The defaults stay: exit code -1 and zero times, which would pull a Minimum down to 0 if
  // counted.
  if (!run.started) return sample;
  sample.wall_ms = run.wall_ms;
  sample.cpu_ms = run.cpu_seconds * 1e3;
  sample.exit_code = run.exit_code;
  return sample;
}

// Sorts its own copy, so the caller's order survives.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // An even count averages the middle pair: 1, 2, 4, 9 gives 3.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Minimum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace bench
