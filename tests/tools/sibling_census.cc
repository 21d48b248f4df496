// Stand-in program for tests, started without arguments by a program that
// should leave no ended child unreaped: waits, for at most 10 s, until its
// parent has no child but itself, then appends "siblings <n>" (0 on success,
// else how many were still there) to the file named by FAKE_INTERPRETER_LOG.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Children of `parent` other than this process, running or not yet reaped.
int Siblings(pid_t parent) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(name) == getpid()) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');  // the program name may hold anything
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0;
    if (fields >> state >> ppid && ppid == parent) ++count;
  }
  return count;
}

}  // namespace

int main() {
  const char* log = std::getenv("FAKE_INTERPRETER_LOG");
  if (!log || !*log) return 2;
  if (!std::filesystem::exists("/proc/self/stat")) return 3;
  // A child being reaped is no event a sibling can wait on: look again.
  const pid_t parent = getppid();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int left = Siblings(parent);
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    left = Siblings(parent);
  }
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << "siblings " << left << "\n";
  return out.flush() ? 0 : 2;
}
