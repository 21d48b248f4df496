// Inside the platform layer only: what the Windows file code shares. Entries
// are opened without following a link (reparse point) in their own place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/windows_api.h"

namespace platform {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry itself, to look at: nothing keeps it from being renamed or
// removed meanwhile. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenEntry(const std::wstring& path);

// A folder that is no link, held open so that no one can rename or remove it
// (and so swap a link in) until the handle is closed; INVALID_HANDLE_VALUE
// with the system's error set otherwise (ERROR_DIRECTORY for a link or a file).
HANDLE HoldFolder(const std::wstring& path);

FileStatus StatusFromHandle(HANDLE handle);

// The system's text for an error number; for the thread's last error.
std::string SystemErrorText(DWORD error);
std::string LastErrorText();

// One call reads or writes at most this much of `size`; the rest follows in
// a loop.
DWORD Piece(size_t size);
OVERLAPPED At(uint64_t offset);

// A read or write at an offset moves the file's position on Windows; the
// position Read and Write go on from is put back. Not for two threads at once.
class KeptPosition {
 public:
  explicit KeptPosition(HANDLE file) : file_(file) {
    kept_ = SetFilePointerEx(file, LARGE_INTEGER{}, &position_, FILE_CURRENT);
  }
  ~KeptPosition() {
    if (kept_) SetFilePointerEx(file_, position_, nullptr, FILE_BEGIN);
  }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;
  bool kept() const { return kept_ != 0; }

 private:
  HANDLE file_;
  LARGE_INTEGER position_{};
  BOOL kept_;
};

// Writes all of `data` to `file`, at its position or at `offset` (the
// position then kept), going on after short writes; false with the reason
// in *error.
bool WriteWhole(HANDLE file, const char* data, size_t size, std::optional<uint64_t> offset, std::string* error);

// Six letters and digits for a name no one else has yet.
std::string UniqueSuffix();

// Names in a folder without "." and ".."; with each one's attributes.
struct FolderEntry {
  std::wstring name;
  DWORD attributes;
};
bool ListEntries(const std::wstring& folder, std::vector<FolderEntry>* entries);

}  // namespace platform
