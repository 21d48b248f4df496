#include "jobrunner/job_runner.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "jobrunner/box_name.h"
#include "jobrunner/job_file.h"
#include "jobrunner/program_lookup.h"
#include "jobrunner/registration_command.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/program.h"

namespace jobrunner {

namespace {

// A zero byte would cut the name short at the system call, so the program
// checked and started would not be the one the job file names.
bool IsUsableTarget(const JobEntry& job) {
  if (job.Target.find('\0') != std::string::npos) return false;
  if (job.Kind == JobKind::kReg || job.Kind == JobKind::kUnreg) return FitsInQuotes(job.Target);
  return true;
}

// A folder outside every drive stays a host path and takes "/" instead.
std::string WithTrailingSeparator(std::string folder) {
  char separator = !folder.empty() && folder.front() == '/' ? '/' : '\\';
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

// Short names never hold blanks; host paths may, and the command line must
// still name the interpreter as one word.
std::string QuotedIfBlank(const std::string& path) {
  if (path.find_first_of(" \t") == std::string::npos) return path;
  return "\"" + path + "\"";
}

// Starts the first word of `command_line` with the others as its arguments,
// without a shell, and waits for it to end.
bool RunCommandLine(const std::string& command_line, std::string* error) {
  // A line starting with a blank names no program: its first word is "/c".
  if (command_line.empty() || command_line.front() == ' ' || command_line.front() == '\t') {
    // An interpreter that is named but missing left nothing in the line.
    const std::string named = platform::GetEnv("COMSPEC");
    *error = named.empty() ? "no command interpreter is named" : "COMSPEC names " + named + ", a file that is not there";
    return false;
  }
  std::optional<std::string> program = FindProgram(platform::SplitCommandLine(command_line).front());
  if (!program) {
    *error = "its path lies on no drive";
    return false;
  }
  // The interpreter reads its line by its own rules: it gets the line as built.
  std::optional<platform::Process> process =
      platform::StartProgramWithCommandTail(*program, platform::CommandLineTail(command_line), "", error);
  if (!process) return false;
  process->WaitReapingOthers();
  return true;
}

}  // namespace

void JobRunner::Box(const std::string& text, platform::DialogIcon icon, const std::string& title) {
  platform::MessageBox box;
  box.text = text;
  box.title = title;
  box.icon = icon;
  dialog_.Show(box);
}

int JobRunner::FormLoad() { return FormLoad(platform::ProgramFolder()); }

int JobRunner::FormLoad(const std::string& program_folder) {
  state_.ProgramFolder = WithTrailingSeparator(program_folder);
  state_.CommandPrefix = QuotedIfBlank(Long2Short(platform::GetEnv("COMSPEC"))) + " /c ";
  state_.Silent = kFalse;

  if (!LoadJobs()) {
    Box(std::string("Unable to get config from ") + kJobFileName, platform::DialogIcon::kInformation, kTitle);
    return 1;
  }

  int status = 0;
  for (const JobEntry& job : state_.Jobs) {
    switch (job.Kind) {
      case JobKind::kReg:
      case JobKind::kUnreg:
        if (!RegisterServer(job.Target, job.Kind == JobKind::kReg)) status = 1;
        break;
      case JobKind::kRun:
      case JobKind::kWait:
        if (!StartJobProgram(job)) return 1;
        break;
    }
    // Run jobs' programs are never waited for. Reaping any child is safe
    // here: between jobs no wait is under way.
    platform::ReapEndedChildren();
  }
  return status;
}

bool JobRunner::LoadJobs() {
  try {
    state_.JobCount = 0;
    state_.Jobs.clear();

    std::string path = state_.ProgramFolder + kJobFileName;
    if (!CheckFileExists(path, kFalse, "")) return false;
    bool too_large = false;
    std::optional<std::string> content = platform::ReadFileBytes(path, kJobFileMaxBytes, &too_large);
    if (too_large) {
      Box(std::string(kJobFileName) + " is too large: a job file may hold at most " +
              std::to_string(kJobFileMaxBytes >> 20) + " MB",
          platform::DialogIcon::kWarning, kTitle);
    }
    if (!content) return false;
    ReadJobFile(*content, &state_);

    if (state_.JobCount == 0) {
      Box(std::string("No jobs to run found in ") + kJobFileName, platform::DialogIcon::kInformation, kTitle);
      return false;
    }
    if (!platform::SetCurrentFolder(state_.ProgramFolder)) return false;

    Truth show = state_.Silent == kTrue ? kFalse : kTrue;
    for (const JobEntry& job : state_.Jobs) {
      // Refused even in silent mode, where it is reported without a box: the
      // file asks for something unsafe.
      if (!IsUsableTarget(job)) {
        if (state_.Silent == kTrue) {
          errors_ << kTitle << ": INVALID FILENAME: " << job.Target << "\n";
          errors_.flush();
        } else {
          Box("INVALID FILENAME: " + BoxName(job.Target), platform::DialogIcon::kWarning, kTitle);
        }
        return false;
      }
      if (!CheckFileExists(job.Target, show, kTitle)) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool JobRunner::CheckFileExists(const std::string& path, Truth show_messages, const std::string& title) {
  try {
    std::string message;
    if (path.empty()) {
      message = "FILE NOT FOUND: NO FILENAME PASSED!";
    } else {
      const int code = platform::ProbeFile(path);
      switch (code) {
        case 2: message = "FILE NOT FOUND: " + BoxName(path); break;
        case 3: message = "PATH NOT FOUND: " + BoxName(path); break;
        case 5: message = "Device Not Ready for " + BoxName(path); break;
        // Any other refusal counts as there only when the attributes could
        // be read (0); otherwise it is not, and nothing is shown.
        default: return code == 0;
      }
    }
    if (show_messages == kTrue) Box(message, platform::DialogIcon::kWarning, title);
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

bool JobRunner::RegisterServer(const std::string& target, bool register_it) {
  std::string line = RegistrationCommandLine(state_.CommandPrefix, target, state_.Silent == kTrue, !register_it);
  std::string error;
  if (RunCommandLine(line, &error)) return true;
  errors_ << kTitle << ": cannot " << (register_it ? "register " : "unregister ") << target
          << ": the command interpreter could not be started (" << error << ")\n";
  errors_.flush();
  return false;
}

std::string JobRunner::Long2Short(const std::string& path) {
  if (path.empty()) return "";
  return platform::ShortPath(path);
}

bool JobRunner::StartJobProgram(const JobEntry& job) {
  std::string error = "its path lies on no drive";
  if (std::optional<std::string> program = FindProgram(job.Target)) {
    if (std::optional<platform::Process> process = platform::StartProgram(*program, {}, "", &error)) {
      if (job.Kind == JobKind::kWait) process->WaitReapingOthers();
      return true;
    }
  }
  Box("Unable to start " + BoxName(job.Target) + ": " + error, platform::DialogIcon::kCritical, kTitle);
  return false;
}

}  // namespace jobrunner
