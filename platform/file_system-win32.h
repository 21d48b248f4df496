// Inside the platform layer only: what the Windows file code shares. Entries
// are opened without following a link (reparse point) in their own place.
#pragma once

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/windows_api.h"

namespace platform {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry itself, to look at: nothing keeps it from being renamed or
// removed meanwhile. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenEntry(const std::wstring& path);

// A folder that is no link (or, with `follow`, the folder a link leads to),
// held open so that no one can rename or remove it (and so swap a link in)
// until the handle is closed; INVALID_HANDLE_VALUE with the system's error set
// otherwise (ERROR_DIRECTORY for a link or a file).
HANDLE HoldFolder(const std::wstring& path, bool follow = false);

FileStatus StatusFromHandle(HANDLE handle);

// The system's text for an error number.
std::string SystemErrorText(DWORD error);

// Six letters and digits for a name no one else has yet.
std::string UniqueSuffix();

// Names in a folder without "." and ".."; with each one's attributes.
struct FolderEntry {
  std::wstring name;
  DWORD attributes;
};
bool ListEntries(const std::wstring& folder, std::vector<FolderEntry>* entries);

}  // namespace platform
