/*
 * Writes through a stream opened on the real console and reads the screen cells back, so the check
 * covers what is displayed and not which bytes were sent. The cursor position taken before the
 * write says where to read.
 */
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console_text.h"
#include "platform/terminal.h"
#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

// A console shows the characters themselves, not UTF-8 bytes read in the
// OEM code page ("FrÃ¼h").
TEST(ConsoleTextWin32, AConsoleShowsTheCharacters) {
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  // A process without a console gets one of its own; if that fails too, the test is skipped.
  if (console == INVALID_HANDLE_VALUE && AllocConsole()) {
    console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  }
  CONSOLE_SCREEN_BUFFER_INFO before;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &before)) {
    GTEST_SKIP() << "no console to write to here";
  }
  // The descriptor takes over the handle, and the stream the descriptor: fclose at the end closes
  // all three.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY);
  ASSERT_GE(fd, 0);
  FILE* stream = _fdopen(fd, "w");
  ASSERT_TRUE(stream);
  EXPECT_TRUE(IsTerminal(stream));
  const std::string text = "Fr\xC3\xBCh \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";
  WriteText(stream, text + "\r\n");
  // Sized in UTF-16 units, here 9, which leaves the line end out of the comparison.
  std::wstring shown(Wide(text).size(), L'\0');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                          before.dwCursorPosition, &read));
  shown.resize(read);
  EXPECT_EQ(Utf8(shown), text);
  std::fclose(stream);
}

}  // namespace
}  // namespace platform
