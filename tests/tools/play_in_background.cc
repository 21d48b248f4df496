// Stand-in emulator for tests that leaves the playing to a program of its own
// and ends at once, as a starter script does: `play_in_background <gate>
// <game file> <text>` starts itself again as the player, handing on every
// file it may (so what its launcher handed it too), and ends. The player
// waits until it has the lock on <gate> (platform::FileLock; the test holds
// it), then appends the text to the game file (a saved disk) and ends.
#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/types.h>
#endif

#include <fstream>
#include <memory>
#include <string>

#include "platform/file_lock.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

constexpr char kPlayer[] = "--player";

int Play(const std::string& gate, const std::string& game, const std::string& text) {
  std::string error;
  std::unique_ptr<platform::FileLock> open = platform::FileLock::Wait(gate, &error);
  if (!open) return 2;
  std::ofstream out(game, std::ios::binary | std::ios::app);
  out << text;
  return out.flush() ? 0 : 2;
}

bool StartPlayer(char** argv) {
#ifdef _WIN32
  // Inheritable handles reach the player: CreateProcess with inheritance on.
  std::string line = std::string("\"") + argv[0] + "\" " + kPlayer;
  for (int i = 1; i <= 3; ++i) line += std::string(" \"") + argv[i] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
#else
  // Descriptors without close-on-exec reach the player as they are.
  char* player_argv[] = {argv[0], const_cast<char*>(kPlayer), argv[1], argv[2], argv[3], nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, player_argv, environ) == 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kPlayer) return Play(argv[2], argv[3], argv[4]);
  if (argc != 4) return 2;
  return StartPlayer(argv) ? 0 : 2;
}
