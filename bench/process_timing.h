// Starting a program many times and measuring each run: wall time from
// spawn to reaped exit, and the CPU time of the program together with the
// children it waited for.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Command {
  std::string program;             // host path, started directly (no shell)
  std::vector<std::string> args;   // without the program itself
  std::string folder;              // "" keeps the current folder
  std::vector<std::string> env;    // NAME=value entries set on top of this process's environment
};

struct Sample {
  double wall_ms = 0;
  double cpu_ms = 0;
  int exit_code = -1;  // 128 + signal when it was killed
};

// One run with output thrown away; killed after `timeout_ms`.
Sample RunOnce(const Command& command, int timeout_ms);

double Median(std::vector<double> values);
double Minimum(const std::vector<double>& values);

}  // namespace bench
