// Stand-in command interpreter for tests: appends one line to the file named
// by FAKE_INTERPRETER_LOG: "interpreter", the folder it ran in, then each of
// its arguments, separated by tabs. Several runs add up in call order.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("FAKE_INTERPRETER_LOG");
  if (!log || !*log) return 2;
  std::string line = "interpreter\t" + std::filesystem::current_path().string();
  for (int i = 1; i < argc; ++i) line += std::string("\t") + argv[i];
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out << line << "\n";
  return out.flush() ? 0 : 2;
}
