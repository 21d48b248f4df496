// Stand-in emulator for tests: `sleep_then_touch <milliseconds> <file>` sleeps,
// then creates the file, so a test can tell whether its starter waited.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[1])));
  const std::string partial = std::string(argv[2]) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "done\n";
    if (!out.flush()) return 2;
  }
  std::error_code ec;
  std::filesystem::rename(partial, argv[2], ec);
  return ec ? 2 : 0;
}
