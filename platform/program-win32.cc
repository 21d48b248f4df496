#include "platform/program.h"

#include <cstdio>

#include "platform/command_line.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace {

std::string ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8(path);
}

}  // namespace

std::string ProgramHostFolder() {
  std::string folder = ProgramFile();
  size_t slash = folder.find_last_of("\\/");
  if (slash == std::string::npos) return folder;
  // A drive's root keeps its "\".
  return slash > 0 && folder[slash - 1] == ':' ? folder.substr(0, slash + 1) : folder.substr(0, slash);
}

std::string ProgramFileName() {
  const std::string file = ProgramFile();
  return file.substr(file.find_last_of("\\/") + 1);
}

void LoadProgramDrives() {}

std::string ProgramFolder() { return ProgramHostFolder(); }

std::string CommandLineText(int, char**) { return CommandLineTail(Utf8(GetCommandLineW())); }

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> args = SplitCommandLine(Utf8(GetCommandLineW()));
  if (!args.empty()) args.erase(args.begin());
  return args;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string LocalTimeText() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

std::string GetEnv(const std::string& name) {
  // Windows itself ignores the case of names.
  if (name.empty() || name.find('=') != std::string::npos) return "";
  const std::wstring wide_name = Wide(name);
  std::wstring value(256, L'\0');
  while (true) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return "";
    if (n < value.size()) {
      value.resize(n);
      return Utf8(value);
    }
    value.resize(n);
  }
}

}  // namespace platform
