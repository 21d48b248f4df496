#include "platform/tree_beneath.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/file_stream.h"
#include "platform/file_system-posix.h"

namespace platform {

namespace {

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

// Whether an entry that could not be looked at or opened is no longer there
// as it was listed (removed, or a link or a file in a folder's place) rather
// than out of reach.
bool Vanished(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// One open folder of the walk: its listing and its path below the root.
struct Listing {
  DIR* dir;
  std::string prefix;  // "" for the root, else "<path>/"
};

}  // namespace

std::vector<std::string> FilesBeneath(const std::string& root, std::vector<std::string>* unreadable) {
  std::vector<std::string> files;
  auto out_of_reach = [&](const std::string& path) {
    if (unreadable) unreadable->push_back(path);
  };
  int fd = OpenRoot(root);
  DIR* top = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!top) {
    if (fd >= 0) close(fd);
    return files;
  }
  // Depth first, on the heap: any depth costs no stack, one descriptor a level.
  std::vector<Listing> walk{{top, ""}};
  while (!walk.empty()) {
    DIR* dir = walk.back().dir;
    const std::string prefix = walk.back().prefix;
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0 && !prefix.empty()) out_of_reach(prefix.substr(0, prefix.size() - 1));
      closedir(dir);
      walk.pop_back();
      continue;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string relative = prefix + e->d_name;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!Vanished(errno)) out_of_reach(relative);
      continue;
    }
    if (S_ISREG(st.st_mode)) {
      files.push_back(relative);
    } else if (S_ISDIR(st.st_mode)) {
      int child = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      DIR* listing = child >= 0 ? fdopendir(child) : nullptr;
      if (!listing) {
        if (!Vanished(errno)) out_of_reach(relative);
        if (child >= 0) close(child);
        continue;
      }
      walk.push_back({listing, relative + "/"});
    }
  }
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
    const bool vanished = Vanished(errno);
    *error = errno == ELOOP || errno == ENOTDIR ? "a folder on its way is a link or no folder" : ErrnoText();
    if (status) status->kind = vanished ? EntryKind::kMissing : EntryKind::kFile;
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
