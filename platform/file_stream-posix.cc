/*
 * Reads and writes files through POSIX descriptors, which the stream objects own and close when
 * destroyed. Opening for reading first gets a descriptor without following a final link and then
 * asks fstat about that descriptor, so the check and the later reads concern the same file even if
 * the name is changed meanwhile. Interrupted reads are retried here, while writes go through the
 * shared WriteWhole, which also finishes short ones.
 */
#include "platform/file_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>


#include "platform/file_status-posix.h"
#include "platform/file_system-posix.h"

namespace platform {

namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// What stands at `name` when it cannot be opened for reading: what it is when
// that can be seen; else (no permission, too many open files) it may be a
// plain file.
EntryKind KindOfUnopened(int folder_fd, const std::string& name, int open_error) {
  // A link in the last place is not reported as ENOENT, because the open does not follow it; it
  // gets as far as fstatat and is seen as a link, dangling or not.
  if (open_error == ENOENT) return EntryKind::kMissing;
  struct stat st;
  if (fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return StatusFromStat(st).kind;
  return errno == ENOENT ? EntryKind::kMissing : EntryKind::kFile;
}

}  // namespace

InputFile::~InputFile() { close(Fd(handle_)); }

std::unique_ptr<InputFile> InputFile::Open(const std::string& host_path, std::string* error) {
  return OpenAt(kNoFolder, host_path, nullptr, error);
}

std::unique_ptr<InputFile> InputFile::OpenAt(intptr_t folder, const std::string& name, FileStatus* status,
                                             std::string* error) {
  const int folder_fd = folder == kNoFolder ? AT_FDCWD : Fd(folder);
  // Non-blocking until it is known to be a regular file: opening a pipe must not wait.
  int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once: the calls that follow may change errno, and KindOfUnopened needs the open's
    // own reason.
    const int open_error = errno;
    *error = ErrnoText();
    if (status) status->kind = KindOfUnopened(folder_fd, name, open_error);
    return nullptr;
  }
  struct stat st;
  const bool seen = fstat(fd, &st) == 0;
  // The error text is taken before close below, which could overwrite errno.
  if (!seen || !S_ISREG(st.st_mode)) {
    *error = seen ? "not a regular file" : ErrnoText();
    if (status) status->kind = seen ? StatusFromStat(st).kind : EntryKind::kFile;
    close(fd);
    return nullptr;
  }
  // Now known to be a regular file, so the descriptor goes back to blocking mode with its other
  // flags unchanged.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status) *status = StatusFromStat(st);
  return std::unique_ptr<InputFile>(new InputFile(fd));
}

int64_t InputFile::Read(char* buffer, size_t size) {
  while (true) {
    ssize_t n = read(Fd(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t InputFile::ReadAt(uint64_t offset, char* buffer, size_t size) {
  while (true) {
    // pread takes its own offset and leaves the descriptor's position alone, so Read goes on where
    // it was.
    ssize_t n = pread(Fd(handle_), buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t InputFile::Size() {
  struct stat st;
  if (fstat(Fd(handle_), &st) != 0) return -1;
  return st.st_size;
}

OutputFile::~OutputFile() {
  // Close sets the handle to -1, which keeps the descriptor from being closed a second time here.
  if (handle_ >= 0) close(Fd(handle_));
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& host_path, std::string* error) {
  // O_EXCL with O_CREAT fails if anything has the name, even a dangling link. The umask takes its
  // bits from 0666.
  int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = ErrnoText();
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, host_path));
}

std::unique_ptr<OutputFile> OutputFile::CreateUnique(const std::string& folder, const std::string& prefix,
                                                     std::string* error) {
  std::string path = folder + "/" + prefix + "XXXXXX";
  // mkostemp writes the chosen letters over the six X's in place, so path then holds the real
  // name; the file is created with mode 0600.
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = ErrnoText();
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd, path));
}

bool OutputFile::Write(const void* data, size_t size, std::string* error) {
  // size_ grows after the whole piece is written, so a failed write is not counted.
  if (!WriteWhole(Fd(handle_), static_cast<const char*>(data), size, std::nullopt, error)) return false;
  size_ += size;
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size, std::string* error) {
  return WriteWhole(Fd(handle_), static_cast<const char*>(data), size, offset, error);
}

bool OutputFile::Sync(std::string* error) {
  // The data and what finding it needs (the size); not the times.
  if (fdatasync(Fd(handle_)) == 0) return true;
  *error = ErrnoText();
  return false;
}

bool OutputFile::Close(std::string* error) {
  if (handle_ < 0) return true;
  int rc = close(Fd(handle_));
  // Cleared even when close failed: the number may already belong to another open file, so closing
  // must not be tried again.
  handle_ = -1;
  if (rc == 0) return true;
  *error = ErrnoText();
  return false;
}

}  // namespace platform
