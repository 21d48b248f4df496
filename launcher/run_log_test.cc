/*
 * Runs the launcher inside LauncherHarness and checks what a run leaves behind: the log's text,
 * the exit code, the failure callback and the message boxes shown. Run drives a whole start from a
 * command line, while RunStages hands the test a Launcher whose calls it makes itself. Files,
 * folders, links and callbacks are put in place before the run, and the checks read the returned
 * Result and the harness's dialog afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/launcher_harness.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

TEST(RunLog, StartsWithBannerAndTimeAndEndsWithBye) {
  SKIP_WITHOUT_TEST_DRIVES();
  LauncherHarness h;
  h.Write("Quorvel.log", "an old run\r\nmore\r\n");
  LauncherHarness::Result r = h.Run("db=Missing id=1");
  // The checks below index the log directly, and size() - 2 would wrap round on a log of fewer
  // than two entries.
  ASSERT_GE(r.log.size(), 4u);
  EXPECT_EQ(r.log[0], "***** Vantorra Launcher v1.0 *****");
  EXPECT_TRUE(r.log[1].starts_with("Started: ")) << r.log[1];
  // The time differs from run to run, so its length is checked: 9 characters for "Started: " and
  // 19 for the time.
  EXPECT_EQ(r.log[1].size(), 9u + 19u);
  EXPECT_EQ(r.log[2], "--> App Path: [C:\\Tools\\Launcher\\]");
  EXPECT_EQ(r.raw_log.find("an old run"), std::string::npos);
  EXPECT_TRUE(r.raw_log.ends_with("Bye!\r\n"));
  EXPECT_EQ(r.log[r.log.size() - 2],
            "--> Database: [C:\\Tools\\Launcher\\Missing\\Missing.mdb] not found");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(RunLogWriter, WritesLinesAsGivenAndStopsOnlyOnZero) {
  LauncherHarness h;
  LauncherHarness::Result r = h.RunStages([](Launcher& l) {
    l.WriteLog("", 1);
    l.WriteLog("two\r\nlines", -1);
    // A zero as the second argument still writes its line, then ends the run with exit code 1, so
    // the call after it is not reached; 1 and -1 both carry on.
    l.WriteLog("stop here", 0);
    l.WriteLog("never written", 1);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.raw_log.ends_with("--> \r\n--> two\r\nlines\r\n--> stop here\r\nBye!\r\n")) << r.raw_log;
}

TEST(RunLogWriter, OnlyAFailureIsReportedWithTheLogsPlace) {
  SKIP_WITHOUT_TEST_DRIVES();
  struct Case {
    std::string argument_text;
    std::vector<std::string> want;
  } cases[] = {
      {"db=Missing id=1", {"Database: [C:\\Tools\\Launcher\\Missing\\Missing.mdb] not found"}},
      {"db=Missing", {"Missing or invalid id/filename param in command line."}},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    std::vector<std::string> reported;
    h.report_failure = [&](const std::string& line, const std::string& log_host_path) {
      reported.push_back(line);
      EXPECT_EQ(log_host_path, h.ProgramFile("Quorvel.log"));
    };
    LauncherHarness::Result r = h.Run(c.argument_text);
    // Comparing the whole vector also catches a failure that is reported twice.
    EXPECT_EQ(reported, c.want) << c.argument_text;
    EXPECT_EQ(r.log[r.log.size() - 2], "--> " + c.want.back());
  }
  LauncherHarness h;
  bool reported = false;
  h.report_failure = [&](const std::string&, const std::string&) { reported = true; };
  h.RunStages([](Launcher& l) { l.QuitLauncher(); });
  EXPECT_FALSE(reported);
}

TEST(RunLogWriter, NormalStopEndsWithZero) {
  LauncherHarness h;
  LauncherHarness::Result r = h.RunStages([](Launcher& l) {
    l.WriteLog("last stage", 1);
    // Writes the closing Bye! and ends the run with code 0, unlike a WriteLog with 0, which ends
    // it with 1.
    l.QuitLauncher();
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.raw_log.ends_with("--> last stage\r\nBye!\r\n"));
}

TEST(RunLog, UnwritableFolderGivesTheBoxAndNoLog) {
  SKIP_ON_WINDOWS("mode bits are POSIX's");
  if (platform::RunningAsRoot()) GTEST_SKIP() << "root writes everywhere";
  LauncherHarness h;
  platform::SetMode(h.ProgramFile(""), 0555);
  LauncherHarness::Result r = h.Run("db=x id=1");
  // Restored before the checks, because a failed ASSERT below leaves the test at once and would
  // otherwise keep the folder read-only.
  platform::SetMode(h.ProgramFile(""), 0755);
  EXPECT_FALSE(r.log_exists);
  ASSERT_EQ(h.dialog.shown().size(), 1u);
  EXPECT_TRUE(h.dialog.shown()[0].text.starts_with("Could not create Log File. "));
  EXPECT_EQ(h.dialog.shown()[0].icon, platform::DialogIcon::kCritical);
  EXPECT_EQ(r.exit_code, 1);
}

TEST(RunLog, LogPathThatCannotBeReplacedGivesTheBox) {
  LauncherHarness h;
  std::filesystem::create_directories(platform::FsPath(h.ProgramFile("Quorvel.log")));  // a folder in the log's place
  LauncherHarness::Result r = h.Run("db=x id=1");
  ASSERT_EQ(h.dialog.shown().size(), 1u);
  EXPECT_TRUE(h.dialog.shown()[0].text.starts_with("Could not create Log File. ")) << h.dialog.shown()[0].text;
  // The fixed text, then the file it is about.
  EXPECT_TRUE(h.dialog.shown()[0].text.starts_with(
      "Could not create Log File. Path/File access error  [75, 0]\r\n\r\nC:\\Tools\\Launcher\\Quorvel.log"))
      << h.dialog.shown()[0].text;
  EXPECT_EQ(h.dialog.shown()[0].title, "Vantorra Launcher");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(RunLog, LinkInTheLogsPlaceIsReplacedNotFollowed) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  LauncherHarness h;
  std::string victim = h.dir().Write("victim.txt", "keep me");
  ASSERT_TRUE(platform::MakeLink(victim, h.ProgramFile("Quorvel.log")));
  LauncherHarness::Result r = h.Run("db=x id=1");
  // Had the log been written through the link, the banner would have replaced this text.
  EXPECT_EQ(platform::ReadHostFile(victim), "keep me");
  EXPECT_TRUE(r.log_exists);
  EXPECT_EQ(r.log[0], "***** Vantorra Launcher v1.0 *****");
}

}  // namespace
}  // namespace launcher
