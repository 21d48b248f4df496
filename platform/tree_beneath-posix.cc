#include "platform/tree_beneath.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_stream.h"
#include "platform/file_system-posix.h"

namespace platform {

namespace {

// Deeper trees are left out rather than walked at the cost of the stack.
constexpr int kMaxDepth = 128;

// The root itself, not what a link in its place names; -1 with errno set.
int OpenRoot(const std::string& root) { return open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// The folder reached from `root` through the first `count` parts, none of
// them (nor the root) a link; -1 with errno set. With `make`, missing folders
// are made.
int OpenFolder(const std::string& root, const std::vector<std::string>& parts, size_t count, bool make) {
  int fd = OpenRoot(root);
  for (size_t i = 0; fd >= 0 && i < count; ++i) {
    if (make && mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
      const int saved = errno;
      close(fd);
      errno = saved;
      return -1;
    }
    int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    close(fd);
    errno = saved;
    fd = next;
  }
  return fd;
}

void Collect(int fd, const std::string& prefix, int depth, std::vector<std::string>* out) {
  int listing = dup(fd);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) close(listing);
    return;
  }
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::string relative = prefix + e->d_name;
    if (S_ISREG(st.st_mode)) {
      out->push_back(relative);
    } else if (S_ISDIR(st.st_mode) && depth < kMaxDepth) {
      int child = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      Collect(child, relative + "/", depth + 1, out);
      close(child);
    }
  }
  closedir(dir);
}

}  // namespace

std::vector<std::string> FilesBeneath(const std::string& root) {
  std::vector<std::string> files;
  int fd = OpenRoot(root);
  if (fd < 0) return files;
  Collect(fd, "", 0, &files);
  close(fd);
  return files;
}

std::unique_ptr<InputFile> InputFile::OpenBeneath(const std::string& root, const std::string& relative,
                                                  FileStatus* status, std::string* error) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, &parts)) {
    *error = "not a path below the folder";
    return nullptr;
  }
  int folder = OpenFolder(root, parts, parts.size() - 1, false);
  if (folder < 0) {
    *error = errno == ELOOP || errno == ENOTDIR ? "a folder on its way is a link or no folder" : ErrnoText();
    return nullptr;
  }
  std::unique_ptr<InputFile> in = OpenAt(folder, parts.back(), status, error);
  close(folder);
  return in;
}

bool MoveBeneath(const std::string& root, const std::string& relative, const std::string& to_root,
                 std::string* error) {
  std::vector<std::string> parts;
  if (!SplitRelative(relative, &parts)) {
    *error = "not a path below the folder";
    return false;
  }
  int from = OpenFolder(root, parts, parts.size() - 1, false);
  if (from < 0) {
    *error = "\"" + relative + "\": " + ErrnoText();
    return false;
  }
  int to = OpenFolder(to_root, parts, parts.size() - 1, true);
  if (to < 0) {
    *error = "\"" + relative + "\": " + ErrnoText();
    close(from);
    return false;
  }
  const char* name = parts.back().c_str();
  int rc = renameat2(from, name, to, name, RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    // A file system without the no-replace form: look first instead.
    struct stat st;
    if (fstatat(to, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
    } else {
      rc = renameat(from, name, to, name);
    }
  }
  if (rc != 0) *error = "\"" + relative + "\": " + ErrnoText();
  close(from);
  close(to);
  return rc == 0;
}

}  // namespace platform
