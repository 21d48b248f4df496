// Stand-in emulator for tests: writes its working folder and then each of its
// arguments, each ended by a NUL byte, to the file named by RECORD_ARGS_TO, so
// a test sees exactly what it was started with. RECORD_ENV may name variables
// (blanks apart) whose "NAME=value" (NAME alone when unset) follow as fields
// of their own. Exits with RECORD_ARGS_EXIT
// (default 0). With RECORD_PARENT_MAPS_TO set it also copies the memory map
// of the program that started it there, to show which libraries it loaded
// (POSIX only).
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

int main(int argc, char** argv) {
  const char* out_path = std::getenv("RECORD_ARGS_TO");
  if (!out_path || !*out_path) return 2;
#ifndef _WIN32
  if (const char* maps_to = std::getenv("RECORD_PARENT_MAPS_TO")) {
    std::ifstream maps("/proc/" + std::to_string(getppid()) + "/maps");
    std::ofstream out(maps_to, std::ios::trunc);
    if (!(out << maps.rdbuf())) return 2;
  }
#endif
  std::string record = Utf8(std::filesystem::current_path().u8string());
  record.push_back('\0');
#ifdef _WIN32
  // The arguments as the launcher passed them, not squeezed through the ANSI
  // code page, in the UTF-8 the tests compare with.
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return 2;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    record += arg;
    record.push_back('\0');
  }
  LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) {
    record += argv[i];
    record.push_back('\0');
  }
#endif
  if (const char* names = std::getenv("RECORD_ENV")) {
    std::istringstream in(names);
    for (std::string name; in >> name;) {
      const char* value = std::getenv(name.c_str());
      record += value ? name + "=" + value : name;
      record.push_back('\0');
    }
  }
  // Written beside and renamed, so a reader never sees half a record.
  const std::string partial = std::string(out_path) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << record;
    if (!out.flush()) return 2;
  }
  std::error_code ec;
  std::filesystem::rename(partial, out_path, ec);
  if (ec) return 2;
  const char* exit_code = std::getenv("RECORD_ARGS_EXIT");
  return exit_code ? std::atoi(exit_code) : 0;
}
