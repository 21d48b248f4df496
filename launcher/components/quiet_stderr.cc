// Standard error pointed at /dev/null for a while; see quiet_stderr.h.
#include "launcher/components/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace launcher {

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  // Above 2, so that a closed standard error stays closed rather than being
  // taken by the copy.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (saved_ < 0) return;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || dup2(null, STDERR_FILENO) < 0) {
    if (null >= 0) close(null);
    close(saved_);
    saved_ = -1;
    return;
  }
  close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace launcher
