#include "platform/console_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/termination_signals.h"

namespace platform {

namespace {

// How often a wait for input looks for a request to end: the handler only
// notes it, and reads are restarted after it.
constexpr int kCheckMs = 150;

}  // namespace

int ReadInputByte(FILE* stream) {
  const int fd = fileno(stream);
  while (true) {
    if (TerminationRequested()) return kInputStopped;
    if (fd < 0) {  // a stream of the C library's own, always ready
      const int c = fgetc(stream);
      return c == EOF ? kInputEnded : c;
    }
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, kCheckMs);
    if (ready < 0 && errno != EINTR) return kInputEnded;
    if (ready <= 0) continue;
    unsigned char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kInputEnded;
  }
}

}  // namespace platform
