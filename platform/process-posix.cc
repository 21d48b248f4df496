#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/command_line.h"
#include "platform/host_path.h"
#include "platform/process.h"
#include "platform/in_use_file.h"
#include "platform/program_search.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kInUseDescriptor = 3;

bool IsExecutableFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// Ctrl-C and Ctrl-\ reach every program in the terminal's foreground, this
// one and the one it waits for alike. As a shell does for its foreground
// job, this process leaves them to that program and carries on once it has
// ended. The program started with its own handling: an ignored signal set
// after the start is not inherited.
class KeyboardSignalsLeftToChild {
 public:
  KeyboardSignalsLeftToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsLeftToChild() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  KeyboardSignalsLeftToChild(const KeyboardSignalsLeftToChild&) = delete;
  KeyboardSignalsLeftToChild& operator=(const KeyboardSignalsLeftToChild&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// This process's environment with `changes` set on top of it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const std::string& change : changes) {
    const size_t eq = change.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string prefix = change.substr(0, eq + 1);
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    entries.push_back(change);
  }
  return entries;
}

}  // namespace

Process& Process::operator=(Process&& other) noexcept {
  handle_ = other.handle_;
  pid_ = other.pid_;
  other.handle_ = kNoHandle;
  return *this;
}

// An unwaited child is reaped by ReapEndedChildren or a later wait.
Process::~Process() = default;

int Process::Wait() {
  if (handle_ == kNoHandle) return -1;
  KeyboardSignalsLeftToChild keyboard;
  int status = 0;
  while (waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitCodeOf(status);
}

int Process::WaitReapingOthers() {
  if (handle_ == kNoHandle) return -1;
  while (true) {
    int status = 0;
    pid_t ended = waitpid(-1, &status, 0);
    if (ended == static_cast<pid_t>(handle_)) return ExitCodeOf(status);
    if (ended < 0 && errno != EINTR) return -1;
  }
}

void ReapEndedChildren() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::optional<Process> StartProgram(const std::string& host_program, const std::vector<std::string>& args,
                                    const std::string& host_folder, std::string* error,
                                    const std::vector<std::string>& environment, const InUseFile* in_use) {
  if (!IsExecutableFile(host_program)) {
    struct stat st;
    *error = stat(host_program.c_str(), &st) != 0 ? "The program does not exist"
             : S_ISDIR(st.st_mode)                  ? "The program is a folder"
                                                    : "The program is not executable";
    return std::nullopt;
  }
  std::vector<std::string> argv_text;
  argv_text.push_back(host_program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  std::vector<char*> envp;
  if (!environment.empty()) {
    env_text = ChildEnvironment(environment);
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!host_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, host_folder.c_str());
  // Open files of ours (the database, the log) are not the child's business.
  // The in-use file is: onto a descriptor of its own, without close-on-exec
  // (dup2 onto itself clears it too).
  int first_closed = kInUseDescriptor;
  if (in_use) {
    posix_spawn_file_actions_adddup2(&actions, static_cast<int>(in_use->handle()), kInUseDescriptor);
    ++first_closed;
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, first_closed);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, host_program.c_str(), &actions, nullptr, argv.data(),
                       environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = std::strerror(rc);
    return std::nullopt;
  }
  return Process(pid, pid);
}

std::optional<Process> StartProgramWithCommandTail(const std::string& host_program, const std::string& command_tail,
                                                   const std::string& host_folder, std::string* error) {
  return StartProgram(host_program, SplitArguments(command_tail), host_folder, error);
}

std::optional<std::string> SearchPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  return FindOnPath({name}, IsExecutableFile);
}

std::string ShortPath(const std::string& path) {
  if (path.empty()) return "";
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  return host && stat(host->c_str(), &st) == 0 ? path : "";
}

}  // namespace platform
