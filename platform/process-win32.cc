#include "platform/process.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include "platform/command_line.h"
#include "platform/in_use_file.h"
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

// Where an environment entry's name ends; names of the system's own
// per-drive entries ("=C:=C:\\") start with "=".
size_t NameEnd(const std::wstring& entry) { return entry.find(L'=', 1); }

bool SameName(const std::wstring& a, const std::wstring& b) {
  const size_t a_end = NameEnd(a), b_end = NameEnd(b);
  if (a_end == std::wstring::npos || b_end == std::wstring::npos) return false;
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a_end), b.c_str(), static_cast<int>(b_end), TRUE) ==
         CSTR_EQUAL;
}

// This process's environment block with `changes` set on top of it, sorted
// by name as the system keeps it; empty when there are no changes.
std::wstring ChildEnvironment(const std::vector<std::string>& changes) {
  if (changes.empty()) return L"";
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
  }
  for (const std::string& change : changes) {
    const size_t eq = change.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::wstring wide = Wide(change);
    std::erase_if(entries, [&](const std::wstring& entry) { return SameName(entry, wide); });
    entries.push_back(wide);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const size_t a_end = std::min(NameEnd(a), a.size()), b_end = std::min(NameEnd(b), b.size());
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a_end), b.c_str(), static_cast<int>(b_end), TRUE) ==
           CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// Only `handle` of ours reaches the program: the system hands on just the
// handles listed, and only when handles are handed on at all.
class HandedOn {
 public:
  explicit HandedOn(HANDLE handle) : handle_(handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ready_ = size && InitializeProcThreadAttributeList(list_, 1, 0, &size);
    if (ready_ && !UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_, sizeof handle_,
                                             nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      ready_ = false;
    }
  }
  ~HandedOn() {
    if (ready_) DeleteProcThreadAttributeList(list_);
  }
  HandedOn(const HandedOn&) = delete;
  HandedOn& operator=(const HandedOn&) = delete;
  bool ready() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  HANDLE handle_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

// Starts `command_line` as `host_program`, which it must name first; the
// program holds `in_use` too when one is given.
std::optional<Process> Start(const std::string& host_program, const std::string& command_line,
                             const std::string& host_folder, std::string* error,
                             const std::vector<std::string>& environment = {}, const InUseFile* in_use = nullptr) {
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
  // A process's current folder must stay within 258 characters even where
  // longer paths are allowed: a longer one is given in its short form.
  std::wstring folder = Wide(host_folder);
  if (folder.size() > MAX_PATH - 2) {
    folder = Wide(ShortPath(host_folder));
    if (folder.empty() || folder.size() > MAX_PATH - 2) {
      *error = "The working folder is longer than Windows allows";
      return std::nullopt;
    }
  }
  std::wstring env_block = ChildEnvironment(environment);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  // Open files of ours (the database, the log) are not the child's business;
  // the in-use file is.
  std::optional<HandedOn> handed_on;
  if (in_use) handed_on.emplace(reinterpret_cast<HANDLE>(in_use->handle()));
  // A system without the list hands on every inheritable handle: of ours
  // only the in-use file is one.
  if (handed_on && handed_on->ready()) {
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = handed_on->list();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, in_use ? TRUE : FALSE, flags,
                      env_block.empty() ? nullptr : env_block.data(), folder.empty() ? nullptr : folder.c_str(),
                      &startup.StartupInfo, &info)) {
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
                                    const std::string& host_folder, std::string* error,
                                    const std::vector<std::string>& environment, const InUseFile* in_use) {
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
    return Start(host_program, *line, host_folder, error, environment, in_use);
  }
  return Start(host_program, JoinCommandLine(host_program, args), host_folder, error, environment, in_use);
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
