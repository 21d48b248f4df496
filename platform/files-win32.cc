#include "platform/files.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/code_pages.h"
#include "platform/file_probe.h"
#include "platform/file_system-win32.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::optional<std::wstring> WideHost(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return std::nullopt;
  return Wide(*host);
}

DWORD AttributesOf(const std::string& path) {
  std::optional<std::wstring> host = WideHost(path);
  return host ? GetFileAttributesW(host->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// Windows keeps a deleted file's name until the last program that has it
// open closes it, so a new file of that name could not be made meanwhile
// (the log of a run still going, replaced by the next run's). The file is
// renamed aside first: its name is free at once, as on POSIX, and it goes
// when it is closed. False, with nothing done, when it cannot be opened to
// be deleted (missing, read-only, a folder).
bool DeleteFreeingName(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static LONG renamed = 0;
  const std::wstring aside = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(InterlockedIncrement(&renamed)) + L".deleted";
  // FILE_RENAME_INFO ends in the name, of any length.
  const size_t name_bytes = aside.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  memcpy(rename->FileName, aside.c_str(), name_bytes);
  // Not renamed (a name taken, a system that refuses): deleted where it is.
  SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
  CloseHandle(file);
  return true;
}

// OpenFile(OF_EXIST)'s answer for one path: the error of opening it to read.
int ProbeHost(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return 0;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_ACCESS_DENIED) {
    return static_cast<int>(error);
  }
  // Any other refusal (a file in use) still means it exists when its
  // attributes can be read.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : static_cast<int>(error);
}

bool WriteAll(HANDLE file, const std::string& text) {
  std::string ignored;
  return WriteWhole(file, text.data(), text.size(), std::nullopt, &ignored);
}

// The line in the ANSI code page; nullopt when a character has no place in
// it (no look-alike stands in for it).
std::optional<std::string> ToAnsi(const std::string& utf8) {
  const int page = AnsiCodePage();
  if (page == CP_UTF8) return utf8;
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(static_cast<UINT>(page), WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                    nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(static_cast<UINT>(page), WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), n, nullptr,
                      &used_default);
  if (used_default) return std::nullopt;
  return out;
}

// Rewrites what the file holds so far as UTF-8 behind a byte order mark; the
// file position ends after it.
bool TurnToUtf8(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return false;
  std::string ansi(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < ansi.size()) {
    DWORD n = 0;
    if (!ReadFile(file, ansi.data() + done, static_cast<DWORD>(ansi.size() - done), &n, nullptr) || n == 0) {
      return false;
    }
    done += n;
  }
  std::string text = "\xEF\xBB\xBF";
  AppendDecoded(AnsiCodePage(), ansi, text);
  return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) && WriteAll(file, text);
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(const std::string& path) {
  std::optional<std::wstring> host = WideHost(path);
  if (!host) return false;
  // A link to a folder is removed as a folder entry; its target stays.
  const DWORD attributes = GetFileAttributesW(host->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return RemoveDirectoryW(host->c_str()) != 0;
  }
  return DeleteFreeingName(*host) || DeleteFileW(host->c_str()) != 0;
}

bool CreateFolder(const std::string& path) {
  std::optional<std::wstring> host = WideHost(path);
  return host && CreateDirectoryW(host->c_str(), nullptr) != 0;
}

int ProbePath(const std::string& path) {
  std::optional<std::wstring> host = WideHost(path);
  return host ? ProbeHost(*host) : 3;
}

int ProbeHostFile(const std::string& host) { return ProbeHost(Wide(host)); }

std::optional<std::string> ReadFileBytes(const std::string& path, size_t limit, bool* too_large) {
  if (too_large) *too_large = false;
  std::optional<std::wstring> host = WideHost(path);
  if (!host) return std::nullopt;
  HANDLE file = CreateFileW(host->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> data;
  LARGE_INTEGER size;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) {
    if (static_cast<uint64_t>(size.QuadPart) > limit) {
      if (too_large) *too_large = true;
    } else {
      std::string bytes;
      char buffer[65536];
      while (true) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) break;
        if (n == 0) {
          data = std::move(bytes);
          break;
        }
        if (bytes.size() + n > limit) {
          if (too_large) *too_large = true;
          break;
        }
        bytes.append(buffer, n);
      }
    }
  }
  CloseHandle(file);
  return data;
}

TextFileWriter::~TextFileWriter() { Close(); }

std::unique_ptr<TextFileWriter> TextFileWriter::CreateNew(const std::string& path, Failure* failure,
                                                          std::string* why) {
  std::optional<std::wstring> host = WideHost(path);
  if (!host) {
    *failure = Failure::kPathNotFound;
    if (why) *why = "its drive does not exist";
    return nullptr;
  }
  // Read access too: the text written so far is read back if the file must
  // turn to UTF-8.
  // Shared all ways, so the next run can replace it while this one still
  // writes (DeleteFile above), as on POSIX.
  HANDLE file = CreateFileW(host->c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *failure = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_SHARING_VIOLATION
                   ? Failure::kAccessDenied
               : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
                       error == ERROR_BAD_NETPATH
                   ? Failure::kPathNotFound
                   : Failure::kOther;
    if (why) *why = SystemErrorText(error);
    return nullptr;
  }
  return std::unique_ptr<TextFileWriter>(new TextFileWriter(reinterpret_cast<intptr_t>(file)));
}

bool TextFileWriter::WriteLine(const std::string& text) {
  if (handle_ == -1) return false;
  const std::string line = text + "\r\n";
  if (!utf8_) {
    if (std::optional<std::string> ansi = ToAnsi(line)) return WriteAll(AsHandle(handle_), *ansi);
    if (!TurnToUtf8(AsHandle(handle_))) return false;
    utf8_ = true;
  }
  return WriteAll(AsHandle(handle_), line);
}

bool TextFileWriter::Close() {
  if (handle_ == -1) return true;
  const bool ok = CloseHandle(AsHandle(handle_)) != 0;
  handle_ = -1;
  return ok;
}

}  // namespace platform
