#include <gtest/gtest.h>

#include "launcher/launcher_harness.h"

namespace launcher {
namespace {

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    h_.drives().Write("C:\\Games\\A\\Game.adf", "game");
  }

  // Runs LaunchGame on a loaded game and returns the log after the banner.
  std::vector<std::string> Launch(int32_t emu, Truth wait, Truth launch_flag = kTrue,
                                  const std::string& file = "A\\Game.adf") {
    LauncherHarness::Result r = h_.RunStages([&](Launcher& l) {
      LauncherState& s = l.mutable_state();
      s.DatabaseName = "Vantorra Amiga";
      s.Params.Wait = wait;
      s.ReZipGames = kTrue;
      s.ReZipAsk = kFalse;
      s.ReZipNotify = kTrue;
      s.ReZipLegacy = kFalse;
      s.ReZipAdditional = kReZipZip;
      s.TempFolder = {"C:\\Tembrel\\", "C:\\Tembrel", kFixed};
      s.GamePaths = {{"C:\\Games\\", "C:\\Games", kFixed}};
      s.GamePathCount = 1;
      s.ValidGamePathFound = kTrue;
      GameRecord& g = s.Game;
      g.LaunchFlag = launch_flag;
      g.FileName = file;
      g.FileToRun = "Run.adf";
      g.FilenameIndex = 3;
      g.PlayersFrom = 1;
      g.PlayersTo = 4;
      g.Control = 2;
      g.Comment = "c";
      g.V_Comment = "v";
      g.V_PalNTSC = 1;
      g.V_TrueDriveEmu = kTrue;
      g.Zandrel = "Cart=x.crt";
      l.LaunchGame(emu);
      l.QuitLauncher();
    });
    exit_code_ = r.exit_code;
    return std::vector<std::string>(r.log.begin() + 2, r.log.end());
  }
  LauncherHarness h_;
  int exit_code_ = -1;
};

TEST_F(LaunchTest, CallsTheEngineInOrderAndReleasesItBeforeLogging) {
  for (Truth wait : {kFalse, kTrue}) {
    h_.engine.calls.clear();
    std::vector<std::string> log = Launch(-1, wait);
    std::vector<std::string> want = {"SetInitialSwitch(-1)", "SetDatabaseName(Vantorra Amiga)", "SetReZipNotify(-1)",
                                     "SetReZipOptions(-1,0,1)", "SetReZipLegacy(0)"};
    if (wait) want.push_back("SetWaitForExit(-1)");
    want.push_back("RunGame(-1|C:\\Games\\A\\Game.adf|3|Run.adf|C:\\Tembrel|-1|1|4|2|c|v|1|-1|Cart=x.crt)");
    want.push_back("released");
    EXPECT_EQ(h_.engine.calls, want);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "--> Attempting to launch found game file [C:\\Games\\A\\Game.adf] in emulator [-1]",
                       "--> Game Launched by ZANDREL - no errors reported", "Bye!"}));
    EXPECT_EQ(exit_code_, 0);
  }
}

TEST_F(LaunchTest, EngineErrorTextFailsTheRun) {
  h_.engine.result = " ";
  std::vector<std::string> log = Launch(2, kFalse);
  EXPECT_EQ(log[0], "--> Attempting to launch found game file [C:\\Games\\A\\Game.adf] in emulator [2]");
  EXPECT_EQ(log[1], "--> ZANDREL failed running game [C:\\Games\\A\\Game.adf]:  ");
  EXPECT_EQ(h_.engine.calls.back(), "released");
  EXPECT_EQ(exit_code_, 1);
}

TEST_F(LaunchTest, NothingIsStartedForAGameThatCannotBeLaunched) {
  struct Case {
    Truth flag;
    std::string file;
    std::deque<platform::DialogAnswer> answers;
    std::string line;
  } cases[] = {
      {kFalse, "A\\Game.adf", {}, "--> Gamefile [A\\Game.adf] not found in any of your game paths: "},
      {kTrue, "Missing.adf", {},
       "--> Gamefile [Missing.adf] not located: The file was not found in any of your Game Paths!"},
  };
  for (const Case& c : cases) {
    h_.engine.calls.clear();
    std::vector<std::string> log = Launch(-1, kTrue, c.flag, c.file);
    EXPECT_EQ(log, (std::vector<std::string>{c.line, "Bye!"}));
    EXPECT_TRUE(h_.engine.calls.empty());
    EXPECT_EQ(exit_code_, 1);
  }
}

TEST(Launch, AbortedMediaPromptIsLogged) {
  SKIP_WITHOUT_TEST_DRIVES();
  LauncherHarness h;
  h.drives().Use('E', platform::kDriveRemovable);
  LauncherHarness::Result r = h.RunStages([&](Launcher& l) {
    LauncherState& s = l.mutable_state();
    s.GamePaths = {{"E:\\", "E:\\", kRemovable}};
    s.GamePathCount = 1;
    s.ValidGamePathFound = kTrue;
    s.RequestGameDeviceInsert = kTrue;
    s.Game.LaunchFlag = kTrue;
    s.Game.FileName = "Disk1.adf";
    l.LaunchGame(-1);
  });
  EXPECT_EQ(r.log[r.log.size() - 2], "--> Launching game  [Disk1.adf] was aborted by user");
  EXPECT_TRUE(h.engine.calls.empty());
}

}  // namespace
}  // namespace launcher
