// The floor of a launch that waits: starts the program named by its argument
// the way Quorvel starts an emulator, waits for it, and ends.
#include <cstdio>
#include <string>

#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: start_and_wait <program>\n");
    return 2;
  }
  std::string error;
  std::optional<platform::Process> process = platform::StartProgram(argv[1], {}, "", &error);
  if (!process) {
    std::fprintf(stderr, "start_and_wait: %s\n", error.c_str());
    return 1;
  }
  return process->Wait();
}
