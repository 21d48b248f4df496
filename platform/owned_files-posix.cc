#include "platform/owned_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

uint32_t CurrentUserId() { return static_cast<uint32_t>(geteuid()); }

std::optional<std::string> OwnFolder(const std::string& parent, const std::string& prefix, bool make,
                                     std::string* error) {
  const std::string path = parent + "/" + prefix + std::to_string(CurrentUserId());
  if (make && mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    *error = "cannot read the folder " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    *error = "the folder " + path + " is not this user's own (it belongs to another user or is not a folder)";
    return std::nullopt;
  }
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *error = "the folder " + path + " is open to other users (it must be for its owner only, mode 0700)";
    return std::nullopt;
  }
  return path;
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
