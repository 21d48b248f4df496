#include "launcher/failure_notice.h"

#include <gtest/gtest.h>

#include "launcher/launcher_harness.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

TEST(FailureNotice, OnlyADesktopRunWithoutATerminalIsNotified) {
  struct Case {
    bool input_terminal, error_terminal, display;
    const char* setting;
    bool want;
  } cases[] = {
      {false, false, true, "", true},        // a desktop entry or a frontend
      {false, false, true, "1", true},
      {false, false, true, "0", false},      // turned off
      {false, false, false, "", false},      // no desktop to show it on
      {true, false, true, "", false},        // typed at a terminal, errors to a file
      {false, true, true, "", false},        // the terminal shows the line already
      {true, true, true, "", false},
  };
  for (const Case& c : cases) {
    const platform::DesktopSession session{c.input_terminal, c.error_terminal, c.display};
    EXPECT_EQ(FailureNoticeWanted(session, c.setting), c.want)
        << c.input_terminal << c.error_terminal << c.display << " [" << c.setting << "]";
  }
}

// The run reads the setting from Vantorra.ini beside it, and the notice
// carries the failure line and the log's place.
TEST(FailureNotice, FailedRunIsNotifiedUnlessVantorraIniTurnsItOff) {
  SKIP_WITHOUT_TEST_DRIVES();
  for (const char* ini : {"", "[Quorvel]\r\nDesktopNotifications=1\r\n", "[Quorvel]\r\nDesktopNotifications=0\r\n"}) {
    LauncherHarness h;
    if (*ini) h.Write("Vantorra.ini", ini);
    h.session = {false, false, true};
    std::vector<std::string> notified;
    h.notify_failure = [&](const std::string& line, const std::string& log_host_path) {
      notified.push_back(line);
      EXPECT_EQ(log_host_path, h.ProgramFile("Quorvel.log"));
    };
    LauncherHarness::Result r = h.Run("db=Missing id=1");
    EXPECT_EQ(r.exit_code, 1);
    const std::vector<std::string> want = {"Database: [C:\\Tools\\Launcher\\Missing\\Missing.mdb] not found"};
    EXPECT_EQ(notified, std::string(ini).find("=0") == std::string::npos ? want : std::vector<std::string>{})
        << ini;
  }
}

}  // namespace
}  // namespace launcher
