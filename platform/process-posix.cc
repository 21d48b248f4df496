#include "platform/process.h"

#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/host_path.h"
#include "platform/program.h"

extern char** environ;

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsExecutableFile(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;

  // The program name: no backslash rules.
  std::string program;
  if (line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == std::string::npos) close = n;
    program = line.substr(i + 1, close - i - 1);
    i = close < n ? close + 1 : n;
  } else {
    while (i < n && !IsBlank(line[i])) program.push_back(line[i++]);
  }
  args.push_back(program);

  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == '\\') {
        size_t count = 0;
        while (i < n && line[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < n && line[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(line[i++]);
    }
    args.push_back(arg);
  }
  return args;
}

int Process::Wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return ExitCodeOf(status);
}

int Process::WaitReapingOthers() {
  while (true) {
    int status = 0;
    pid_t ended = waitpid(-1, &status, 0);
    if (ended == pid_) return ExitCodeOf(status);
    if (ended < 0 && errno != EINTR) return -1;
  }
}

void ReapEndedChildren() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::optional<Process> StartProgram(const std::string& host_program, const std::vector<std::string>& args,
                                    const std::string& host_folder, std::string* error) {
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!host_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, host_folder.c_str());
  // Open files of ours (the database, the log) are not the child's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, host_program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = std::strerror(rc);
    return std::nullopt;
  }
  return Process(pid);
}

std::optional<std::string> SearchPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string dirs = GetEnv("PATH");
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string ShortPath(const std::string& path) {
  if (path.empty()) return "";
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  return host && stat(host->c_str(), &st) == 0 ? path : "";
}

}  // namespace platform
