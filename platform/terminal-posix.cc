/*
 * Answers both questions from the stream's file descriptor; a stream without one counts as no
 * terminal and has 0 columns.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace platform {

bool IsTerminal(FILE* stream) {
  const int fd = fileno(stream);
  return fd >= 0 && isatty(fd);
}

size_t TerminalColumns(FILE* stream) {
  struct winsize size {};
  const int fd = fileno(stream);
  return fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace platform
