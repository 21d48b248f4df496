// Starting programs from argument lists, never through a shell, and waiting
// for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class InUseFile;

class Process {
 public:
  // What the system knows a started process by: its id on POSIX, its handle
  // (owned, closed with the Process) on Windows.
  using Handle = std::intptr_t;

  Process(Handle handle, int64_t pid) : handle_(handle), pid_(pid) {}
  Process(Process&& other) noexcept : handle_(other.handle_), pid_(other.pid_) { other.handle_ = kNoHandle; }
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // The process id, as ProcessIsRunning takes it.
  int64_t pid() const { return pid_; }
  // Blocks until the process has ended; its exit code (on POSIX 128 + signal
  // when it was killed), or -1 when it cannot be waited for. Meanwhile the
  // keys that interrupt a terminal's programs (Ctrl-C; Ctrl-\ on POSIX,
  // Ctrl-Break on Windows) are the process's to act on: they do not end
  // this one, as a shell leaves them to its foreground job.
  int Wait();
  // Wait for a program that lets other children run unwaited: on POSIX those
  // ending meanwhile are reaped too, so none lingers as a zombie until this
  // one ends. Windows has no zombies: there it is Wait.
  int WaitReapingOthers();

 private:
  static constexpr Handle kNoHandle = -1;
  Handle handle_;
  int64_t pid_;
};

// Starts `host_program` with `args` (not including the program itself) in
// `host_folder` ("" for the current folder), with this process's environment
// and `environment`'s "NAME=VALUE" entries set on top of it (a later entry
// wins; on Windows names ignore case, as the system's do; an entry without a
// name is skipped). nullopt with the reason in *error when it cannot be
// started. On Windows the command line is written by the rules
// SplitCommandLine reads. No open file of ours reaches the program but
// `in_use`, when given, which it then holds too (on POSIX as descriptor 3).
std::optional<Process> StartProgram(const std::string& host_program, const std::vector<std::string>& args,
                                    const std::string& host_folder, std::string* error,
                                    const std::vector<std::string>& environment = {},
                                    const InUseFile* in_use = nullptr);

// Starts `host_program` with the arguments `command_tail` holds in Windows
// form: on Windows the tail follows the quoted program's name unchanged, for
// a program that reads its line by rules of its own (the command
// interpreter); on POSIX it is split as SplitCommandLine splits it.
std::optional<Process> StartProgramWithCommandTail(const std::string& host_program, const std::string& command_tail,
                                                   const std::string& host_folder, std::string* error);

// Reaps every child that has ended, without blocking: for a program that
// lets children run unwaited. Not while another part of the program waits
// for a child of its own, whose status it could take away. Nothing to do on
// Windows.
void ReapEndedChildren();

// A program named without a folder, looked up on PATH (on Windows also with
// the extensions of PATHEXT when it has none); nullopt when absent.
std::optional<std::string> SearchPath(const std::string& name);

// The path's short form (GetShortPathNameW on Windows; on POSIX the path
// itself) when it exists, else "".
std::string ShortPath(const std::string& path);

}  // namespace platform
