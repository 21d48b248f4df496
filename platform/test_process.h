// For tests and benchmarks only: runs a built program with arguments,
// environment changes, standard input and a time limit, capturing its output,
// exit status and times; and makes throwaway folders. Not part of the
// programs.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct TestRunOptions {
  std::vector<std::string> args;                // without the program itself
  // Windows: the command line after the program's name is the arguments as
  // a user types them (ArgumentText, which the POSIX programs rebuild from
  // their arguments), not quoted to split back into the same arguments.
  bool args_as_typed = false;
  std::map<std::string, std::string> set_env;   // on top of this process's environment
  std::vector<std::string> unset_env;
  std::optional<std::string> input;             // standard input; none: an empty one
  std::string folder;                           // "" keeps this process's folder
  bool error_to_terminal = false;               // standard error on a pseudo-terminal (POSIX)
  bool discard_output = false;                  // output thrown away, not captured (benchmarks)
  int timeout_ms = 30000;
  // Called with the started program's process id before it is waited for.
  std::function<void(int pid)> while_running;
};

struct TestRunResult {
  bool started = false;
  int exit_code = -1;  // 128 + signal when it was killed (POSIX)
  bool timed_out = false;
  std::string out;
  std::string err;
  double cpu_seconds = 0;    // user + system, with the children it waited for
  double wall_ms = 0;        // from its start until its end was seen
  bool no_terminal = false;  // a terminal was asked for and none could be opened
};

// Runs `program` directly (no shell) and waits for it to end, killing it
// after the time limit. Output goes through files in `io_folder`, so a child
// it leaves running cannot hold the result back.
TestRunResult RunForTest(const std::string& program, const TestRunOptions& options, const std::string& io_folder);

// Ends the process `pid` at once, as a hard kill does; false when it
// cannot. RunForTest then reports kKilledExitCode for it (Windows gives the
// status POSIX shows for SIGKILL).
bool KillForTest(int pid);
inline constexpr int kKilledExitCode = 128 + 9;

// A new empty folder under the system's temporary folder, named
// "<prefix>" plus a unique part; its path without links. Throws on failure.
std::string MakeTestFolder(const std::string& prefix);

// From now on what the tests make is writable by its owner alone, whatever
// umask they were started with: games are unpacked only below folders no
// other user may write. Nothing to do on Windows.
void KeepTestFoldersPrivate();

}  // namespace platform
