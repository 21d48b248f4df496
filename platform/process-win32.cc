#include "platform/process.h"

#include "platform/command_line.h"
#include "platform/program.h"
#include "platform/program_search.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace {

HANDLE AsHandle(Process::Handle handle) { return reinterpret_cast<HANDLE>(handle); }

BOOL WINAPI LeaveKeyboardToChild(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

bool IsFile(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsBatchFile(std::string path) {
  // The system drops trailing dots and blanks: "x.bat." is x.bat.
  while (!path.empty() && (path.back() == '.' || path.back() == ' ')) path.pop_back();
  const size_t dot = path.find_last_of(".\\/");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return extension == ".bat" || extension == ".cmd";
}

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n ? Utf8(text, n) : "Windows error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// Starts `command_line` as `host_program`, which it must name first.
std::optional<Process> Start(const std::string& host_program, const std::string& command_line,
                             const std::string& host_folder, std::string* error) {
  DWORD attributes = Attributes(host_program);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = "The program does not exist";
    return std::nullopt;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *error = "The program is a folder";
    return std::nullopt;
  }
  const std::wstring program = Wide(host_program);
  std::wstring line = Wide(command_line);  // CreateProcessW may write to it
  const std::wstring folder = Wide(host_folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Open files of ours (the database, the log) are not the child's business.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    const DWORD code = GetLastError();
    // The same words as on POSIX, not the system's text with its "%1".
    *error = code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH
                 ? "The program is not executable"
                 : SystemMessage(code);
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  return Process(reinterpret_cast<Process::Handle>(info.hProcess), info.dwProcessId);
}

}  // namespace

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
    handle_ = other.handle_;
    pid_ = other.pid_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

Process::~Process() {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

int Process::Wait() {
  if (handle_ == kNoHandle) return -1;
  // Ctrl-C and Ctrl-Break reach every program of the console, this one and
  // the one it waits for alike: they are that program's to act on, as the
  // command interpreter leaves them to the program it runs. A handler of
  // our own is not inherited, unlike the ignoring SetConsoleCtrlHandler(NULL).
  SetConsoleCtrlHandler(LeaveKeyboardToChild, TRUE);
  const DWORD waited = WaitForSingleObject(AsHandle(handle_), INFINITE);
  SetConsoleCtrlHandler(LeaveKeyboardToChild, FALSE);
  if (waited != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  if (!GetExitCodeProcess(AsHandle(handle_), &code)) return -1;
  return static_cast<int>(code);
}

int Process::WaitReapingOthers() { return Wait(); }

void ReapEndedChildren() {}

std::optional<Process> StartProgram(const std::string& host_program, const std::vector<std::string>& args,
                                    const std::string& host_folder, std::string* error) {
  if (host_program.find('"') != std::string::npos) {
    *error = "The program does not exist";
    return std::nullopt;
  }
  // The system hands a batch file to the command interpreter, which reads
  // the line by its own rules.
  if (IsBatchFile(host_program)) {
    std::optional<std::string> line = JoinBatchCommandLine(host_program, args);
    if (!line) {
      *error = "An argument holds \"%\", a quote or a line break, which a batch file cannot be given safely";
      return std::nullopt;
    }
    return Start(host_program, *line, host_folder, error);
  }
  return Start(host_program, JoinCommandLine(host_program, args), host_folder, error);
}

std::optional<Process> StartProgramWithCommandTail(const std::string& host_program, const std::string& command_tail,
                                                   const std::string& host_folder, std::string* error) {
  if (host_program.find('"') != std::string::npos) {
    *error = "The program does not exist";
    return std::nullopt;
  }
  std::string line = "\"" + host_program + "\"";
  if (!command_tail.empty()) line += " " + command_tail;
  return Start(host_program, line, host_folder, error);
}

std::optional<std::string> SearchPath(const std::string& name) {
  if (!IsBareName(name)) return std::nullopt;
  std::vector<std::string> names;
  // A name with an extension is taken as it stands; one without gets each of
  // PATHEXT's in turn, as the command interpreter does.
  if (name.find('.') != std::string::npos) names.push_back(name);
  std::string extensions = GetEnv("PATHEXT");
  if (extensions.empty()) extensions = ".COM;.EXE;.BAT;.CMD";
  if (names.empty()) {
    for (const std::string& extension : PathFolders(extensions, ';')) names.push_back(name + extension);
  }
  return FindOnPath(names, IsFile);
}

std::string ShortPath(const std::string& path) {
  if (path.empty()) return "";
  const std::wstring wide = Wide(path);
  DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return "";
  std::wstring short_path(n, L'\0');
  n = GetShortPathNameW(wide.c_str(), short_path.data(), n);
  if (n == 0 || n >= short_path.size()) return "";
  short_path.resize(n);
  return Utf8(short_path);
}

}  // namespace platform
