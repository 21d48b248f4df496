/*
 * Gives the POSIX file code its error text and a write loop that ends with everything written or a
 * reason.
 */
#include "platform/file_system-posix.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace platform {

std::string ErrnoText() { return std::strerror(errno); }

bool WriteWhole(int fd, const char* data, size_t size, std::optional<uint64_t> offset, std::string* error) {
  size_t done = 0;
  while (done < size) {
    // The offset moves on with done: after 3 bytes at offset 10, the next try starts at 13.
    const ssize_t n = offset ? pwrite(fd, data + done, size - done, static_cast<off_t>(*offset + done))
                             : write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? ErrnoText() : "nothing could be written";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
