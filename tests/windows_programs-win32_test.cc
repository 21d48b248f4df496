// The Windows programs under the system's own drives, interpreter and
// registration tool: Quorvel with game folders on a removable drive (E:) and
// a CD-ROM drive (F:), as the test prefix sets them up, and Brindlow
// registering a real COM server through "%COMSPEC% /c regsvr32.exe"; and
// the program files themselves: 32-bit, without a console window of their
// own, with their version block.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/test_registry.h"
#include "platform/test_version_block.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Checks the built programs from outside, as processes and as files. The launcher tests place game
// folders on E:, F: and in a temporary tree, answer the media prompts through standard input, and
// read back the run log, the error stream and the arguments the emulator recorded. The job runner
// tests write a job file, run it and look in the user's registry for the value the COM server
// leaves there. The remaining test reads the PE headers of the program files. Both drive letters
// must exist before the launcher tests start.
std::string Backslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// A folder of this test's own on one of the shared drive letters.
class DriveFolder {
 public:
  // The folder is created at once; if the drive is missing, create_directories throws and the test
  // fails before its body runs.
  DriveFolder(char letter, const std::string& name) : path_(std::string(1, letter) + ":\\" + name) {
    fs::create_directories(path_);
  }
  ~DriveFolder() {
    // The overload with an error code does not report failure by throwing, which would end the
    // process if it left a destructor.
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
    // The search order matters: the removable drive comes first, the CD-ROM second and the folder
    // that holds Beta last, so both media are asked for before it is found. One path ends in a
    // backslash and the other does not, and the log is expected to show each as written here.
    dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + removable_.path() + "\\\r\n2=" + cdrom_.path() +
                                            "\r\n3=" + Backslashes(dir_ / "Games") + "\r\n");
    // The two emulators differ in their second argument, %Key% or %Cart%, so the recorded fields
    // show which one was used.
    dir_.Write("Launcher/Db/Emulators.ini",
               "[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Recorder\r\nProgram=.\\record_args.exe\r\n"
               "Arguments=\"%ROM%\" %Key%\r\n[Emulator1]\r\nName=Cartridges\r\nProgram=.\\record_args.exe\r\n"
               "Arguments=\"%ROM%\" %Cart%\r\n");
    // Put in the last folder only; tests that want a game on a medium copy it there themselves.
    dir_.Write("Games/Disks/Beta.adf", "beta");
    // The temporary folder in the test's own, not the default on C:.
    dir_.Write("Launcher/Vantorra.ini", "[Paths]\r\nTembrel=" + Backslashes(dir_ / "Temp") + "\r\n");
    dir_.Write("Temp/.keep", "");
  }

  e2e::RunResult Quorvel(const std::vector<std::string>& args, const std::string& input = "") {
    e2e::RunOptions options;
    options.args = args;
    // The recorder writes its arguments to this file, so the file exists only if an emulator was
    // started.
    options.set_env["RECORD_ARGS_TO"] = record_;
    options.input = input;
    options.folder = dir_.path();
    return e2e::Run(quorvel_, options);
  }
  std::vector<std::string> Log() { return e2e::Lines(e2e::ReadFile(dir_ / "Launcher/Quorvel.log")); }

  // The folder names on E: and F: are this test's own (the letters are shared).
  e2e::TempFolder dir_;
  // Both folders take their names from dir_, which must therefore be declared before them.
  DriveFolder removable_{'E', fs::path(dir_.path()).filename().string()};
  DriveFolder cdrom_{'F', fs::path(dir_.path()).filename().string()};
  std::string launcher_;
  std::string quorvel_;
  std::string record_ = dir_ / "record";
};

TEST_F(WindowsLauncherTest, FindsTheGameAfterTheMediaPromptsAndWaitsForTheEmulator) {
  // Beta is on neither medium: both prompts are answered "ignore".
  e2e::RunResult r = Quorvel({"db=Db", "fn=beta.ADF", "wait=1"}, "ignore\nignore\n");
  // Checked first, since a run that was cut off would make the checks below fail for misleading
  // reasons.
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 4u) << r.err;
  EXPECT_EQ(log[2], "--> App Path: [" + launcher_ + "\\]");
  // The name keeps the case it was typed in, although the game it finds is stored as Beta.adf.
  EXPECT_EQ(log[3], "--> Command line: [db=Db fn=beta.ADF wait=1]");
  // Each line has to be present, in any order. Without an emu= argument the emulator is logged as
  // [-1].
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
  // Separators are made alike on both sides, so only the path itself is compared.
  EXPECT_EQ(Backslashes(rec[1]), Backslashes(dir_ / "Games/Disks/Beta.adf"));
}

TEST_F(WindowsLauncherTest, GameOnTheRemovableDriveNeedsNoPrompt) {
  // Game 10 is looked up as Memo.adf. Its content does not matter, as the recorder only notes its
  // arguments, so Beta's file serves under that name.
  std::filesystem::copy_file(dir_ / "Games/Disks/Beta.adf", removable_.path() + "\\Memo.adf");
  e2e::RunResult r = Quorvel({"db=Db", "id=10", "emu=1", "wait=1"});
  EXPECT_EQ(r.exit_code, 0) << r.err << e2e::ReadFile(dir_ / "Launcher/Quorvel.log");
  // Prompts are written to the error stream, so an empty one shows that none appeared.
  EXPECT_EQ(r.err, "");
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3],
            "--> Attempting to launch found game file [" + removable_.path() + "\\Memo.adf] in emulator [1]");
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  // Exactly three fields: index 1 is the game and index 2 the %Cart% value of the second emulator,
  // "x.crt" for this game.
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[1], removable_.path() + "\\Memo.adf");
  EXPECT_EQ(rec[2], "x.crt");
}

TEST_F(WindowsLauncherTest, AbortAtTheMediaPromptEndsTheRun) {
  // One answer is enough: aborting at the first prompt must end the run before the second medium
  // is asked for.
  e2e::RunResult r = Quorvel({"db=Db", "id=2", "wait=1"}, "abort\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "--> Launching game  [Disks\\Beta.adf] was aborted by user");
  // No record means that no emulator was started.
  EXPECT_FALSE(e2e::FileExists(record_));
}

// The command-line text is the system's own: quotes the user typed reach
// the launcher as they stand.
TEST_F(WindowsLauncherTest, QuotedCommandLineReachesTheLauncherAsTyped) {
  // The first argument contains a space, so it has to be quoted on the command line. Only the
  // logged text is checked; the answers are there for the prompts the run may reach.
  e2e::RunResult r = Quorvel({"db=Db id=2", "wait=1"}, "ignore\nignore\n");
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 4u) << r.err;
  EXPECT_EQ(log[3], "--> Command line: [\"db=Db id=2\" wait=1]");
}

// A program's output reaches whatever its standard streams were redirected
// to, though it has no console of its own.
TEST_F(WindowsLauncherTest, FailureLineAndAnswersReachRedirectedStreams) {
  e2e::RunResult r = Quorvel({"db=Nowhere", "id=1"});
  EXPECT_EQ(r.exit_code, 1);
  // A match at position 0 means that the text starts with the program's name.
  EXPECT_EQ(r.err.rfind("Quorvel: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(the run log is " + launcher_ + "\\Quorvel.log)\n"), std::string::npos) << r.err;
  r = Quorvel({"--version"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(" v" + std::to_string(VERSION_MAJOR) + "." + std::to_string(VERSION_MINOR)), std::string::npos)
      << r.out;
}

// The version users see in the file's properties is the one the launcher
// shows.
TEST_F(WindowsLauncherTest, VersionShownIsTheVersionBlocks) {
  EXPECT_EQ(platform::ReadFileVersion(quorvel_), (platform::FileVersion{VERSION_MAJOR, VERSION_MINOR}));
  // Changes the copy in the test's folder, not the built program. Showing 7.31 afterwards proves
  // that the launcher reads its version from the file and not from constants compiled into it.
  ASSERT_TRUE(platform::RewriteFileVersion(quorvel_, {7, 31}));
  e2e::RunResult r = Quorvel({"--version"});
  EXPECT_NE(r.out.find(" v7.31\n"), std::string::npos) << r.out;
  // This run fails for want of the database, but it still writes the log that the next check
  // needs.
  Quorvel({"db=Nowhere", "id=1"});
  const std::string log = e2e::ReadFile(dir_ / "Launcher/Quorvel.log");
  EXPECT_NE(log.find(" v7.31 "), std::string::npos) << log;
}

// Past the old 260-character limit, where fixed buffers would cut the path.
TEST_F(WindowsLauncherTest, GameFileAtAPathOverMaxPathIsFoundAndLaunched) {
  // Each round adds 51 characters, a backslash and 50 letters, so the folder ends up between 300
  // and 350 characters long, already past the limit before the file name is added.
  std::string games = Backslashes(dir_ / "Games");
  while (games.size() < 300) games += "\\" + std::string(50, 'g');
  const std::string game = games + "\\Disks\\Beta.adf";
  fs::create_directories(fs::u8path(games + "\\Disks"));
  fs::copy_file(dir_ / "Games/Disks/Beta.adf", fs::u8path(game));
  // Replaces SetUp's list, so neither medium is searched and no answers have to be supplied.
  dir_.Write("Launcher/Db/Paths.ini", "[Games]\r\n1=" + games + "\r\n2=" + games + "\r\n3=" + games + "\r\n");
  e2e::RunResult r = Quorvel({"db=Db", "fn=beta.ADF", "wait=1"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err << e2e::ReadFile(dir_ / "Launcher/Quorvel-launch.log");
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_GE(rec.size(), 2u) << r.err;
  // The recorded path must equal the full one, which shows that no step on the way to the emulator
  // shortened it.
  EXPECT_EQ(rec[1], game);
}

// The fields of a PE file's headers the tests look at.
struct PeHeader {
  uint16_t machine = 0;    // 0x14c: i386
  uint16_t magic = 0;      // 0x10b: PE32
  uint16_t subsystem = 0;  // 2: GUI, 3: console
};

// Takes the content of the file, not its name. The result is empty when the signatures are missing
// or the content ends before the last field read.
std::optional<PeHeader> ReadPeHeader(const std::string& file) {
  // Copies four bytes so that alignment does not matter. The bytes are little-endian, so narrowing
  // the value to 16 bits keeps the field that starts at this offset.
  auto word = [&](size_t at) -> std::optional<uint32_t> {
    if (at + 4 > file.size()) return std::nullopt;
    uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
  };
  // The 32-bit value at 0x3c is the offset of the PE signature.
  std::optional<uint32_t> pe = word(0x3c);
  // Reading the word at 92 proves that the content reaches far enough for the fields below, as the
  // subsystem, the furthest, lies at 24 + 68 = 92. The signature needs its explicit length because
  // its last two bytes are zeros, at which a plain literal would end.
  if (file.rfind("MZ", 0) != 0 || !pe || !word(*pe + 92) || file.compare(*pe, 4, std::string("PE\0\0", 4)) != 0) {
    return std::nullopt;
  }
  // Skips the 4 signature bytes and the 20-byte file header.
  const size_t optional = *pe + 24;
  return PeHeader{static_cast<uint16_t>(*word(*pe + 4)), static_cast<uint16_t>(*word(optional)),
                  static_cast<uint16_t>(*word(optional + 68))};
}

TEST(WindowsProgramFilesTest, ProgramsAre32BitWithoutAConsoleOfTheirOwn) {
  // The launcher and the job runner have to be GUI programs so that Windows opens no console for
  // them; the two emulator programs are ordinary console programs.
  constexpr uint16_t kGui = 2, kConsole = 3;
  const struct {
    const char* program;
    uint16_t subsystem;
  } cases[] = {{"Quorvel.exe", kGui}, {"Brindlow.exe", kGui}, {"demo_emulator.exe", kConsole},
               {"record_args.exe", kConsole}};
  for (const auto& c : cases) {
    std::optional<PeHeader> header = ReadPeHeader(e2e::ReadFile(e2e::BuiltProgram(c.program)));
    // Stops here for a file that is missing or not a PE file, since the lines below use the header
    // without asking again.
    ASSERT_TRUE(header) << c.program;
    EXPECT_EQ(header->machine, 0x14c) << c.program;
    EXPECT_EQ(header->magic, 0x10b) << c.program;
    EXPECT_EQ(header->subsystem, c.subsystem) << c.program;
  }
  EXPECT_EQ(platform::ReadFileVersion(e2e::BuiltProgram("Brindlow.exe")),
            (platform::FileVersion{VERSION_MAJOR, VERSION_MINOR}));
}

class WindowsJobRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brindlow_ = folder_.CopyProgram(e2e::BuiltProgram("Brindlow.exe"), "Brindlow.exe");
    // The COM server names its registry value after its own full path, so this text must be
    // spelled the way Windows reports it, with backslashes.
    server_ = Backslashes(folder_.CopyProgram(e2e::BuiltProgram("com_server.dll"), "Lib/Server.dll"));
  }

  e2e::RunResult RunBrindlow(const std::string& job_file) {
    folder_.Write("Brindlow.ini", job_file);
    e2e::RunOptions options;
    // Starts the program from an unrelated folder, so "Lib\Server.dll" is found only if it is
    // taken relative to the program's folder and not the current one.
    options.folder = elsewhere_.path();
    options.timeout_ms = 60000;
    return e2e::Run(brindlow_, options);
  }

  // Looks only at whether the value exists, not at its text.
  bool Registered() const {
    return platform::UserRegistryText("Software\\VantorraTests\\ComServer", server_).has_value();
  }

  e2e::TempFolder folder_;
  e2e::TempFolder elsewhere_;
  std::string brindlow_;
  std::string server_;
};

TEST_F(WindowsJobRunnerTest, RegistersAndUnregistersThroughTheInterpreter) {
  // Runs once in silent mode and once without a settings section. Each pass unregisters at its
  // end, so the next one starts from an empty registry and its first check means something.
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
  // The first entry is valid and stands before the missing one. The server staying unregistered
  // shows that all targets are checked before any job runs.
  e2e::RunResult r = RunBrindlow("[Settings]\r\nmode=silent\r\n[Files]\r\nreg=Lib\\Server.dll\r\nrun=Nowhere.exe\r\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_FALSE(Registered());
}

}  // namespace
