#include "platform/host_path.h"

#include "platform/drive_type.h"
#include "platform/sized_text-win32.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

// Windows paths are the host's own: a path is made absolute the system's way
// and checked only for a drive that exists.
namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::wstring FullPath(const std::wstring& path) {
  return SizedText([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(path.c_str(), size, buffer, nullptr); })
      .value_or(L"");
}

}  // namespace

std::optional<std::string> ToHostPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // UNC: no server shares, as on the other systems.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;
  if (path.size() >= 2 && path[1] == ':' && DriveTypeOf(path[0]) == kDriveNoRootDir) return std::nullopt;
  const std::wstring full = FullPath(Wide(path));
  if (full.size() < 2 || full[1] != L':') return std::nullopt;  // from a current folder on a share
  return Utf8(full);
}

std::string CurrentFolder() {
  const std::wstring folder =
      SizedText([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }).value_or(L"");
  std::string out = Utf8(folder);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

bool SetCurrentFolder(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && SetCurrentDirectoryW(Wide(*host).c_str()) != 0;
}

bool IsHostRoot(const std::string&) { return false; }

bool IsFullHostPath(const std::string& text) {
  if (text.size() >= 3 && text[1] == ':' && IsSeparator(text[2])) return true;
  return text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
}

std::optional<std::string> OtherHostPath(const std::string&) { return std::nullopt; }

// Callers join parts with "/", which the system takes as well; shown to
// users, the path has Windows' own separators.
std::string ToWindowsPath(const std::string& host_path) {
  std::string path = host_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace platform
