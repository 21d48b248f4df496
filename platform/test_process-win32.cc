/*
 * Starts a program with CreateProcessW, its standard streams on inheritable file handles, and
 * waits for it on the calling thread with the time limit as the wait's own. The process handle
 * stays open until the results are in, because the wait, the forced end, the exit code and the
 * processor times all go through it. Captured output is read back from the files after the process
 * has ended.
 */
#include "platform/test_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/command_line.h"
#include "platform/program.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The environment block: this process's variables with the options applied.
// Names ignore case, as Windows compares them.
std::wstring EnvironmentBlock(const TestRunOptions& options) {
  // With this order "Path" and "PATH" are one key, so setting or erasing either spelling reaches
  // the same variable. An assignment to an existing key keeps the spelling already there.
  struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
  };
  std::map<std::wstring, std::wstring, NoCase> env;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
      std::wstring entry = e;
      // Searching from the second character makes "=C:" the name in such an entry; a search from
      // the first would give an empty name.
      size_t eq = entry.find(L'=', 1);  // "=C:=C:\..." entries start with "="
      if (eq != std::wstring::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  env.erase(L"DISPLAY");
  env.erase(L"WAYLAND_DISPLAY");
  for (const std::string& name : options.unset_env) env.erase(Wide(name));
  for (const auto& [name, value] : options.set_env) env[Wide(name)] = Wide(value);
  // Each entry ends in a null and one more null closes the block: A=1 and B=2 become A=1, null,
  // B=2, null, null.
  std::wstring block;
  for (const auto& [name, value] : env) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

HANDLE OpenForChild(const std::string& path, bool write) {
  // The TRUE marks the handle as inheritable; without it the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Sharing for reading and writing lets ReadAll open an output file even while a process the
  // child left behind still has it open.
  return CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A FILETIME counts steps of 100 nanoseconds in two 32-bit halves, so ten million make a second:
// 15625000 gives 1.5625.
double Seconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) / 1e7;
}

}  // namespace

bool KillForTest(int pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return false;
  // The exit code is chosen here, since Windows has no signal to derive it from; RunForTest then
  // reads it back as 137.
  const bool killed = TerminateProcess(process, kKilledExitCode) != 0;
  CloseHandle(process);
  return killed;
}

void KeepTestFoldersPrivate() {}

std::string MakeTestFolder(const std::string& prefix) {
  const fs::path base = fs::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    // The attempt number shifts the result, so a name that is taken is followed by a different
    // one.
    unsigned long unique = GetCurrentProcessId() * 7919UL + GetTickCount() + attempt * 104729UL;
    fs::path path = base / (prefix + std::to_string(unique % 1000000007UL));
    // CreateDirectoryW fails on an existing name, so success means that this call made the folder.
    if (CreateDirectoryW(path.wstring().c_str(), nullptr)) return Utf8(path.wstring());
    // Only a taken name is worth another attempt; any other error would come back each time.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TestRunResult RunForTest(const std::string& program, const TestRunOptions& options, const std::string& io_folder) {
  const std::string in_path = options.input ? io_folder + "\\in" : "NUL";
  if (options.input) std::ofstream(fs::u8path(in_path), std::ios::binary) << *options.input;
  const std::string out_path = options.discard_output ? "NUL" : io_folder + "\\out";
  const std::string err_path = options.discard_output ? "NUL" : io_folder + "\\err";

  TestRunResult result;
  // Decided before any handle is opened, so there is nothing to close on this way out.
  if (options.error_to_terminal) {
    result.no_terminal = true;
    return result;
  }
  HANDLE in = OpenForChild(in_path, false);
  HANDLE out = OpenForChild(out_path, true);
  HANDLE err = OpenForChild(err_path, true);

  // As typed, only the program's name is quoted here and the rest comes from ArgumentText;
  // otherwise JoinCommandLine builds the whole line.
  std::wstring command_line = Wide(options.args_as_typed ? "\"" + program + "\" " + ArgumentText(options.args)
                                                         : JoinCommandLine(program, options.args));
  std::wstring env = EnvironmentBlock(options);
  std::wstring folder = Wide(options.folder);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  const auto start = std::chrono::steady_clock::now();
  // CreateProcessW may write into the command line, which is why it gets the string's own buffer.
  // Inheritance has to be on for the three standard handles to reach the child.
  BOOL started = CreateProcessW(Wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                CREATE_UNICODE_ENVIRONMENT, env.data(), folder.empty() ? nullptr : folder.c_str(),
                                &startup, &info);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    result.err = "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
    return result;
  }
  result.started = true;
  CloseHandle(info.hThread);
  if (options.while_running) options.while_running(static_cast<int>(info.dwProcessId));
  if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(options.timeout_ms)) != WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(info.hProcess, 259);
    // TerminateProcess may return before the process is gone; this second wait makes the exit code
    // and times below final.
    WaitForSingleObject(info.hProcess, INFINITE);
  }
  result.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  // Codes above the int range turn negative: 0xC0000005, an access violation, is reported as
  // -1073741819.
  result.exit_code = static_cast<int>(code);
  FILETIME created, ended, kernel, user;
  if (GetProcessTimes(info.hProcess, &created, &ended, &kernel, &user)) {
    result.cpu_seconds = Seconds(kernel) + Seconds(user);
  }
  CloseHandle(info.hProcess);
  if (!options.discard_output) {
    result.out = ReadAll(out_path);
    result.err = ReadAll(err_path);
  }
  return result;
}

}  // namespace platform
