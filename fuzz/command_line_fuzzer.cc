// Fuzzes the launcher's command line as a whole run sees it: the five
// parameter patterns, their values, the log lines written from them and the
// stop. The program folder holds no database, so every run ends after the
// command line with a log that ends in "Bye!", unless the whole text asks for
// the help or the version, which are answered without a run.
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
  const std::string text(reinterpret_cast<const char*>(data), size);
  const launcher::LauncherHarness::Result r = harness.Run(text);
  if (text == "--help" || text == "-h" || text == "--version") {
    if (r.exit_code != 0) std::abort();
    return 0;
  }
  if (r.exit_code != 1 || !r.log_exists || r.log.empty() || r.log.back() != "Bye!") std::abort();
  return 0;
}
