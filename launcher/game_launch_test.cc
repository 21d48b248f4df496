/*
 * Runs LaunchGame inside the launcher harness and checks the log, the exit code and the calls made
 * on the launch engine. A fixture fills the launcher's state with one fixed folder and one game
 * record, then launches with the values a test chooses. The first tests use the harness's
 * recording engine; a derived fixture puts the product engine over a recording automation object
 * instead, so that argument kinds and by-reference addresses can be compared. Recorded calls
 * outlast a single launch, so the loops clear them before each pass.
 */
#include <gtest/gtest.h>

#include "launcher/components/product_launch_engine.h"
#include "launcher/components/recording_automation_object.h"
#include "launcher/launcher_harness.h"
#include "launcher/runtime_error.h"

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
      // The initializer order is Path, FullPath, drive class. Path ends in a backslash because
      // file names are appended to it directly; FullPath has none, and it is the form RunGame
      // receives for the temp folder.
      s.TempFolder = {"C:\\Tembrel\\", "C:\\Tembrel", kFixed};
      s.GamePaths = {{"C:\\Games\\", "C:\\Games", kFixed}};
      // The count is held apart from the vector and has to agree with it: LocateGameFile loops up
      // to the count, and at 0 it reports that no paths are set up.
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
      // Catching the error inside the stage keeps its text for the test and lets the run go on to
      // QuitLauncher.
      try {
        l.LaunchGame(emu);
      } catch (const RuntimeError& e) {
        raised_ = e.description() + " [" + std::to_string(e.number()) + "]";
      }
      l.QuitLauncher();
    });
    exit_code_ = r.exit_code;
    // Drops the two banner lines, so log[0] is the first line LaunchGame wrote. The log must hold
    // at least two lines for this range to be valid.
    return std::vector<std::string>(r.log.begin() + 2, r.log.end());
  }
  LauncherHarness h_;
  int exit_code_ = -1;
  std::string raised_;  // the error LaunchGame raised: "description [number]"
};

TEST_F(LaunchTest, CallsTheEngineInOrderAndReleasesItBeforeLogging) {
  for (Truth wait : {kFalse, kTrue}) {
    h_.engine.calls.clear();
    std::vector<std::string> log = Launch(-1, wait);
    // A Truth is recorded as -1 for true and 0 for false, so (-1,0,1) means ReZipGames on,
    // ReZipAsk off and kReZipZip.
    std::vector<std::string> want = {"SetInitialSwitch(-1)", "SetDatabaseName(Vantorra Amiga)", "SetReZipNotify(-1)",
                                     "SetReZipOptions(-1,0,1)", "SetReZipLegacy(0)"};
    if (wait) want.push_back("SetWaitForExit(-1)");
    // The first -1 is the emulator index; the later ones are the constant kTrue and
    // V_TrueDriveEmu.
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
  // A lone space shows that the result is tested for emptiness only and is not trimmed. The logged
  // line therefore ends in two spaces, one from the message and one from the engine.
  h_.engine.result = " ";
  std::vector<std::string> log = Launch(2, kFalse);
  EXPECT_EQ(log[0], "--> Attempting to launch found game file [C:\\Games\\A\\Game.adf] in emulator [2]");
  EXPECT_EQ(log[1], "--> ZANDREL failed running game [C:\\Games\\A\\Game.adf]:  ");
  EXPECT_EQ(h_.engine.calls.back(), "released");
  EXPECT_EQ(exit_code_, 1);
}

// The first case fails on the launch flag although its file exists; the second passes the flag but
// names a file the folder lacks. The folder is on a fixed drive, so no media prompt comes up in
// either.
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

// The product's engine through automation: each operation by name, every
// argument in the kind the engine declares, the launcher's own fields passed
// where it takes them by reference.
class ProductEngineLaunchTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // Each launch gets a new engine, but all of them record into product_, which belongs to the
    // fixture and so can still be read after the engine is gone.
    h_.create_launch_engine = [this](const LauncherState&) {
      return std::make_unique<ProductLaunchEngine>(std::make_unique<RecordingAutomationObject>(&product_));
    };
    // The addresses are only compared, never dereferenced, so they may be kept after the run. They
    // are listed in the order in which the engine calls pass these fields.
    h_.inspect = [this](const LauncherState& s) {
      fields_ = {&s.DatabaseName,         &s.ReZipAdditional, &s.TempFolder.FullPath, &s.Game.Control,
                 &s.Game.Comment,         &s.Game.V_Comment,  &s.Game.V_PalNTSC,      &s.Game.Zandrel};
    };
  }
  RecordingAutomationObject::Log product_;
  std::vector<const void*> fields_;
};

TEST_F(ProductEngineLaunchTest, CallsEachOperationWithItsArgumentKinds) {
  for (Truth wait : {kFalse, kTrue}) {
    product_ = {};
    std::vector<std::string> log = Launch(-1, wait);
    // The prefix gives the argument's kind, and an & marks one passed by reference: bool:-1 is a
    // value, while var&bstr is a variant referring to a string.
    std::vector<std::string> want = {"SetInitialSwitch(bool:-1)", "SetDatabaseName(var&bstr:Vantorra Amiga)",
                                     "SetReZipNotify(bool:-1)", "SetReZipOptions(bool:-1,bool:0,i4&:1)",
                                     "SetReZipLegacy(bool:0)"};
    if (wait) want.push_back("SetWaitForExit(bool:-1)");
    want.push_back(
        "RunGame(i4:-1,bstr&:C:\\Games\\A\\Game.adf,i4:3,bstr&:Run.adf,bstr&:C:\\Tembrel,bool:-1,i4:1,i4:4,"
        "var&i4:2,var&bstr:c,var&bstr:v,var&i4:1,bool:-1,var&bstr:Cart=x.crt)");
    EXPECT_EQ(product_.calls, want);
    EXPECT_TRUE(product_.released);
    EXPECT_EQ(log.back(), "Bye!");
    EXPECT_EQ(exit_code_, 0);
    // By reference: the fields themselves (RunGame's game path and file to
    // run are the routine's own working values, so not among them).
    ASSERT_EQ(product_.referred.size(), 10u);
    // References are recorded in call order: 0 is the database name, 1 ReZipAdditional, 2 the game
    // path, 3 the file to run, 4 the temp folder, and 5 to 9 the game's own fields. Leaving out 2
    // and 3 gives the eight entries of fields_.
    std::vector<const void*> fields(product_.referred.begin(), product_.referred.begin() + 2);
    fields.push_back(product_.referred[4]);
    fields.insert(fields.end(), product_.referred.begin() + 5, product_.referred.end());
    EXPECT_EQ(fields, fields_);
  }
}

TEST_F(ProductEngineLaunchTest, ResultTextIsTheEnginesAndItsFailuresAreRaised) {
  using Failure = platform::AutomationOutcome::Failure;
  // Result text is logged as a failed run, while an automation failure surfaces as a RuntimeError
  // with its number in brackets. For a failed call, the description replaces the generic text when
  // there is one.
  struct Case {
    Failure failure;
    // Unsigned because codes such as 0x80004005 exceed the int32_t range and would be a narrowing
    // error in the braces; they are cast when the answer is filled in.
    uint32_t status;
    std::string description;
    std::string text;
    std::string outcome;  // the last log line, or the error raised
  } cases[] = {
      {Failure::kNone, 0, "", " ", "--> ZANDREL failed running game [C:\\Games\\A\\Game.adf]:  "},
      {Failure::kNone, 0, "", "No emulator 2", "--> ZANDREL failed running game [C:\\Games\\A\\Game.adf]: No emulator 2"},
      {Failure::kCallFailed, 0x80004005, "", "", "Automation error in RunGame (0x80004005) [440]"},
      {Failure::kCallFailed, 0x80020009, "Emulator list unreadable", "", "Emulator list unreadable [440]"},
      {Failure::kUnknownName, 0x80020006, "", "", "Object doesn't support this property or method (RunGame) [438]"},
      {Failure::kTypeMismatch, 0x80020005, "", "", "Type mismatch (RunGame) [13]"},
      {Failure::kNullResult, 0, "", "", "Invalid use of Null (RunGame) [94]"},
  };
  for (const Case& c : cases) {
    product_ = {};
    // Launch sets raised_ on an error but does not clear it, so an earlier case's text would
    // otherwise be taken for this one's outcome.
    raised_.clear();
    platform::AutomationOutcome& answer = product_.answers["RunGame"];
    answer.failure = c.failure;
    answer.status = static_cast<int32_t>(c.status);
    answer.description = c.description;
    answer.text = c.text;
    std::vector<std::string> log = Launch(2, kFalse);
    // Without a raised error the outcome is the line before the closing "Bye!", hence size() - 2.
    EXPECT_EQ(raised_.empty() ? log.at(log.size() - 2) : raised_, c.outcome);
    // Released before the result is logged, and on the way out of an error.
    EXPECT_TRUE(product_.released);
  }
}

// Drive E: is removable and lacks the file, so LocateGameFile prompts. No answer is scripted, and
// the default answer, Abort, ends the launch before an engine is created.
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
