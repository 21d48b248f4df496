#include "platform/owned_files.h"

#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

// The user's own temporary folder (%TEMP%) is closed to other users already,
// so on Windows ownership needs no checks of its own: what matters is that
// nothing in its place is a link.
namespace platform {

namespace {

// FNV-1a: a stable number from the bytes that name the user.
uint32_t Hash(const unsigned char* bytes, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

uint32_t UserSidHash() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size ? size : 1);
  uint32_t hash = 0;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    hash = Hash(static_cast<const unsigned char*>(sid), GetLengthSid(sid));
  }
  CloseHandle(token);
  return hash;
}

}  // namespace

// A hash of the user's security identifier: the same for every run of the
// same user, different between users of one machine as far as it matters for
// folder names (never 0, which reads as the superuser elsewhere).
uint32_t CurrentUserId() {
  static const uint32_t id = [] {
    const uint32_t hash = UserSidHash();
    return hash == 0 ? 1u : hash;
  }();
  return id;
}

std::optional<std::string> OwnFolder(const std::string& parent, const std::string& prefix, bool make,
                                     std::string* error) {
  const std::string path = parent + "/" + prefix + std::to_string(CurrentUserId());
  const std::wstring wide = Wide(path);
  if (make && !CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = "cannot make the folder " + path + ": " + SystemErrorText(GetLastError());
    return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = "cannot read the folder " + path + ": " + SystemErrorText(GetLastError());
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = "the folder " + path + " is not this user's own (it is a link or not a folder)";
    return std::nullopt;
  }
  return path;
}

bool OwnedByCurrentUser(const FileStatus&) { return true; }

std::optional<std::string> ReadOwnFile(const std::string& host_path, size_t max_bytes) {
  HANDLE file = CreateFileW(Wide(host_path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> content;
  if (StatusFromHandle(file).kind == EntryKind::kFile) {
    std::string text;
    char buffer[4096];
    while (text.size() <= max_bytes) {
      DWORD n = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) break;
      if (n == 0) {
        content = std::move(text);
        break;
      }
      text.append(buffer, n);
    }
    if (content && content->size() > max_bytes) content.reset();
  }
  CloseHandle(file);
  return content;
}

bool TakeOwnerOf(const std::string&, const FileStatus&) { return true; }

bool TakeGroupOf(const std::string&, const FileStatus&) { return true; }

}  // namespace platform
