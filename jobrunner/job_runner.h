// The job runner: checks the jobs of its job file, then registers and
// unregisters servers and starts programs in file order.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "jobrunner/job_runner_state.h"
#include "platform/dialog.h"

namespace jobrunner {

constexpr char kTitle[] = "Brindlow";

class JobRunner {
 public:
  // Boxes go to `dialog`; what no box reports goes to `errors`.
  JobRunner(platform::Dialog& dialog, std::ostream& errors) : dialog_(dialog), errors_(errors) {}

  // The whole run from the program's own folder; the exit status: 0 when
  // every job was carried out, else 1.
  int FormLoad();
  // The same from `program_folder` (Windows form).
  int FormLoad(const std::string& program_folder);

  // Reads the job file and checks every target; true when the jobs can run.
  // The program folder is then the current folder.
  bool LoadJobs();

  // True when `path` names an existing file. Boxes only when
  // `show_messages` is exactly kTrue.
  bool CheckFileExists(const std::string& path, Truth show_messages, const std::string& title);

  // Registers (or unregisters) `target` through the command interpreter and
  // waits for it; false when the interpreter could not be started.
  bool RegisterServer(const std::string& target, bool register_it);

  // The path itself when it exists, else "".
  std::string Long2Short(const std::string& path);

  JobRunnerState& state() { return state_; }

 private:
  // Starts a run or wait job's program; false (after a box) when it cannot be.
  bool StartJobProgram(const JobEntry& job);
  void Box(const std::string& text, platform::DialogIcon icon, const std::string& title);

  platform::Dialog& dialog_;
  std::ostream& errors_;
  JobRunnerState state_;
};

}  // namespace jobrunner
