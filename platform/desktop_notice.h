// A desktop notice: a short message the session's notification service
// shows beside whatever runs, for a program that a desktop entry or a
// frontend started without a terminal, where standard error is seen by no
// one. It asks nothing and never holds the program up.
#pragma once

#include <string>

namespace platform {

// What tells a run from a desktop apart from one at a terminal.
struct DesktopSession {
  bool input_terminal = false;  // standard input is a terminal
  bool error_terminal = false;  // standard error is a terminal
  bool display = false;         // DISPLAY or WAYLAND_DISPLAY names a display
};

DesktopSession CurrentDesktopSession();

// Hands the notice to the session's notification service and returns once it
// is sent, or after about a second at most; no answer is waited for. Without
// a notification service, a session bus or the module that talks to it,
// nothing happens and nothing is reported. On Windows nothing happens.
void SendDesktopNotice(const std::string& summary, const std::string& body);

}  // namespace platform
