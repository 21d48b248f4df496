/*
 * Pins the exact command line for each mix of switches, then checks FitsInQuotes against a real
 * split of the built line, so the check and the builder have to agree.
 */
#include "jobrunner/registration_command.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace jobrunner {
namespace {

// Ends in a blank, and the builder adds its own before regsvr32.exe, hence the two blanks after /c
// in the expected lines.
constexpr char kPrefix[] = "C:\\WINDOWS\\system32\\cmd.exe /c ";

TEST(RegistrationCommandTest, CommandLines) {
  struct Case {
    const char* target;
    bool silent;
    bool unregister;
    const char* line;
  };
  const Case cases[] = {
      {"Lib\\Player.dll", true, true, "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe /s /u \"Lib\\Player.dll\""},
      {"Lib\\Player.dll", true, false, "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe /s \"Lib\\Player.dll\""},
      {"Lib\\Player.dll", false, true, "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe /u \"Lib\\Player.dll\""},
      {"Lib\\Player.dll", false, false, "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe \"Lib\\Player.dll\""},
      {"C:\\Program Files\\My App\\x.ocx", false, false,
       "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe \"C:\\Program Files\\My App\\x.ocx\""},
      {"x.dll", true, false, "C:\\WINDOWS\\system32\\cmd.exe /c  regsvr32.exe /s \"x.dll\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegistrationCommandLine(kPrefix, c.target, c.silent, c.unregister), c.line);
  }
  // Without an interpreter the line names none.
  EXPECT_EQ(RegistrationCommandLine(" /c ", "x.dll", false, false), " /c  regsvr32.exe \"x.dll\"");
}

TEST(RegistrationCommandTest, TargetsThatFitInQuotes) {
  struct Case {
    const char* target;
    bool fits;
  };
  // Blanks, semicolons and equals signs may stand inside the quotes. Two backslashes at the end do
  // not fit either: before the closing quote they shrink to one, so the word that arrives is
  // shorter than the target.
  const Case cases[] = {
      {"Lib\\Player.dll", true},
      {"C:\\Program Files\\x.ocx", true},
      {"a;b=c.dll", true},
      {"x.dll\" & del *.*", false},
      {"\"x.dll\"", false},
      {"Lib\\", false},
      {"Lib\\\\", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsInQuotes(c.target), c.fits) << c.target;
    // What fits reaches the registration program as its last word, unchanged;
    // what does not would not.
    std::string line = RegistrationCommandLine(kPrefix, c.target, false, false);
    std::vector<std::string> words = platform::SplitCommandLine(line);
    // The comparison works both ways: a refused target that still came through whole fails here,
    // just as an accepted one that did not.
    EXPECT_EQ(words.back() == c.target, c.fits) << c.target;
  }
}

}  // namespace
}  // namespace jobrunner
