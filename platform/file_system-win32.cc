/*
 * Holds what the Windows file code shares: error texts, whole writes, opening entries without
 * following links, turning a handle into a FileStatus, and listing folders. Failures are passed on
 * through the thread's last error, so callers must read it before making another system call.
 * WriteWhole splits its data with Piece and places it with At; the status comes from an open
 * handle, so it describes the entry that was opened, whatever happens to its name.
 */
#include "platform/file_system-win32.h"

#include <random>

#include "platform/wide_text.h"

namespace platform {

namespace {

// Windows counts in 100 ns steps since 1601.
constexpr int64_t kEpochDifference = 116444736000000000;

int64_t UnixNanoseconds(const FILETIME& time) {
  // The two halves are joined unsigned before the epochs are subtracted. 10,000,000 ticks past the
  // difference give 1,000,000,000 ns, one second into 1970.
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kEpochDifference) * 100;
}

}  // namespace

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

DWORD Piece(size_t size) {
  // ReadFile and WriteFile take a 32-bit count, so a plain cast of a larger size would drop its
  // high bits. 3 GiB goes out as three pieces of 1 GiB.
  constexpr size_t kMostAtOnce = size_t{1} << 30;
  return static_cast<DWORD>(size < kMostAtOnce ? size : kMostAtOnce);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  // The cast keeps the low 32 bits: an offset of 2^32 + 5 becomes Offset 5 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

bool WriteWhole(HANDLE file, const char* data, size_t size, std::optional<uint64_t> offset, std::string* error) {
  // Lives until the function returns, so it spans all pieces of a write at an offset; a sequential
  // write leaves it empty, since there the position has to move.
  std::optional<KeptPosition> kept;
  if (offset) {
    kept.emplace(file);
    if (!kept->kept()) {
      *error = LastErrorText();
      return false;
    }
  }
  size_t done = 0;
  while (done < size) {
    DWORD n = 0;
    OVERLAPPED at = At(offset.value_or(0) + done);
    const BOOL written = WriteFile(file, data + done, Piece(size - done), &n, offset ? &at : nullptr);
    // Success with no bytes written would repeat forever, so it counts as a failure.
    if (!written || n == 0) {
      *error = written ? "nothing could be written" : LastErrorText();
      return false;
    }
    done += n;
  }
  return true;
}

HANDLE OpenEntry(const std::wstring& path) {
  // Asking for attributes alone works on many entries that cannot be read; the flags admit folders
  // and open a link itself.
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

HANDLE HoldFolder(const std::wstring& path) {
  // Read access, shared without delete: a handle without data access would
  // not keep the folder from being renamed.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE folder =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return folder;
  BY_HANDLE_FILE_INFORMATION info;
  // A link to a folder has the directory attribute too, so the reparse point has to be refused as
  // well.
  if (!GetFileInformationByHandle(folder, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // Closed before the error is set, so that closing cannot change what the caller reads.
    CloseHandle(folder);
    ::SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  return folder;
}

FileStatus StatusFromHandle(HANDLE handle) {
  FileStatus status;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return status;
  const DWORD attributes = info.dwFileAttributes;
  // Tested first, because a link to a folder carries both attributes and must come out as kLink.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    status.kind = EntryKind::kLink;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = EntryKind::kFolder;
  } else if (GetFileType(handle) == FILE_TYPE_DISK) {
    status.kind = EntryKind::kFile;
  } else {
    status.kind = EntryKind::kOther;
  }
  status.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.modified_ns = UnixNanoseconds(info.ftLastWriteTime);
  // The read-only attribute is the owner's (and everyone's) missing write bit.
  status.permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Folders also get the search bits: 0666 becomes 0777, and 0444 becomes 0555.
  if (status.kind == EntryKind::kFolder) status.permissions |= 0111;
  status.device = info.dwVolumeSerialNumber;
  // Together with the volume's serial number, the file index identifies the file, as device and
  // inode do on POSIX.
  status.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n ? Utf8(text, n) : "";
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break; they are cut off so that the text fits
  // into a longer message.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out.empty() ? "system error " + std::to_string(error) : out;
}

std::string UniqueSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix;
  // sizeof counts the terminating zero, hence the - 1: the index runs from 0 to 61.
  for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return suffix;
}

bool ListEntries(const std::wstring& folder, std::vector<FolderEntry>* entries) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    // The root of an empty drive has not even "." and "..".
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") entries->push_back({name, data.dwFileAttributes});
  } while (FindNextFileW(find, &data));
  // The loop also ends on an error, so the reason is read before FindClose can change it; entries
  // found until then stay in the list even when the result is false.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

}  // namespace platform
