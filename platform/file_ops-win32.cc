/*
 * Implements the file operations on the wide Windows calls, converting UTF-8 paths on the way in
 * and names on the way out. Links are reparse points: StatusOf and RemoveTree treat them as
 * entries of their own, while RealPath opens through them. RemoveTree hands the top entry to
 * RemoveEntry, which recurses with the attributes that each listing supplies. Errors are read from
 * the system right after the failing call, before another call can replace them.
 */
#include "platform/file_ops.h"

#include "platform/file_system-win32.h"
#include "platform/folder_listings.h"
#include "platform/host_path.h"
#include "platform/sized_text-win32.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// A link to a folder carries the folder attribute too, so code that tells them apart must test for
// the link as well.
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Read-only entries cannot be removed; a link's own attributes are changed,
// never its target's.
void ClearReadOnly(const std::wstring& path) {
  HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // A failure here is not reported; the removal that follows shows whether it mattered.
  if (entry == INVALID_HANDLE_VALUE) return;
  FILE_BASIC_INFO info;
  if (GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info)) {
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // Zero would mean "leave the attributes unchanged", and the read-only bit would stay.
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(entry, FileBasicInfo, &info, sizeof info);
  }
  CloseHandle(entry);
}

// Returns true when the entry is gone. The attributes come from the caller and decide between
// emptying a folder, removing a link to one, and deleting a file.
bool RemoveEntry(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) ClearReadOnly(path);
  if (IsFolder(attributes) && !IsLink(attributes)) {
    // Held while it is emptied: a link swapped in for it cannot lead outside.
    HANDLE folder = HoldFolder(path);
    if (folder == INVALID_HANDLE_VALUE) return false;
    std::vector<FolderEntry> entries;
    bool ok = ListEntries(path, &entries);
    // The recursive call comes first in the && so that siblings are still removed after a failure.
    for (const FolderEntry& e : entries) ok = RemoveEntry(path + L"\\" + e.name, e.attributes) && ok;
    // Released before the folder itself is removed, since Windows keeps a deleted folder's name
    // until its last handle closes.
    CloseHandle(folder);
    return RemoveDirectoryW(path.c_str()) && ok;
  }
  // A link to a folder is a folder entry of its own; its target stays.
  if (IsFolder(attributes)) return RemoveDirectoryW(path.c_str()) != 0;
  // A file that vanished in the meantime counts as removed.
  return DeleteFileW(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

FileStatus StatusOf(const std::string& host_path) {
  const std::wstring path = Wide(host_path);
  HANDLE entry = OpenEntry(path);
  if (entry != INVALID_HANDLE_VALUE) {
    FileStatus status = StatusFromHandle(entry);
    CloseHandle(entry);
    // A handle that yields no status falls through to the lookup by name.
    if (status.kind != EntryKind::kMissing) return status;
  }
  // What cannot be opened may still be listed.
  WIN32_FILE_ATTRIBUTE_DATA data;
  FileStatus status;
  // When this fails as well, the default status, kMissing, is returned.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return status;
  // The link test comes first because a link to a folder has both attributes.
  status.kind = IsLink(data.dwFileAttributes)     ? EntryKind::kLink
                : IsFolder(data.dwFileAttributes) ? EntryKind::kFolder
                                                  : EntryKind::kFile;
  // The size arrives in two 32-bit halves: high 1 and low 5 make 4294967301. Times, permissions
  // and identity stay 0 on this path.
  status.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return status;
}

bool LeadsToFolder(const std::string& host_path) {
  const DWORD attributes = GetFileAttributesW(Wide(host_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && IsFolder(attributes);
}

std::optional<std::vector<std::string>> ListFolder(const std::string& host_folder) {
  CountFolderListing(host_folder);
  std::vector<FolderEntry> entries;
  const std::wstring folder = Wide(host_folder);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // A file is turned away by its attributes before any listing is tried.
  if (attributes == INVALID_FILE_ATTRIBUTES || !IsFolder(attributes) || !ListEntries(folder, &entries)) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const FolderEntry& e : entries) names.push_back(Utf8(e.name));
  return names;
}

bool MakeFolder(const std::string& host_path, std::string* error) {
  if (CreateDirectoryW(Wide(host_path).c_str(), nullptr)) return true;
  *error = LastErrorText();
  return false;
}

std::optional<std::string> MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = parent + "/" + prefix + UniqueSuffix();
    if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return path;
    // Only a taken name is worth another suffix. Any other error, such as a missing parent, would
    // repeat, so the loop ends and the error is reported.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  *error = LastErrorText();
  return std::nullopt;
}

bool RemoveTree(const std::string& host_path) {
  const std::wstring path = Wide(host_path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Nothing under the name, or no parent folder, already is the wanted result; other errors,
    // such as denied access, are failures.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return RemoveEntry(path, attributes);
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // Write-through makes the call return after the move has reached the disk, which SyncFolder
  // counts on. Copying is not allowed, so a move to another volume fails.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *error = LastErrorText();
  return false;
}

std::optional<std::string> RealPath(const std::string& host_path) {
  // Without the open-reparse-point flag the open follows links to the final target; backup
  // semantics are needed to open folders.
  HANDLE entry = CreateFileW(Wide(host_path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::wstring> final_path = SizedText(
      [&](wchar_t* buffer, DWORD size) { return GetFinalPathNameByHandleW(entry, buffer, size, FILE_NAME_NORMALIZED); });
  CloseHandle(entry);
  // It is there, but the system cannot name it back (Wine, past 260
  // characters): the path as given, made whole.
  if (!final_path) return ToHostPath(host_path);
  std::wstring& path = *final_path;
  // The UNC form must be tested first because it also starts with "\\?\". "\\?\UNC\srv\share"
  // becomes "\\srv\share", and "\\?\C:\x" becomes "C:\x".
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path = path.substr(4);
  }
  return Utf8(path);
}

bool SetPermissions(const std::string& host_path, uint32_t permissions) {
  const std::wstring path = Wide(host_path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // The owner's write bit alone decides: 0644 clears the read-only attribute, 0444 sets it, and
  // the other bits have no effect.
  DWORD wanted = (permissions & 0200) ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                      : attributes | FILE_ATTRIBUTE_READONLY;
  if (wanted == attributes) return true;
  // Clearing the sole attribute leaves 0; Windows expresses "no attributes" as
  // FILE_ATTRIBUTE_NORMAL.
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(path.c_str(), wanted) != 0;
}

bool SyncFolder(const std::string& host_folder) {
  // The folder's entries reach the disk with the files written through; a
  // folder that can be opened for writing is flushed as well.
  const std::wstring path = Wide(host_folder);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // This is the one case that gives false; a folder that cannot be opened for writing still counts
  // as synced.
  if (attributes == INVALID_FILE_ATTRIBUTES || !IsFolder(attributes)) return false;
  HANDLE folder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(folder);
    CloseHandle(folder);
  }
  return true;
}

}  // namespace platform
