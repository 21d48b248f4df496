/*
 * Checks how SplitCommandLine cuts a Windows command line into words, by a table of lines and the
 * words wanted, and how StartProgram reports exit codes and failures and keeps our open files from
 * the child.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  // The lines are C++ literals, so each backslash of the real line is written twice. Within quotes
  // a doubled quote gives one quote, a quoted nothing is an empty word, and a quote left open runs
  // to the end. Leading blanks are skipped, so " /c  x" starts with "/c", not with an empty
  // program name.
  struct Case {
    std::string line;
    Args want;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"C:\\WINDOWS\\cmd.exe /c  regsvr32.exe /s /u \"Lib\\Player.dll\"",
       {"C:\\WINDOWS\\cmd.exe", "/c", "regsvr32.exe", "/s", "/u", "Lib\\Player.dll"}},
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},      // 3 backslashes + quote: one backslash, literal quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2 backslashes + quote: one backslash, quote ends
      {"p a\\b\\c", {"p", "a\\b\\c"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"", {"p", ""}},
      {"p\ta\t\tb", {"p", "a", "b"}},
      {"p \"unclosed arg", {"p", "unclosed arg"}},
      {"\"unclosed program", {"unclosed program"}},
      {" /c  x", {"/c", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.line;
}

TEST(StartProgram, RunsWithoutAShellAndReportsFailures) {
  std::string error;
  std::optional<Process> p = StartProgram("/bin/sh", {"-c", "exit 7"}, "", &error);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Wait(), 7);

  EXPECT_FALSE(StartProgram("/nonexistent/program", {}, "", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(StartProgram("/", {}, "", &error));
  EXPECT_FALSE(StartProgram("/etc/hostname", {}, "", &error));
}

TEST(StartProgram, ChildDoesNotInheritOurOpenFiles) {
  int fd = open("/proc/self/exe", O_RDONLY);  // no close-on-exec, like a library's handle
  ASSERT_GE(fd, 3);
  std::string error;
  std::optional<Process> p = StartProgram("/usr/bin/test", {"-e", "/proc/self/fd/" + std::to_string(fd)}, "", &error);
  ASSERT_TRUE(p) << error;
  // 1 is the answer of `test` for a path that does not exist; 0 would mean the child had the
  // descriptor open.
  EXPECT_EQ(p->Wait(), 1);
  close(fd);
}

}  // namespace
}  // namespace platform
