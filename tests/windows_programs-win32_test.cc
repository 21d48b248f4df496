// The Windows programs under the system's own drives, interpreter and
// registration tool: Quorvel with game folders on a removable drive (E:) and
// a CD-ROM drive (F:), as the test prefix sets them up, and Brindlow
// registering a real COM server through "%COMSPEC% /c regsvr32.exe".
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/test_registry.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

std::string Backslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// A folder of this test's own on one of the shared drive letters.
class DriveFolder {
 public:
  DriveFolder(char letter, const std::string& name) : path_(std::string(1, letter) + ":\\" + name) {
    fs::create_directories(path_);
  }
  ~DriveFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class WindowsLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = Backslashes(dir_ / "Launcher");
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel.exe"), "Launcher/Quorvel.exe");
    dir_.CopyProgram(e2e::BuiltProgram("record_args.exe"), "Launcher/record_args.exe");
    dir_.Write("Launcher/Db/Db.mdb", e2e::ReadFile(std::string(FIXTURES_DIR) + "/games.mdb"));
    dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + removable_.path() + "\\\r\n2=" + cdrom_.path() +
                                            "\r\n3=" + Backslashes(dir_ / "Games") + "\r\n");
    dir_.Write("Launcher/Db/Emulators.ini",
               "[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Recorder\r\nProgram=.\\record_args.exe\r\n"
               "Arguments=\"%ROM%\" %Key%\r\n[Emulator1]\r\nName=Cartridges\r\nProgram=.\\record_args.exe\r\n"
               "Arguments=\"%ROM%\" %Cart%\r\n");
    dir_.Write("Games/Disks/Beta.adf", "beta");
    // The temporary folder in the test's own, not the default on C:.
    dir_.Write("Launcher/Vantorra.ini", "[Paths]\r\nTembrel=" + Backslashes(dir_ / "Temp") + "\r\n");
    dir_.Write("Temp/.keep", "");
  }

  e2e::RunResult Quorvel(const std::vector<std::string>& args, const std::string& input = "") {
    e2e::RunOptions options;
    options.args = args;
    options.set_env["RECORD_ARGS_TO"] = record_;
    options.input = input;
    options.folder = dir_.path();
    return e2e::Run(quorvel_, options);
  }
  std::vector<std::string> Log() { return e2e::Lines(e2e::ReadFile(dir_ / "Launcher/Quorvel.log")); }

  // The folder names on E: and F: are this test's own (the letters are shared).
  e2e::TempFolder dir_;
  DriveFolder removable_{'E', fs::path(dir_.path()).filename().string()};
  DriveFolder cdrom_{'F', fs::path(dir_.path()).filename().string()};
  std::string launcher_;
  std::string quorvel_;
  std::string record_ = dir_ / "record";
};

TEST_F(WindowsLauncherTest, FindsTheGameAfterTheMediaPromptsAndWaitsForTheEmulator) {
  // Beta is on neither medium: both prompts are answered "ignore".
  e2e::RunResult r = Quorvel({"db=Db", "fn=beta.ADF", "wait=1"}, "ignore\nignore\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 4u) << r.err;
  EXPECT_EQ(log[2], "--> App Path: [" + launcher_ + "\\]");
  EXPECT_EQ(log[3], "--> Command line: [db=Db fn=beta.ADF wait=1]");
  for (const std::string& line : std::vector<std::string>{"--> Game path found: [" + removable_.path() + "\\]",
                                  "--> Game path found: [" + cdrom_.path() + "]",
                                  "--> Game ID determined [2] from Game Filename [beta.ADF]",
                                  "--> Attempting to launch found game file [" + Backslashes(dir_ / "Games") +
                                      "\\Disks\\Beta.adf] in emulator [-1]",
                                  std::string("--> Game Launched by ZANDREL - no errors reported")}) {
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  }
  EXPECT_EQ(log.back(), "Bye!");
  // One prompt for each medium, named by its drive's own path.
  EXPECT_NE(r.err.find("'" + removable_.path() + "\\Disks\\Beta.adf'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'" + cdrom_.path() + "\\Disks\\Beta.adf'"), std::string::npos) << r.err;
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_GE(rec.size(), 2u);
  EXPECT_EQ(Backslashes(rec[1]), Backslashes(dir_ / "Games/Disks/Beta.adf"));
}

TEST_F(WindowsLauncherTest, GameOnTheRemovableDriveNeedsNoPrompt) {
  std::filesystem::copy_file(dir_ / "Games/Disks/Beta.adf", removable_.path() + "\\Memo.adf");
  e2e::RunResult r = Quorvel({"db=Db", "id=10", "emu=1", "wait=1"});
  EXPECT_EQ(r.exit_code, 0) << r.err << e2e::ReadFile(dir_ / "Launcher/Quorvel.log");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3],
            "--> Attempting to launch found game file [" + removable_.path() + "\\Memo.adf] in emulator [1]");
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[1], removable_.path() + "\\Memo.adf");
  EXPECT_EQ(rec[2], "x.crt");
}

TEST_F(WindowsLauncherTest, AbortAtTheMediaPromptEndsTheRun) {
  e2e::RunResult r = Quorvel({"db=Db", "id=2", "wait=1"}, "abort\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "--> Launching game  [Disks\\Beta.adf] was aborted by user");
  EXPECT_FALSE(e2e::FileExists(record_));
}

// The command-line text is the system's own: quotes the user typed reach
// the launcher as they stand.
TEST_F(WindowsLauncherTest, QuotedCommandLineReachesTheLauncherAsTyped) {
  e2e::RunResult r = Quorvel({"db=Db id=2", "wait=1"}, "ignore\nignore\n");
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 4u) << r.err;
  EXPECT_EQ(log[3], "--> Command line: [\"db=Db id=2\" wait=1]");
}

class WindowsJobRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brindlow_ = folder_.CopyProgram(e2e::BuiltProgram("Brindlow.exe"), "Brindlow.exe");
    server_ = Backslashes(folder_.CopyProgram(e2e::BuiltProgram("com_server.dll"), "Lib/Server.dll"));
  }

  e2e::RunResult RunBrindlow(const std::string& job_file) {
    folder_.Write("Brindlow.ini", job_file);
    e2e::RunOptions options;
    options.folder = elsewhere_.path();
    options.timeout_ms = 60000;
    return e2e::Run(brindlow_, options);
  }

  bool Registered() const {
    return platform::UserRegistryText("Software\\VantorraTests\\ComServer", server_).has_value();
  }

  e2e::TempFolder folder_;
  e2e::TempFolder elsewhere_;
  std::string brindlow_;
  std::string server_;
};

TEST_F(WindowsJobRunnerTest, RegistersAndUnregistersThroughTheInterpreter) {
  for (const std::string settings : {"[Settings]\r\nmode=silent\r\n", ""}) {
    e2e::RunResult r = RunBrindlow(settings + "[Files]\r\nreg=Lib\\Server.dll\r\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(Registered()) << settings;
    r = RunBrindlow(settings + "[Files]\r\nunreg=Lib\\Server.dll\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(Registered()) << settings;
  }
}

TEST_F(WindowsJobRunnerTest, MissingTargetRunsNothing) {
  e2e::RunResult r = RunBrindlow("[Settings]\r\nmode=silent\r\n[Files]\r\nreg=Lib\\Server.dll\r\nrun=Nowhere.exe\r\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_FALSE(Registered());
}

}  // namespace
