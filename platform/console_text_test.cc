#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/terminal.h"
#include "platform/test_folder.h"

namespace platform {
namespace {

TEST(ConsoleText, EveryLineEndsCrLfOnce) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"Usage:\r\n\r\nrest\n", "Usage:\r\n\r\nrest\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"already doubled\r\r\n", "already doubled\r\n"},
      {"\rdrawn over", "\rdrawn over"},   // a progress line stays one line
      {"ends in CR\r", "ends in CR\r"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithCrLf(c.text), c.want) << c.text;
}

// A file or pipe gets UTF-8 bytes: as they are on POSIX, with CR LF on
// Windows, where text-mode output would have made "\r\n" CR CR LF.
TEST(ConsoleText, AFileGetsUtf8Lines) {
  TestFolder t;
  FILE* file = std::fopen((t / "out").c_str(), "w");
  ASSERT_TRUE(file);
  EXPECT_FALSE(IsTerminal(file));
  std::fputs("before ", file);  // what the stream holds goes first
  WriteText(file, "Fr\xC3\xBCh\r\n\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\n");
  TextStream(file) << "in " << "pieces\n" << "no end yet";
  TextStream(file).flush();
  std::fclose(file);
#ifdef _WIN32
  EXPECT_EQ(ReadHostFile(t / "out"),
            "before Fr\xC3\xBCh\r\n\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\r\nin pieces\r\nno end yet");
#else
  EXPECT_EQ(ReadHostFile(t / "out"), "before Fr\xC3\xBCh\r\n\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\nin pieces\nno end yet");
#endif
}

}  // namespace
}  // namespace platform
