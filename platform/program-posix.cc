/*
 * Tells a program about itself on a POSIX host: its file comes from a /proc link, read anew on
 * each call, and the clock, terminal state and environment from the C library. ProgramHostFolder
 * is the base for both the Windows-form folder and the place of "Drives.ini". LoadProgramDrives
 * sets the code page, if the map names one, and then the drives.
 */
#include "platform/program.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/ansi_text.h"
#include "platform/drive_map.h"
#include "platform/host_path.h"
#include "platform/letter_case.h"

namespace platform {

namespace {

// "" when the system does not say.
std::string ProgramFile() {
  std::string buf(4096, '\0');
  // readlink adds no null and cuts a long path silently, so a result that fills the buffer counts
  // as failure.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return "";
  buf.resize(static_cast<size_t>(n));
  return buf;
}

}  // namespace

int VersionMajor() { return VERSION_MAJOR; }
int VersionMinor() { return VERSION_MINOR; }

std::string ProgramHostFolder() {
  const std::string file = ProgramFile();
  size_t slash = file.rfind('/');
  // "/opt/a/prog" gives "/opt/a"; "/prog" and an unknown file both give "/".
  return slash == 0 || slash == std::string::npos ? "/" : file.substr(0, slash);
}

std::string ProgramFileName() {
  const std::string file = ProgramFile();
  // Without a slash npos + 1 wraps to 0, so "" stays "".
  return file.substr(file.rfind('/') + 1);
}

void LoadProgramDrives() {
  std::string folder = ProgramHostFolder();
  DriveMap map = DriveMap::Load(folder == "/" ? "/Drives.ini" : folder + "/Drives.ini");
  // An unknown page keeps Windows-1252.
  if (map.code_page() != 0) SetAnsiCodePage(map.code_page());
  SetDrives(map);
}

std::string ProgramFolder() { return ToWindowsPath(ProgramHostFolder()); }

std::string CommandLineText(int argc, char** argv) {
  // Skips argv[0], so argc must be at least 1.
  return ArgumentText(std::vector<std::string>(argv + 1, argv + argc));
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

std::string GetEnv(const std::string& name) {
  if (const char* v = std::getenv(name.c_str())) return v;
  // Windows names ignore case ("ComSpec"); the exact name wins when both exist.
  if (name.empty() || name.find('=') != std::string::npos) return "";
  // Among names that differ only in case, the first in environ order wins.
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    const size_t eq = text.find('=');
    if (eq != std::string_view::npos && EqualsIgnoringCase(text.substr(0, eq), name)) {
      return std::string(text.substr(eq + 1));
    }
  }
  return "";
}

}  // namespace platform
