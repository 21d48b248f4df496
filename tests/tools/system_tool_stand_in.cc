// Stand-in for the POSIX system's true, false and touch in tests of the
// Windows build (which may start only Windows programs): what it does follows
// its own file name. "touch" makes each argument an empty file if missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const std::string name = std::filesystem::path(argv[0]).stem().string();
  if (name == "true") return 0;
  if (name == "false") return 1;
  if (name == "touch") {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
      std::ofstream file(argv[i], std::ios::binary | std::ios::app);
      if (!file) status = 1;
    }
    return status;
  }
  std::fprintf(stderr, "system_tool_stand_in: started as \"%s\", which it does not stand in for\n", name.c_str());
  return 2;
}
