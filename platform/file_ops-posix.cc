/*
 * Implements the file operations on POSIX calls, reporting failure through the return value and,
 * where there is an error argument, the errno text. RemoveTree opens the parent folder and works
 * down through RemoveAt and RemoveContents, which call each other and name entries relative to
 * open descriptors, so a path changed meanwhile cannot redirect the removal. ListFolder and
 * RemoveContents share NamesIn, which consumes the descriptor it is given.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_status-posix.h"
#include "platform/file_system-posix.h"
#include "platform/folder_listings.h"

namespace platform {

namespace {

// Names in an open folder; takes over `fd`.
std::optional<std::vector<std::string>> NamesIn(int fd) {
  // On success the stream owns the descriptor and closedir closes it; on failure it is still ours
  // to close.
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(dir);
  return names;
}

bool RemoveAt(int parent_fd, const std::string& name);

bool RemoveContents(int fd) {
  // Children of a read-only folder cannot be unlinked otherwise.
  fchmod(fd, S_IRWXU);
  // NamesIn closes what it gets, while fd is still needed to remove the children.
  int listing_fd = dup(fd);
  if (listing_fd < 0) return false;
  std::optional<std::vector<std::string>> names = NamesIn(listing_fd);
  if (!names) return false;
  bool ok = true;
  // RemoveAt stands before the && so that one failure does not keep the remaining names from being
  // tried.
  for (const std::string& name : *names) ok = RemoveAt(fd, name) && ok;
  return ok;
}

bool RemoveAt(int parent_fd, const std::string& name) {
  // An entry that is already gone counts as removed.
  if (unlinkat(parent_fd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  // Systems refuse to unlink a folder with EISDIR or EPERM; other errors are final.
  if (errno != EISDIR && errno != EPERM) return false;
  // O_NOFOLLOW makes the open fail if a link has taken the folder's place.
  int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = RemoveContents(fd);
  close(fd);
  // Tried even after a failure below, but the result is true only when both steps succeeded.
  return unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

}  // namespace

FileStatus StatusFromStat(const struct stat& st) {
  FileStatus status;
  if (S_ISREG(st.st_mode)) {
    status.kind = EntryKind::kFile;
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = EntryKind::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    status.kind = EntryKind::kLink;
  } else {
    status.kind = EntryKind::kOther;
  }
  status.size = static_cast<uint64_t>(st.st_size);
  // Seconds are widened before multiplying; 2 s and 5 ns give 2000000005.
  status.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  status.permissions = st.st_mode & 07777;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

FileStatus StatusOf(const std::string& host_path) {
  struct stat st;
  // lstat describes a link itself. Any failure, not just absence, comes back as kMissing.
  if (lstat(host_path.c_str(), &st) != 0) return FileStatus();
  return StatusFromStat(st);
}

bool LeadsToFolder(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::string>> ListFolder(const std::string& host_folder) {
  CountFolderListing(host_folder);
  int fd = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return NamesIn(fd);
}

bool MakeFolder(const std::string& host_path, std::string* error) {
  if (mkdir(host_path.c_str(), 0777) == 0) return true;
  *error = ErrnoText();
  return false;
}

std::optional<std::string> MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string* error) {
  std::string path = parent + "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so path then holds the new folder's
  // name.
  if (!mkdtemp(path.data())) {
    *error = ErrnoText();
    return std::nullopt;
  }
  return path;
}

bool RemoveTree(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  // "a" gives parent ".", "/a" gives "/", and "/x/a" gives "/x".
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
  std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  // A trailing slash leaves an empty name, so "/x/a/" is refused, as are "." and "..".
  if (name.empty() || name == "." || name == "..") return false;
  int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without a parent folder nothing can be left under the name.
  if (fd < 0) return errno == ENOENT;
  bool ok = RemoveAt(fd, name);
  close(fd);
  return ok;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  *error = ErrnoText();
  return false;
}

std::optional<std::string> RealPath(const std::string& host_path) {
  // Given a null buffer, realpath allocates the result, which must be freed after copying.
  char* resolved = realpath(host_path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string path = resolved;
  free(resolved);
  return path;
}

bool SetPermissions(const std::string& host_path, uint32_t permissions) {
  return chmod(host_path.c_str(), permissions) == 0;
}

bool SyncFolder(const std::string& host_folder) {
  int fd = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace platform
