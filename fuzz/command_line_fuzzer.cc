// Fuzzes the launcher's command line as a whole run sees it: the five
// parameter patterns, their values, the log lines written from them and the
// stop. The program folder holds no database, so every run ends after the
// command line with a log that ends in "Bye!".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/launcher_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One program folder for all runs; it goes with the process.
  static launcher::LauncherHarness harness;
  harness.dialog = platform::ScriptedDialog();
  harness.engine = launcher::RecordingLaunchEngine::Log();
  const launcher::LauncherHarness::Result r = harness.Run(std::string(reinterpret_cast<const char*>(data), size));
  if (r.exit_code != 1 || !r.log_exists || r.log.empty() || r.log.back() != "Bye!") std::abort();
  return 0;
}
