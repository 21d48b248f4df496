// Quorvel on Windows with the product's own components registered: a
// stand-in automation server (automation_server.cc) entered under both
// class identifiers by Brindlow's reg= job through the real regsvr32,
// recording every call with its arguments' kinds and answering as each test
// asks. Each test removes the registration again at its end.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e_support.h"

namespace {

std::string Backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Only membership counts here; the order of the calls is checked against each test's own list.
const char* const kEngineOperations[] = {"SetInitialSwitch", "SetDatabaseName", "SetReZipNotify", "SetReZipOptions",
                                         "SetReZipLegacy",   "SetWaitForExit",  "RunGame"};

class ProductComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel.exe"), "Launcher/Quorvel.exe");
    dir_.CopyProgram(e2e::BuiltProgram("record_args.exe"), "Launcher/record_args.exe");
    brindlow_ = dir_.CopyProgram(e2e::BuiltProgram("Brindlow.exe"), "Jobs/Brindlow.exe");
    // The name and folder match the "Lib\Server.dll" that Jobs writes into the job file.
    dir_.CopyProgram(e2e::BuiltProgram("automation_server.dll"), "Jobs/Lib/Server.dll");
    dir_.Write("Launcher/Db/Db.mdb", e2e::ReadFile(std::string(FIXTURES_DIR) + "/games.mdb"));
    // The first folder is missing: only the component's answer names the real one.
    dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + Backslashes(dir_ / "Nowhere") + "\r\n");
    // These settings come back in the engine calls: ReZipNotify=0 is expected as VT_BOOL=0 and
    // ReZipLegacy=1 as VT_BOOL=-1.
    dir_.Write("Launcher/Db/Settings.ini",
               "[General]\r\nReZipGames=1\r\nReZipAsk=0\r\nReZipNotify=0\r\nReZipLegacy=1\r\nReZipAdditional=1\r\n");
    // If the launcher starts this emulator itself, the recorder leaves a file at emulator_; its
    // presence or absence tells whose engine ran the game.
    dir_.Write("Launcher/Db/Emulators.ini",
               "[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Recorder\r\nProgram=.\\record_args.exe\r\n"
               "Arguments=\"%ROM%\"\r\n");
    dir_.Write("Games/Gamma.adf", "gamma");
    dir_.Write("Launcher/Vantorra.ini", "[Paths]\r\nTembrel=" + temp_ + "\r\n");
    dir_.Write("Temp/.keep", "");
    // The server is loaded into the launcher's process, so variables set for the launcher reach
    // it.
    env_["STANDIN_RECORD"] = calls_;
    env_["STANDIN_INI_Games_1"] = games_;
  }
  // Left in place, the registration would reach later tests, such as the one that starts out
  // unregistered.
  void TearDown() override {
    if (registered_) Jobs("unreg");
  }

  // Brindlow registers or unregisters the stand-in.
  void Jobs(const std::string& kind) {
    dir_.Write("Jobs/Brindlow.ini", "[Settings]\r\nmode=silent\r\n[Files]\r\n" + kind + "=Lib\\Server.dll\r\n");
    e2e::RunOptions options;
    options.folder = dir_ / "Jobs";
    options.timeout_ms = 60000;
    e2e::RunResult r = e2e::Run(brindlow_, options);
    // A failed assertion leaves only this helper, not the calling test, and registered_ then keeps
    // its former value.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    registered_ = kind == "reg";
  }
  void Register() { Jobs("reg"); }

  // Works on a copy of env_, so RECORD_ARGS_TO is set for this run alone. The input holds the
  // answers to the launcher's prompts, one per line.
  e2e::RunResult Quorvel(const std::vector<std::string>& args, const std::string& input = "") {
    e2e::RunOptions options;
    options.args = args;
    options.set_env = env_;
    options.set_env["RECORD_ARGS_TO"] = emulator_;
    options.input = input;
    options.folder = dir_.path();
    return e2e::Run(quorvel_, options);
  }
  std::vector<std::string> Log() { return e2e::Lines(e2e::ReadLog(dir_ / "Launcher/Quorvel.log")); }
  // The stand-in's calls, one line each.
  std::vector<std::string> Calls() { return e2e::Lines(e2e::ReadFile(calls_), "\n"); }
  std::vector<std::string> EngineCalls() {
    std::vector<std::string> engine;
    for (const std::string& call : Calls()) {
      // The name ends at the first tab; a call without arguments has none, and the whole line is
      // then the name.
      const std::string name = call.substr(0, call.find('\t'));
      if (std::find(std::begin(kEngineOperations), std::end(kEngineOperations), name) != std::end(kEngineOperations)) {
        engine.push_back(call);
      }
    }
    return engine;
  }
  // Compares the whole line, so a right value passed as another kind does not match.
  bool Called(const std::string& call) {
    std::vector<std::string> calls = Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  // Members are initialized in the order they are declared: dir_ must come before the paths built
  // from it, and games_ before game_.
  e2e::TempFolder dir_;
  std::string quorvel_;
  std::string brindlow_;
  std::string calls_ = dir_ / "calls.txt";
  std::string emulator_ = dir_ / "emulator";
  std::string games_ = Backslashes(dir_ / "Games");
  std::string temp_ = Backslashes(dir_ / "Temp");
  std::string game_ = games_ + "\\Gamma.adf";
  std::map<std::string, std::string> env_;
  bool registered_ = false;
};

TEST_F(ProductComponentsTest, EngineGetsEachOperationInOrderWithItsArgumentKinds) {
  Register();
  for (bool wait : {false, true}) {
    std::filesystem::remove(calls_);
    std::vector<std::string> args = {"db=Db", "id=3", "emu=2"};
    if (wait) args.push_back("wait=1");
    e2e::RunResult r = Quorvel(args);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> want = {
        "SetInitialSwitch\tVT_BOOL=-1",
        "SetDatabaseName\tVT_BYREF|VT_VARIANT>VT_BSTR=Db",
        "SetReZipNotify\tVT_BOOL=0",
        "SetReZipOptions\tVT_BOOL=-1\tVT_BOOL=0\tVT_BYREF|VT_I4=1",
        "SetReZipLegacy\tVT_BOOL=-1",
    };
    // Waiting adds exactly one call, just before RunGame; without wait=1 it must be absent.
    if (wait) want.push_back("SetWaitForExit\tVT_BOOL=-1");
    // Plain values, values by reference and variants by reference are told apart here, and empty
    // text shows as nothing after the equals sign.
    want.push_back("RunGame\tVT_I4=2\tVT_BYREF|VT_BSTR=" + game_ + "\tVT_I4=0\tVT_BYREF|VT_BSTR=\tVT_BYREF|VT_BSTR=" +
                   temp_ +
                   "\tVT_BOOL=-1\tVT_I4=1\tVT_I4=2\tVT_BYREF|VT_VARIANT>VT_I4=0\tVT_BYREF|VT_VARIANT>VT_BSTR=Comment 3"
                   "\tVT_BYREF|VT_VARIANT>VT_BSTR=\tVT_BYREF|VT_VARIANT>VT_I4=1\tVT_BOOL=-1"
                   "\tVT_BYREF|VT_VARIANT>VT_BSTR=Key=Value 3");
    // Comparing whole lists also catches a missing, repeated or extra engine call.
    EXPECT_EQ(EngineCalls(), want) << wait;
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "--> Attempting to launch found game file [" + game_ + "] in emulator [2]");
    EXPECT_EQ(log[log.size() - 2], "--> Game Launched by ZANDREL - no errors reported");
    // The product's engine started it, not ours.
    EXPECT_FALSE(e2e::FileExists(emulator_));
  }
  // The support component, with its own argument kinds.
  const std::string launcher = Backslashes(dir_ / "Launcher");
  // These look at the last pass, the one with wait=1, as each pass starts a new record. Their
  // order is not checked.
  EXPECT_TRUE(Called("FileExists\tVT_BSTR=" + launcher + "\\Quorvel.log\tVT_I4=0\tVT_BSTR=Vantorra Launcher"));
  EXPECT_TRUE(Called("ReadIniValue\tVT_BYREF|VT_BSTR=General\tVT_BYREF|VT_BSTR=ReZipGames\tVT_BYREF|VT_BSTR=0"
                     "\tVT_BYREF|VT_BSTR=" + launcher + "\\Db\\Settings.ini"));
  EXPECT_TRUE(Called("FolderExists\tVT_BSTR=" + games_));
  EXPECT_TRUE(Called("GetText\tVT_BYREF|VT_BSTR=Error Messages\tVT_BYREF|VT_BSTR=Error_FileNotFound"
                     "\tVT_BYREF|VT_BSTR=The file was not found!"));
}

TEST_F(ProductComponentsTest, EngineResultAndFailuresEndTheRun) {
  Register();
  struct Case {
    std::map<std::string, std::string> env;
    std::string line;  // the last line before "Bye!", or its start
  } cases[] = {
      {{{"STANDIN_RESULT", " "}}, "--> ZANDREL failed running game [" + game_ + "]:  "},
      {{{"STANDIN_FAIL", "SetReZipOptions"}},
       "--> Error in Form_Load(): Automation error in SetReZipOptions (0x80004005)  [440, "},
      {{{"STANDIN_FAIL", "RunGame"}, {"STANDIN_FAIL_TEXT", "No emulator for this game"}},
       "--> Error in Form_Load(): No emulator for this game  [440, "},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.env) env_[name] = value;
    e2e::RunResult r = Quorvel({"db=Db", "id=3"});
    // Removed again so that the next case does not inherit this one's result or failure.
    for (const auto& [name, value] : c.env) env_.erase(name);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    // Only the start is compared, as the expected text may stop before the end of the line.
    EXPECT_EQ(log[log.size() - 2].substr(0, c.line.size()), c.line);
    EXPECT_EQ(log.back(), "Bye!");
  }
}

TEST_F(ProductComponentsTest, SupportTextsAndAnswersReachTheGameLocation) {
  Register();
  // Key 1 is still answered by STANDIN_INI_Games_1, while key 2 has no such variable and is read
  // from this file.
  dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + Backslashes(dir_ / "Nowhere") + "\r\n2=E:\\\r\n");
  // Gamma.adf does exist in the games folder; hiding it makes the search go on to E: and its
  // prompt.
  env_["STANDIN_MISSING"] = "Gamma.adf";
  env_["STANDIN_TEXT_Error_FileNotFound"] = "Bitte die Diskette einlegen";
  env_["STANDIN_TEXT_Error_FileNotInGamePaths"] = "Nirgends zu finden";
  e2e::RunResult r = Quorvel({"db=Db", "id=3"}, "ignore\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "--> Gamefile [Gamma.adf] not located: Nirgends zu finden");
  // The removable drive's prompt in the component's words.
  EXPECT_NE(r.err.find("Bitte die Diskette einlegen"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'E:\\Gamma.adf'"), std::string::npos) << r.err;
}

TEST_F(ProductComponentsTest, OursWithoutRegistrationOrWhenTheSettingSaysSo) {
  // Unregistered, the stand-in's answer for the game folder is not there.
  dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + games_ + "\r\n");
  // The unregistered pass has to come first, because Register stays in force until TearDown.
  for (bool registered : {false, true}) {
    if (registered) {
      Register();
      dir_.Write("Launcher/Vantorra.ini", "[Paths]\r\nTembrel=" + temp_ + "\r\n[Quorvel]\r\nComponents=own\r\n");
    }
    // A record left by the first pass would otherwise let the second succeed without starting
    // anything.
    std::filesystem::remove(emulator_);
    e2e::RunResult r = Quorvel({"db=Db", "id=3", "wait=1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "--> Game Launched by ZANDREL - no errors reported");
    std::vector<std::string> rec = e2e::RecordedFields(emulator_);
    ASSERT_GE(rec.size(), 2u) << registered;
    EXPECT_EQ(rec[1], game_);
    EXPECT_FALSE(e2e::FileExists(calls_)) << registered;
  }
}

}  // namespace
