// Stand-in program for tests, started without arguments by a program that
// should leave no ended child unreaped: waits, for at most 10 s, until its
// parent has no child but itself, then appends "siblings <n>" (0 on success,
// else how many were still there) to the file named by FAKE_INTERPRETER_LOG.
// Processes are read from /proc; where there is none it ends with 3.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The parent's process id from a /proc/<pid>/stat file; -1 when unreadable.
long ParentIn(const std::filesystem::path& stat_file) {
  std::string stat;
  try {
    std::ifstream in(stat_file);
    stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return -1;  // the process ended while its file was read
  }
  size_t close = stat.rfind(')');  // the program name may hold anything
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  long ppid = 0;
  return fields >> state >> ppid ? ppid : -1;
}

// Children of `parent` other than this process (`self`), running or not yet reaped.
int Siblings(long parent, const std::string& self) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (name == self) continue;
    if (ParentIn(entry.path() / "stat") == parent) ++count;
  }
  return count;
}

}  // namespace

int main() {
  const char* log = std::getenv("FAKE_INTERPRETER_LOG");
  if (!log || !*log) return 2;
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self", ec).string();
  const long parent = ParentIn("/proc/self/stat");
  if (ec || self.empty() || parent < 0) return 3;
  // A child being reaped is no event a sibling can wait on: look again.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int left = Siblings(parent, self);
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    left = Siblings(parent, self);
  }
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << "siblings " << left << "\n";
  return out.flush() ? 0 : 2;
}
