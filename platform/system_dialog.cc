/*
 * Chooses the process's dialog on the first call, desktop before console, and returns that same
 * object from then on.
 */
#include "platform/console_dialog.h"
#include "platform/desktop_dialog.h"

namespace platform {

Dialog& SystemDialog() {
  static Dialog* dialog = [] () -> Dialog* {
    if (Dialog* desktop = OpenDesktopDialog()) return desktop;
    static ConsoleDialog console;
    return &console;
  }();
  return *dialog;
}

}  // namespace platform
