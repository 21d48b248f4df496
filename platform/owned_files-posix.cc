#include "platform/owned_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

uint32_t CurrentUserId() { return static_cast<uint32_t>(geteuid()); }

namespace {

// Why someone other than this user and root could rename, replace or add
// entries in the folder; "" when no one can. A folder everyone may write is
// fine with the sticky bit (as /tmp): there only an entry's owner may rename
// or remove it.
std::string OpenToOthers(const struct stat& st) {
  if (st.st_uid != 0 && st.st_uid != geteuid()) {
    return "it belongs to user " + std::to_string(st.st_uid);
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    return "its group or all users may write to it, and it has no sticky bit";
  }
  return "";
}

// `folder` (absolute, without links) reached from the root one folder at a
// time, each checked as it is opened: none may be one whose entries another
// user could swap for their own. -1 with the reason in *error.
int OpenSafeWay(const std::string& folder, std::string* error) {
  std::string at = "/";
  int fd = open(at.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = 1;
  while (true) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      *error = "cannot read the folder " + at + ": " + std::strerror(errno);
      if (fd >= 0) close(fd);
      return -1;
    }
    const std::string why = OpenToOthers(st);
    if (!why.empty()) {
      *error = "other users can change the folder " + at + " (" + why +
               "), so the temporary folder must not be inside it";
      close(fd);
      return -1;
    }
    if (start >= folder.size()) return fd;
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    const std::string name = folder.substr(start, end - start);
    start = end + 1;
    at += (at.size() > 1 ? "/" : "") + name;
    const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    close(fd);
    errno = saved;
    fd = next;
  }
}

}  // namespace

std::optional<std::string> OwnFolder(const std::string& parent, const std::string& prefix, bool make,
                                     std::string* error) {
  // Every later step, and the programs given paths below it, look the path up
  // again: only a way without links, through folders no other user can
  // change, stays what was checked here.
  std::optional<std::string> way = RealPath(parent);
  if (!way) {
    *error = "cannot find the folder " + parent + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const int at = OpenSafeWay(*way, error);
  if (at < 0) return std::nullopt;
  const std::string name = prefix + std::to_string(CurrentUserId());
  const std::string path = (*way == "/" ? "" : *way) + "/" + name;
  struct stat st;
  std::optional<std::string> own;
  if (make && mkdirat(at, name.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + path + ": " + std::strerror(errno);
  } else if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    *error = "cannot read the folder " + path + ": " + std::strerror(errno);
  } else if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    *error = "the folder " + path + " is not this user's own (it belongs to another user or is not a folder)";
  } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *error = "the folder " + path + " is open to other users (it must be for its owner only, mode 0700)";
  } else {
    own = path;
  }
  close(at);
  return own;
}

bool OwnedByCurrentUser(const FileStatus& status) { return status.owner == CurrentUserId(); }

std::optional<std::string> ReadOwnFile(const std::string& host_path, size_t max_bytes) {
  int fd = open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> content;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    std::string text;
    char buffer[4096];
    while (text.size() <= max_bytes) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) content = std::move(text);
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    if (content && content->size() > max_bytes) content.reset();
  }
  close(fd);
  return content;
}

bool TakeOwnerOf(const std::string& host_path, const FileStatus& like) {
  return lchown(host_path.c_str(), static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) == 0;
}

bool TakeGroupOf(const std::string& host_path, const FileStatus& like) {
  return lchown(host_path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) == 0;
}

}  // namespace platform
