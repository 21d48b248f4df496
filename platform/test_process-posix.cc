/*
 * Starts a program with posix_spawn, its standard streams tied to files or a pseudo-terminal, and
 * gathers how it ended into one result. RunForTest prepares the file actions, arguments and
 * environment, spawns, then blocks while a second thread counts the time limit. The two threads
 * share a flag under a mutex, and the second is joined before the child is reaped. Output is
 * collected last, from the files or from the terminal's buffer.
 */
#include "platform/test_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

// Unsetting comes before setting, so a name in both options ends up set, and set_env can bring
// DISPLAY back. An entry splits at its first equals sign: A=b=c gives the name A and the value
// b=c.
std::vector<std::string> Environment(const TestRunOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // A box on a real display would wait for a person; tests answer on the console.
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  for (const std::string& name : options.unset_env) env.erase(name);
  for (const auto& [name, value] : options.set_env) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings of `texts`, which must outlive them and stay unchanged. The
// closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

// A file that cannot be opened gives an empty text, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool KillForTest(int pid) { return kill(pid, SIGKILL) == 0; }

void KeepTestFoldersPrivate() {
  // The inner call fetches the old mask by setting 0, the outer one puts it back with 022 added:
  // 002 becomes 022, 077 stays 077. Being static, this runs once per process.
  static const mode_t set_once = umask(umask(0) | 022);
  (void)set_once;
}

std::string MakeTestFolder(const std::string& prefix) {
  KeepTestFoldersPrivate();
  std::string tmpl = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so `tmpl` names the new folder afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  return fs::canonical(tmpl).string();
}

TestRunResult RunForTest(const std::string& program, const TestRunOptions& options, const std::string& io_folder) {
  std::string in_path = "/dev/null";
  if (options.input) {
    in_path = io_folder + "/in";
    // The temporary stream closes at the end of this statement, so the input is written out before
    // the child opens it.
    std::ofstream(in_path, std::ios::binary) << *options.input;
  }
  const std::string out_path = options.discard_output ? "/dev/null" : io_folder + "/out";
  const std::string err_path = options.discard_output ? "/dev/null" : io_folder + "/err";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int terminal = -1;
  if (options.error_to_terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 || !ptsname(terminal)) {
      if (terminal >= 0) close(terminal);
      posix_spawn_file_actions_destroy(&actions);
      TestRunResult none;
      none.no_terminal = true;
      return none;
    }
    posix_spawn_file_actions_addopen(&actions, 2, ptsname(terminal), O_RDWR | O_NOCTTY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // File actions run in the order they were added: with the opens first, a relative `io_folder`
  // still counts from this process's folder.
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

  std::vector<std::string> args{program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = Environment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  TestRunResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (terminal >= 0) close(terminal);
    result.err = "cannot start " + program;
    return result;
  }
  result.started = true;

  if (options.while_running) options.while_running(pid);
  // A blocking wait sees the end at once and keeps this process off the CPU
  // (benchmarks time with it); a watchdog ends a run that overstays.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // False only when the time runs out with `done` still unset. The predicate also covers a child
    // that ended before this thread began to wait.
    if (!ended.wait_for(lock, std::chrono::milliseconds(options.timeout_ms), [&] { return done; })) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    }
  });
  // Seen ended but not yet reaped, so the watchdog can never hit a reused id.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  result.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  int status = 0;
  rusage usage{};
  pid_t reaped;
  // Reaping frees the process id, so it has to follow the join above.
  while ((reaped = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (reaped != pid) {
    if (terminal >= 0) close(terminal);
    return result;
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  // A child ended by SIGKILL, signal 9, gives 137, which is kKilledExitCode.
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  result.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  if (!options.discard_output) result.out = ReadAll(out_path);
  if (terminal >= 0) {
    // The child has ended: what it wrote waits in the terminal's buffer.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    // Since reads no longer block, the loop ends even when a process the child left behind still
    // holds the terminal open.
    char buf[4096];
    ssize_t n;
    while ((n = read(terminal, buf, sizeof buf)) > 0) result.err.append(buf, static_cast<size_t>(n));
    close(terminal);
  } else if (!options.discard_output) {
    result.err = ReadAll(err_path);
  }
  return result;
}

}  // namespace platform
