// Brindlow: runs the jobs of "Brindlow.ini" beside it, then ends.
#include <exception>
#include <iostream>

#include "jobrunner/job_runner.h"
#include "platform/dialog.h"
#include "platform/parent_console.h"
#include "platform/program.h"

int main() {
  platform::UseParentConsole();
  try {
    platform::LoadProgramDrives();
    jobrunner::JobRunner runner(platform::SystemDialog(), std::cerr);
    platform::EndProcess(runner.FormLoad());
  } catch (const std::exception& e) {
    std::cerr << jobrunner::kTitle << ": " << e.what() << "\n";
    platform::EndProcess(1);
  }
}
