/*
 * Reads and writes files through Windows handles, stored as intptr_t so that the class
 * declarations need no Windows types. Opening for reading takes whatever stands at the path, link
 * or folder included, and then refuses by the handle's own status what is not a plain file.
 * Sequential calls use the handle's file position; calls with an offset pass an OVERLAPPED and
 * have to put that position back, since Windows moves it for them too.
 */
#include "platform/file_stream.h"

#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

HANDLE CreateNewFile(const std::wstring& path) {
  // Shared for removal: a file given up is removed while still open.
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// What stands at `name` when it cannot be opened for reading: what it is when
// that can be seen; else (no access, held by another program) it may be a
// plain file.
EntryKind KindOfUnopened(const std::string& name, DWORD open_error) {
  if (open_error == ERROR_FILE_NOT_FOUND || open_error == ERROR_PATH_NOT_FOUND) return EntryKind::kMissing;
  // OpenEntry asks for the attributes alone, so it can succeed where opening for reading was
  // refused, for example on a file another program holds without sharing.
  HANDLE entry = OpenEntry(Wide(name));
  if (entry == INVALID_HANDLE_VALUE) return EntryKind::kFile;
  const EntryKind kind = StatusFromHandle(entry).kind;
  CloseHandle(entry);
  // The entry was opened, so something is there: a status that could not be read must not be
  // reported as kMissing.
  return kind == EntryKind::kMissing ? EntryKind::kFile : kind;
}

}  // namespace

InputFile::~InputFile() { CloseHandle(AsHandle(handle_)); }

std::unique_ptr<InputFile> InputFile::Open(const std::string& host_path, std::string* error) {
  return OpenAt(kNoFolder, host_path, nullptr, error);
}

// Windows has no opening relative to a folder handle here: `name` is always
// the path (the caller holds the folders on its way, see tree_beneath).
std::unique_ptr<InputFile> InputFile::OpenAt(intptr_t, const std::string& name, FileStatus* status,
                                             std::string* error) {
  // Backup semantics let a folder be opened, and the reparse flag opens a link itself instead of
  // its target; both are then turned down below with their true kind rather than with a vague
  // access error.
  HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Kept before any other call can replace the thread's last error; KindOfUnopened decides by
    // it.
    const DWORD open_error = GetLastError();
    *error = LastErrorText();
    if (status) status->kind = KindOfUnopened(name, open_error);
    return nullptr;
  }
  const FileStatus found = StatusFromHandle(file);
  if (found.kind != EntryKind::kFile) {
    *error = "not a regular file";
    if (status) status->kind = found.kind;
    CloseHandle(file);
    return nullptr;
  }
  if (status) *status = found;
  return std::unique_ptr<InputFile>(new InputFile(FromHandle(file)));
}

int64_t InputFile::Read(char* buffer, size_t size) {
  DWORD n = 0;
  // One call asks for at most what Piece allows, so a very large request may come back short
  // before the end of the file.
  if (!ReadFile(AsHandle(handle_), buffer, Piece(size), &n, nullptr)) return -1;
  return n;
}

int64_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
  // Has to stand before the read, because ReadFile with an offset moves the position that Read
  // goes on from.
  KeptPosition kept(AsHandle(handle_));
  if (!kept.kept()) return -1;
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  // With an OVERLAPPED, reading at or past the end fails with ERROR_HANDLE_EOF instead of giving 0
  // bytes, so that error is turned into 0. In a file of 6 bytes, offset 6 gives 0 and offset 4
  // gives 2 bytes.
  if (!ReadFile(AsHandle(handle_), buffer, Piece(size), &n, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return n;
}

int64_t InputFile::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size)) return -1;
  return size.QuadPart;
}

OutputFile::~OutputFile() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& host_path, std::string* error) {
  HANDLE file = CreateNewFile(Wide(host_path));
  if (file == INVALID_HANDLE_VALUE) {
    *error = LastErrorText();
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(FromHandle(file), host_path));
}

// The folder's own permissions keep it private: the user's temporary folder.
std::unique_ptr<OutputFile> OutputFile::CreateUnique(const std::string& folder, const std::string& prefix,
                                                     std::string* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = folder + "/" + prefix + UniqueSuffix();
    HANDLE file = CreateNewFile(Wide(path));
    if (file != INVALID_HANDLE_VALUE) return std::unique_ptr<OutputFile>(new OutputFile(FromHandle(file), path));
    // Another try helps when the name is taken; any other error, such as a missing folder, would
    // come back each time.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  *error = LastErrorText();
  return nullptr;
}

bool OutputFile::Write(const void* data, size_t size, std::string* error) {
  if (!WriteWhole(AsHandle(handle_), static_cast<const char*>(data), size, std::nullopt, error)) return false;
  // WriteAt has no such step: it patches bytes that are already counted.
  size_ += size;
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size, std::string* error) {
  return WriteWhole(AsHandle(handle_), static_cast<const char*>(data), size, offset, error);
}

bool OutputFile::Sync(std::string* error) {
  if (FlushFileBuffers(AsHandle(handle_))) return true;
  *error = LastErrorText();
  return false;
}

bool OutputFile::Close(std::string* error) {
  if (handle_ == -1) return true;
  const bool ok = CloseHandle(AsHandle(handle_)) != 0;
  // Cleared whether or not closing worked, so neither a second Close nor the destructor uses the
  // handle again.
  handle_ = -1;
  if (ok) return true;
  *error = LastErrorText();
  return false;
}

}  // namespace platform
