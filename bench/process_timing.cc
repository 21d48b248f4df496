// Spawning, reaping and timing one run; see process_timing.h.
#include "bench/process_timing.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace bench {

namespace {

double Milliseconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + tv.tv_usec / 1e3; }

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Sample RunOnce(const Command& command, int timeout_ms) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!command.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());

  std::vector<std::string> args{command.program};
  args.insert(args.end(), command.args.begin(), command.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), command.env.begin(), command.env.end());
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  Sample sample;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, command.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return sample;

  // A blocking wait keeps this process off the CPU while it measures; a
  // watchdog ends a run that overstays.
  std::mutex mutex;
  std::condition_variable reaped;
  bool done = false;  // the run has ended
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!reaped.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return done; })) kill(pid, SIGKILL);
  });
  // Seen ended but not yet reaped, so the watchdog can never hit a reused id.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  reaped.notify_one();
  watchdog.join();
  int status = 0;
  rusage usage{};
  pid_t waited;
  while ((waited = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (waited != pid) return sample;
  sample.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  sample.cpu_ms = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  if (WIFEXITED(status)) sample.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) sample.exit_code = 128 + WTERMSIG(status);
  return sample;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Minimum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace bench
