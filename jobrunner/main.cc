// Brindlow: runs the jobs of "Brindlow.ini" beside it, then ends.
#include <exception>
#include <ostream>

#include "jobrunner/job_runner.h"
#include "platform/console_text.h"
#include "platform/dialog.h"
#include "platform/parent_console.h"
#include "platform/program.h"

int main() {
  platform::UseParentConsole();
  try {
    // Runs inside the try, so an exception from loading the drives is reported like one from the
    // jobs.
    platform::LoadProgramDrives();
    jobrunner::JobRunner runner(platform::SystemDialog(), platform::TextStream(stderr));
    // What FormLoad returns becomes the exit code; an exception gives 1 instead.
    platform::EndProcess(runner.FormLoad());
  } catch (const std::exception& e) {
    platform::TextStream(stderr) << jobrunner::kTitle << ": " << e.what() << "\n";
    platform::EndProcess(1);
  }
}
