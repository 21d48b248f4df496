// A user's own collection set up the way the README tells: the demo database
// copied beside the built Quorvel, with or without a Drives.ini (POSIX).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/code_pages.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Windows(const std::string& host) {
  std::string out = "Z:" + host;
  for (char& c : out) c = c == '/' ? '\\' : c;
  return out;
}

// The demo's file as the Windows zip holds it: its stand-in emulator named
// with ".exe" (as scripts/windows-dist writes it); unchanged on POSIX.
std::string AsShipped(std::string text) {
  for (const char* job : {"Program=.\\demo_emulator", "run=demo_emulator", "wait=demo_emulator"}) {
    for (size_t at = text.find(job); at != std::string::npos; at = text.find(job, at + 1)) {
      const size_t end = at + std::string(job).size();
      if (end == text.size() || text[end] == '\r' || text[end] == '\n') text.insert(end, e2e::kExe);
    }
  }
  return text;
}

class OwnCollectionTest : public ::testing::Test {
 protected:
  // The programs and a copy of the demo database in `folder` (relative).
  std::string Stage(const std::string& folder) {
    const std::string at = root_.MakeFolder(folder);
    fs::copy(std::string(SOURCE_DIR) + "/demo/Demo", platform::FsPath(root_ / (folder + "/Demo")),
             fs::copy_options::recursive);
    const std::string emulators = root_ / (folder + "/Demo/Emulators.ini");
    platform::TestFolder::WriteHost(emulators, AsShipped(e2e::ReadFile(emulators)));
    root_.CopyProgram(e2e::BuiltProgram("demo_emulator"), folder + "/demo_emulator");
    return root_.CopyProgram(e2e::BuiltProgram("Quorvel"), folder + "/Quorvel");
  }
  e2e::RunResult Quorvel(const std::string& program, const std::vector<std::string>& args,
                         std::map<std::string, std::string> env = {}) {
    e2e::RunOptions options;
    options.args = args;
    options.args_as_typed = true;  // Windows: the command line a user types
    options.set_env = std::move(env);
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.folder = fs::path(program).parent_path().string();
    return e2e::Run(program, options);
  }
  std::vector<std::string> Log(const std::string& folder) {
    return e2e::Lines(e2e::ReadLog(root_ / (folder + "/Quorvel.log")));
  }

  e2e::TempFolder root_;
};

// The system names the program's folder with links resolved; Drives.ini
// names the drive through the link the user made.
TEST_F(OwnCollectionTest, DriveFolderReachedThroughALink) {
  SKIP_ON_WINDOWS("no Drives.ini on Windows, and symbolic links are not usable under Wine");
  Stage("real/c/Launcher");
  root_.Write("real/c/Launcher/Drives.ini", "[Drives]\r\nC=" + root_ / "clink" + "\r\n");
  root_.Write("real/c/Launcher/Vantorra.ini", "[Paths]\r\nTembrel=\\Tembrel\r\n");
  fs::create_directory_symlink(root_ / "real/c", root_ / "clink");
  const e2e::RunResult r = Quorvel(root_ / "clink/Launcher/Quorvel", {"db=Demo", "id=3", "wait=1"});
  const std::vector<std::string> log = Log("real/c/Launcher");
  EXPECT_EQ(r.exit_code, 0) << e2e::ReadFile(root_ / "real/c/Launcher/Quorvel.log");
  EXPECT_TRUE(HasLine(log, "--> App Path: [C:\\Launcher\\]"));
  EXPECT_TRUE(HasLine(log, "--> Tembrel path found: [C:\\Tembrel]"));
  EXPECT_TRUE(HasLine(log, "--> Game path found: [C:\\Launcher\\Demo\\Games]"));
  EXPECT_TRUE(fs::is_directory(root_ / "real/c/Tembrel"));
}

// Without Drives.ini the program's drive is Z: = "/": the default temporary
// folder must not be made there.
TEST_F(OwnCollectionTest, WithoutDrivesIniTheTemporaryFolderIsTheUsersOwn) {
  SKIP_ON_WINDOWS("Drives.ini and its Z: drive exist only in the POSIX build");
  Stage("app");
  const e2e::RunResult r = Quorvel(root_ / "app/Quorvel", {"db=Demo", "id=3", "wait=1"},
                                   {{"XDG_CACHE_HOME", root_ / "cache"}});
  const std::vector<std::string> log = Log("app");
  EXPECT_EQ(r.exit_code, 0) << e2e::ReadFile(root_ / "app/Quorvel.log");
  EXPECT_TRUE(HasLine(log, "--> Tembrel path found: [" + Windows(root_ / "cache/Tembrel") + "]"));
  EXPECT_TRUE(fs::is_directory(root_ / "cache/Tembrel"));
}

// "Ü" in the ANSI code page: 1252 on POSIX, the system's own on Windows; ""
// when that page has none.
std::string AnsiCapitalUWithDiaeresis() {
  const char16_t* high = platform::CodePageHighHalf(platform::SystemAnsiCodePage());
  for (int i = 0; high && i < 128; ++i) {
    if (high[i] == u'\u00DC') return std::string(1, static_cast<char>(0x80 + i));
  }
  return "";
}

// A Paths.ini saved on Windows holds its folder names in the ANSI code page.
TEST_F(OwnCollectionTest, GameFolderNamedInTheAnsiCodePage) {
  SKIP_WITHOUT_TEST_DRIVES();
  const std::string u_umlaut = AnsiCapitalUWithDiaeresis();
  if (u_umlaut.empty()) GTEST_SKIP() << "the system's ANSI code page has no capital U with diaeresis";
  root_.UseDrive('C', platform::kDriveFixed);
  const std::string quorvel = Stage("c/Launcher");
  root_.WriteDriveMap("c/Launcher/Drives.ini");
  root_.Write("c/Launcher/Vantorra.ini", "[Paths]\r\nTembrel=C:\\Tembrel\r\n");
  root_.Claim("c/Tembrel");
  root_.MakeFolder("c/Spiele");
  fs::rename(platform::FsPath(root_ / "c/Launcher/Demo/Games"), platform::FsPath(root_ / "c/Spiele/\xC3\x9C" "ber"));
  root_.Write("c/Launcher/Demo/Paths.ini", "[Games]\r\n1=C:\\Spiele\\" + u_umlaut + "ber\r\n");
  const e2e::RunResult r = Quorvel(quorvel, {"db=Demo", "id=3", "wait=1"});
  const std::vector<std::string> log = Log("c/Launcher");
  EXPECT_EQ(r.exit_code, 0) << e2e::ReadLog(root_ / "c/Launcher/Quorvel.log");
  EXPECT_TRUE(HasLine(log, "--> Game path found: [C:\\Spiele\\\xC3\x9C" "ber]"));
}

// The demo's job file starts the stand-in emulator and waits for it.
TEST_F(OwnCollectionTest, DemoJobFileRunsAndWaits) {
  const std::string brindlow = root_.CopyProgram(e2e::BuiltProgram("Brindlow"), "app/Brindlow");
  root_.CopyProgram(e2e::BuiltProgram("demo_emulator"), "app/demo_emulator");
  root_.Write("app/Brindlow.ini", AsShipped(e2e::ReadFile(std::string(SOURCE_DIR) + "/demo/Brindlow.ini")));
  e2e::RunOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.folder = root_.path();
  const e2e::RunResult r = e2e::Run(brindlow, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("[demo emulator] quit"), std::string::npos) << r.out;  // the waited-for one
}

// "C:Tools\x" is relative to C:'s current folder, which Brindlow makes its
// own folder before it looks at any target.
TEST_F(OwnCollectionTest, DriveRelativeJobTarget) {
  SKIP_WITHOUT_TEST_DRIVES();
  root_.UseDrive('C', platform::kDriveFixed);
  const std::string brindlow = root_.CopyProgram(e2e::BuiltProgram("Brindlow"), "c/Launcher/Brindlow");
  root_.CopyProgram(e2e::BuiltProgram("demo_emulator"), "c/Launcher/Tools/demo_emulator");
  root_.WriteDriveMap("c/Launcher/Drives.ini");
  root_.Write("c/Launcher/Brindlow.ini", "[Files]\r\nwait=C:Tools\\demo_emulator" + std::string(e2e::kExe) + "\r\n");
  e2e::RunOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.folder = root_.path();
  const e2e::RunResult r = e2e::Run(brindlow, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("working folder: " + root_ / "c/Launcher"), std::string::npos) << r.out;
}

// Paths.ini entries the log passes over in silence: the terminal names
// each, with the folder tried or the drive missing, whether the run fails or not.
TEST_F(OwnCollectionTest, UnusedGameFoldersAreNamedOnTheTerminal) {
  SKIP_ON_WINDOWS("no POSIX terminal on Windows");
  const std::string quorvel = Stage("app");
  const std::string paths = root_ / "app/Demo/Paths.ini";
  const std::string none_tried = Windows(root_ / "app/Spiele");
  e2e::RunOptions options;
  options.args = {"db=Demo", "id=3", "wait=1"};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.set_env = {{"XDG_CACHE_HOME", root_ / "cache"}};
  options.error_to_terminal = true;
  struct Case {
    std::string games;
    int exit_code;
  } cases[] = {
      {"1=Spiele\r\n2=Q:\\Games\r\n3=Demo\\Games\r\n", 0},
      {"1=Spiele\r\n2=Q:\\Games\r\n", 1},
  };
  for (const Case& c : cases) {
    platform::TestFolder::WriteHost(paths, "[Games]\r\n" + c.games);
    const e2e::RunResult r = e2e::Run(quorvel, options);
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find("Quorvel: Paths.ini [Games] 1=Spiele is not used: there is no folder " + none_tried + " (" +
                         root_ / "app/Spiele" + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Quorvel: Paths.ini [Games] 2=Q:\\Games is not used: there is no drive Q:"),
              std::string::npos)
        << r.err;
  }
}

// Started by a frontend or a desktop entry, standard error is all there is
// to see: the failure and the log's place on one line, the line's control
// characters shown as "?" as on a terminal, and nothing more.
TEST_F(OwnCollectionTest, AFailedRunSaysWhyOnOneLineWithoutATerminal) {
  SKIP_ON_WINDOWS("the paths here are seen through Z:");
  const std::string quorvel = Stage("app");
  const e2e::RunResult r = Quorvel(quorvel, {"db=Mi\x1b[2Jssing", "id=1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Quorvel: Database: [" + Windows(root_ / "app/Mi?[2Jssing/Mi?[2Jssing.mdb") +
                       "] not found (the run log is " + root_ / "app/Quorvel.log" + ")\n");
}

TEST_F(OwnCollectionTest, AFailedRunSaysWhyOnTheTerminal) {
  SKIP_ON_WINDOWS("no POSIX terminal on Windows");
  const std::string quorvel = Stage("app");
  e2e::RunOptions options;
  options.args = {"db=Missing", "id=1"};
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.error_to_terminal = true;
  const e2e::RunResult r = e2e::Run(quorvel, options);
  if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Quorvel: Database: [" + Windows(root_ / "app/Missing/Missing.mdb") +
                       "] not found (the run log is " + root_ / "app/Quorvel.log" + ")"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Quorvel: " + Windows(root_ / "app/Missing/Missing.mdb") + " is " + root_ /
                       "app/Missing/Missing.mdb"),
            std::string::npos)
      << r.err;
  // A successful run says nothing.
  options.args = {"db=Demo", "id=3", "wait=1"};
  options.set_env = {{"XDG_CACHE_HOME", root_ / "cache"}};
  const e2e::RunResult ok = e2e::Run(quorvel, options);
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.err, "");
}

}  // namespace
