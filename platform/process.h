// Starting programs from argument lists, never through a shell, and waiting
// for them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Splits a Windows command line into arguments by the Windows rules: blanks
// separate; double quotes group; 2n backslashes before a quote give n and the
// quote groups, 2n+1 give n and a literal quote; "" inside quotes is a literal
// quote; other backslashes are literal. The first argument, the program, ends
// at its closing quote or at the first blank and keeps its backslashes.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

class Process {
 public:
  explicit Process(pid_t pid) : pid_(pid) {}
  pid_t pid() const { return pid_; }
  // Blocks until the process has ended; its exit code (128 + signal when it
  // was killed), or -1 when it cannot be waited for.
  int Wait();
  // Wait for a program that lets other children run unwaited: those ending
  // meanwhile are reaped too, so none lingers as a zombie until this one ends.
  int WaitReapingOthers();

 private:
  pid_t pid_;
};

// Starts `host_program` with `args` (not including the program itself) in
// `host_folder` ("" for the current folder). nullopt with the reason in
// *error when it cannot be started.
std::optional<Process> StartProgram(const std::string& host_program, const std::vector<std::string>& args,
                                    const std::string& host_folder, std::string* error);

// Reaps every child that has ended, without blocking: for a program that
// lets children run unwaited. Not while another part of the program waits
// for a child of its own, whose status it could take away.
void ReapEndedChildren();

// A program named without a folder, looked up on PATH; nullopt when absent.
std::optional<std::string> SearchPath(const std::string& name);

// Stand-in for GetShortPathNameA: the path itself when it exists, else "".
std::string ShortPath(const std::string& path);

}  // namespace platform
