#include "platform/in_use_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system-posix.h"

namespace platform {

// A shared flock belongs to the open file, which the descriptors a started
// program inherits share: it lasts until the last of them is closed.
std::unique_ptr<InUseFile> InUseFile::Create(const std::string& host_path, std::string* error) {
  int fd = open(host_path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = ErrnoText();
    return nullptr;
  }
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    *error = ErrnoText();
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<InUseFile>(new InUseFile(fd));
}

InUseFile::~InUseFile() { close(static_cast<int>(handle_)); }

bool HeldInUse(const std::string& host_path) {
  // Non-blocking: a pipe put in its place must not hold the caller up.
  int fd = open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool held = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    held = rc != 0 && errno == EWOULDBLOCK;
  }
  close(fd);
  return held;
}

}  // namespace platform
