// Stand-in program for tests, started without arguments: sleeps for the
// milliseconds its own file name ends with ("nap300" or "nap300.exe" sleeps
// 0.3 s), and
// appends "<name> start" before and "<name> done" after to the file named by
// FAKE_INTERPRETER_LOG, so a test sees order and whether its starter waited.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool Note(const char* log, const std::string& line) {
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << line << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int, char** argv) {
  const char* log = std::getenv("FAKE_INTERPRETER_LOG");
  if (!log || !*log) return 2;
  std::string name = std::filesystem::path(argv[0]).filename().string();
  // A Windows program's name carries its extension: "nap300.exe" is nap300.
  if (name.size() > 4 && (name.substr(name.size() - 4) == ".exe" || name.substr(name.size() - 4) == ".EXE")) {
    name.resize(name.size() - 4);
  }
  size_t digits = name.find_last_not_of("0123456789") + 1;
  long ms = digits < name.size() ? std::atol(name.c_str() + digits) : 0;
  if (!Note(log, name + " start")) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return Note(log, name + " done") ? 0 : 2;
}
