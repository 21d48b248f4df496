/*
 * Gathers whether standard input and standard error are terminals and whether a display is named;
 * a variable set but empty does not count.
 */
#include "platform/desktop_notice.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.h"

namespace platform {

DesktopSession CurrentDesktopSession() {
  DesktopSession session;
  session.input_terminal = IsTerminal(stdin);
  session.error_terminal = IsTerminal(stderr);
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) session.display = true;
  }
  return session;
}

}  // namespace platform
