#include "platform/console_text.h"

#include <io.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/file_system-win32.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

namespace {

bool ToConsole(HANDLE console, const std::wstring& text) {
  for (size_t at = 0; at < text.size();) {
    size_t piece = std::min<size_t>(text.size() - at, 8192);
    // A character in two halves goes in one piece.
    if (piece < text.size() - at && text[at + piece - 1] >= 0xD800 && text[at + piece - 1] < 0xDC00) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace

void WriteText(FILE* stream, std::string_view text) {
  std::fflush(stream);
  const int fd = _fileno(stream);
  if (fd < 0) return;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
  const std::string lines = WithCrLf(text);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    ToConsole(handle, Wide(lines));
  } else {
    // Straight to the handle: the C library's text mode would add a CR
    // before the LF of every CR LF.
    std::string ignored;
    WriteWhole(handle, lines.data(), lines.size(), std::nullopt, &ignored);
  }
}

}  // namespace platform
