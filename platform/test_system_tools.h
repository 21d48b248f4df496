// For tests that start the system's true, false or touch by bare name: on
// Windows, stand-ins of those names (tests/tools/system_tool_stand_in) are
// put first on PATH for the object's life; POSIX has the real ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/program.h"
#include "platform/test_environment.h"
#include "platform/test_folder.h"

namespace platform {

class ScopedSystemTools {
 public:
#ifdef _WIN32
  ScopedSystemTools() {
    const std::string from = ProgramHostFolder() + "\\system_tool_stand_in.exe";
    for (const char* name : {"true", "false", "touch"}) {
      std::filesystem::copy_file(FsPath(from), FsPath(folder_ / (std::string(name) + ".exe")));
    }
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", folder_.path() + (path ? std::string(";") + path : std::string()));
  }
  // Full path of a tool ("true"): the stand-in on Windows.
  std::string Path(const std::string& name) const { return folder_ / (name + ".exe"); }
  // Its file name, as found on PATH by a search that adds no extension.
  static std::string FileName(const std::string& name) { return name + ".exe"; }

 private:
  TestFolder folder_;
  std::optional<ScopedEnv> path_;
#else
  std::string Path(const std::string& name) const { return "/bin/" + name; }
  static std::string FileName(const std::string& name) { return name; }
#endif
};

}  // namespace platform
