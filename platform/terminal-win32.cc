#include "platform/terminal.h"

#include <io.h>

#include "platform/windows_api.h"

namespace platform {

namespace {

// The console behind a stream, or nullptr when it goes to a file or a pipe.
HANDLE ConsoleOf(FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

bool IsTerminal(FILE* stream) { return ConsoleOf(stream) != nullptr; }

size_t TerminalColumns(FILE* stream) {
  HANDLE console = ConsoleOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console || !GetConsoleScreenBufferInfo(console, &info)) return 0;
  return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace platform
