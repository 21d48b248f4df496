#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file_system-posix.h"

namespace platform {

// flock, not fcntl: an fcntl lock is dropped when the process closes any
// descriptor of the file, and it does not keep two holders in one process apart.
std::unique_ptr<FileLock> FileLock::Wait(const std::string& host_path, std::string* error) {
  int fd = open(host_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = ErrnoText();
    return nullptr;
  }
  int rc;
  while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    *error = ErrnoText();
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { close(static_cast<int>(handle_)); }

}  // namespace platform
