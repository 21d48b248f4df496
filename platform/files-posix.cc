/*
 * Answers the file calls on POSIX systems with the results Windows programs expect. A Windows path
 * first goes through ToHostPath, and without a host path the call gives its failure answer.
 * Existence checks follow links, while deleting and creating act on the entry itself. A
 * TextFileWriter owns one descriptor from CreateNew until Close, which its destructor also calls;
 * a negative handle_ marks it closed.
 */
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/file_probe.h"
#include "platform/file_system-posix.h"
#include "platform/host_path.h"

namespace platform {

namespace {

// On false *st may be unset, so callers read it only behind the && of this answer.
bool StatHost(const std::optional<std::string>& host, struct stat* st) {
  return host && stat(host->c_str(), st) == 0;
}

// Windows' OpenFile(OF_EXIST) answer for one host path.
int ProbeHost(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    // stat's own errors map first: no right to search a folder on the way is 5, and a file
    // standing where a folder should be (ENOTDIR) is 3.
    if (errno == EACCES) return 5;
    if (errno != ENOENT) return 3;
    // ENOENT does not tell whether the last name or a folder above it is missing, so the parent
    // decides: for /a/b.txt the answer is 2 when /a is a folder, else 3.
    const size_t slash = host.find_last_of('/');
    const std::string parent = slash == 0 ? std::string(1, '/') : host.substr(0, slash);
    struct stat pst;
    return stat(parent.c_str(), &pst) == 0 && S_ISDIR(pst.st_mode) ? 2 : 3;
  }
  if (S_ISDIR(st.st_mode)) return 5;  // a folder cannot be opened as a file
  // stat needs no right to read the file itself, so only opening it shows a refusal. O_NONBLOCK
  // keeps a pipe without a writer from holding up the probe.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == EACCES || errno == EPERM ? 5 : 2;
  close(fd);
  return 0;
}

// What stands in the way of a new file, in words: "File exists" would not
// say that it is a folder or a link.
std::string CreateFailureText(const std::string& host, int error) {
  struct stat st;
  // lstat looks at the entry itself, so a link is named as one even when its target is missing.
  if (error == EEXIST && lstat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "a folder of that name is in its place";
    if (S_ISLNK(st.st_mode)) return "a link of that name is in its place";
  }
  return std::strerror(error);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  // Anything but a folder counts, pipes and devices too; a link whose target is missing does not.
  return StatHost(ToHostPath(path), &st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return StatHost(ToHostPath(path), &st) && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && unlink(host->c_str()) == 0;
}

bool CreateFolder(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && mkdir(host->c_str(), 0777) == 0;
}

int ProbePath(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host ? ProbeHost(*host) : 3;
}

int ProbeHostFile(const std::string& host) { return ProbeHost(host); }

std::optional<std::string> ReadFileBytes(const std::string& path, size_t limit, bool* too_large) {
  if (too_large) *too_large = false;
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return std::nullopt;
  // Non-blocking until it is known to be a regular file: opening a pipe
  // would wait for a writer.
  int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // Checked on the open descriptor, so what is examined is the very file that is read, even if the
  // name changes hands meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (static_cast<size_t>(st.st_size) > limit) {
    if (too_large) *too_large = true;
    close(fd);
    return std::nullopt;
  }
  std::string data;
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      if (n < 0) return std::nullopt;
      return data;
    }
    // Checked again because the file may have grown since fstat: with a limit of 5, 4 bytes held
    // and 2 more read make 6 and fail. Exactly `limit` bytes still pass.
    if (data.size() + static_cast<size_t>(n) > limit) {
      if (too_large) *too_large = true;
      close(fd);
      return std::nullopt;
    }
    data.append(buf, static_cast<size_t>(n));
  }
}

TextFileWriter::~TextFileWriter() { Close(); }

std::unique_ptr<TextFileWriter> TextFileWriter::CreateNew(const std::string& path, Failure* failure,
                                                          std::string* why) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) {
    *failure = Failure::kPathNotFound;
    if (why) *why = "its drive does not exist";
    return nullptr;
  }
  // O_EXCL makes the check and the creation one step, so an existing file is never emptied. The
  // umask takes its bits from 0666.
  int fd = open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved at once, since the lstat in CreateFailureText may overwrite errno.
    const int error = errno;
    *failure = error == EACCES || error == EPERM || error == EROFS ? Failure::kAccessDenied
               : error == ENOENT || error == ENOTDIR             ? Failure::kPathNotFound
                                                                 : Failure::kOther;
    if (why) *why = CreateFailureText(*host, error);
    return nullptr;
  }
  return std::unique_ptr<TextFileWriter>(new TextFileWriter(fd));
}

bool TextFileWriter::WriteLine(const std::string& text) {
  if (handle_ < 0) return false;
  const std::string line = text + "\r\n";
  std::string ignored;
  return WriteWhole(static_cast<int>(handle_), line.data(), line.size(), std::nullopt, &ignored);
}

bool TextFileWriter::Close() {
  if (handle_ < 0) return true;
  int rc = close(static_cast<int>(handle_));
  // Cleared even when close fails: the number may soon belong to another file, which a second
  // Close must not shut.
  handle_ = -1;
  return rc == 0;
}

}  // namespace platform
