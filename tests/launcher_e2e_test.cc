// The built Quorvel, run in a throwaway program folder on drive C: with a
// removable drive E:, a fixture database and a stand-in emulator that records
// what it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/file_lock.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

class LauncherE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    dir_.UseDrive('C', platform::kDriveFixed);
    dir_.UseDrive('E', platform::kDriveRemovable);
    dir_.Claim("c/Tembrel");  // the launcher's default temporary folder
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel"), "c/Launcher/Quorvel");
    dir_.CopyProgram(e2e::BuiltProgram("record_args"), "c/Launcher/record_args");
    dir_.WriteDriveMap("c/Launcher/Drives.ini");
    dir_.Write("c/Launcher/Db/Db.mdb", e2e::ReadFile(std::string(FIXTURES_DIR) + "/games.mdb"));
    dir_.Write("c/Launcher/Db/Paths.ini", "[Games]\r\n1=E:\\\r\n2=\\Games\r\n");
    dir_.Write("c/Launcher/Db/Emulators.ini",
               std::string("[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Recorder\r\nProgram=.\\record_args") +
                   e2e::kExe +
               "\r\nArguments=\"%ROM%\" %Key%\r\n[Emulator1]\r\nName=Cartridges\r\nProgram=.\\record_args" +
               e2e::kExe + "\r\n"
               "Arguments=\"%ROM%\" %Cart%\r\n");
    dir_.Write("e/.keep", "");
    dir_.Write("c/Games/Disks/Beta.adf", "beta");
    dir_.Write("c/Games/Memo.adf", "memo");
  }

  e2e::RunResult Quorvel(const std::vector<std::string>& args, const std::string& input = "",
                         std::function<void(int)> while_running = {}) {
    e2e::RunOptions options;
    options.args = args;
    options.args_as_typed = true;  // Windows: the command line a user types
    options.set_env["RECORD_ARGS_TO"] = record_;
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    if (!input.empty()) options.input = input;
    options.folder = dir_.path();
    options.while_running = std::move(while_running);
    return e2e::Run(quorvel_, options);
  }
  std::vector<std::string> Log() { return e2e::Lines(e2e::ReadLog(dir_ / "c/Launcher/Quorvel.log")); }

  e2e::TempFolder dir_;
  std::string quorvel_;
  std::string record_ = dir_ / "record";
};

TEST_F(LauncherE2eTest, LaunchesByFileNameWithAFolderPart) {
  e2e::RunResult r = Quorvel({"db=Db", "fn=beta.ADF", "wait=1"}, "ignore\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  log.erase(log.begin() + 1);  // the start time
  std::vector<std::string> want = {
      "***** Vantorra Launcher v1.0 *****",
      "--> App Path: [C:\\Launcher\\]",
      "--> Command line: [db=Db fn=beta.ADF wait=1]",
      "--> db param: [Db]",
      "--> filename param: [beta.ADF]",
      "--> emu param missing: using -1 (default)",
      "--> wait param: [1]",
      "--> Database name: [Db]",
      "--> Database file: [C:\\Launcher\\Db\\Db.mdb]",
      "--> Paths file: [C:\\Launcher\\Db\\Paths.ini]",
      "--> Settings file: [C:\\Launcher\\Db\\Settings.ini]",
      "--> ReZipGames: [False]",
      "--> ReZipAsk: [True]",
      "--> ReZipNotify: [True]",
      "--> ReZipLegacy: [False]",
      "--> ReZipAdditional: [Ask]",
      "--> RequestGameDeviceInsert: [True]",
      "--> Opened Database",
      "--> Database version validated [2.5]",
      "--> Tembrel path found: [C:\\Tembrel]",
      "--> Game path found: [E:\\]",
      "--> Game path found: [C:\\Games]",
      "--> SQL [SELECT GA_Id FROM Games WHERE Filename = \"beta.ADF\"] returned no rows",
      "--> Game ID determined [2] from Game Filename [beta.ADF]",
      "--> SQL used to determine Game ID [SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\beta.ADF\"]",
      "--> SQL used to read game information [SELECT GA_Id, Comment, Control, Filename, FileToRun, FilenameIndex, "
      "FA, V_Comment, PlayersTo, PlayersFrom, V_PalNTSC, Zandrel, V_TrueDriveEmu FROM Games WHERE GA_Id = 2]",
      "--> Game information loaded for game ID [2]",
      "--> Attempting to launch found game file [C:\\Games\\Disks\\Beta.adf] in emulator [-1]",
      "--> Game Launched by ZANDREL - no errors reported",
      "Bye!",
  };
  EXPECT_EQ(log, want);
}

// A second launch in the same program folder while the first one's game is
// still played replaces the run log the first still writes to: each run
// goes to its end with a log of its own, and the folder keeps the second's.
TEST_F(LauncherE2eTest, TwoLaunchesAtOnceEachKeepTheirOwnLog) {
  dir_.CopyProgram(e2e::BuiltProgram("play_in_background"), "c/Launcher/play_in_background");
  const std::string gate = dir_ / "gate";
  dir_.Write("c/Launcher/Db/Emulators.ini",
             std::string("[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nProgram=.\\play_in_background") + e2e::kExe +
                 "\r\nArguments='--player \"" + gate + "\" \"%ROM%\" \" + played\"'\r\n"
                 "[Emulator1]\r\nProgram=.\\record_args" + e2e::kExe + "\r\nArguments=\"%ROM%\"\r\n");
  // The first one's emulator plays until the test lets it end.
  std::string error;
  std::unique_ptr<platform::FileLock> hold = platform::FileLock::Wait(gate, &error);
  ASSERT_TRUE(hold) << error;
  const std::string log = dir_ / "c/Launcher/Quorvel.log";
  const std::string launching = "--> Attempting to launch found game file [C:\\Games\\Memo.adf] in emulator [-1]";
  e2e::RunResult second;
  e2e::RunResult first = Quorvel({"db=Db", "fn=Memo.adf", "wait=1"}, "ignore\n", [&](int) {
    const bool playing = e2e::WaitUntil([&] { return e2e::ReadLog(log).find(launching) != std::string::npos; }, 20000);
    if (playing) second = Quorvel({"db=Db", "fn=beta.ADF", "emu=1", "wait=1"}, "ignore\n");
    hold.reset();
    EXPECT_TRUE(playing) << e2e::ReadLog(log);
  });
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(e2e::ReadFile(dir_ / "c/Games/Memo.adf"), "memo + played");
  const std::vector<std::string> lines = Log();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], "--> Command line: [db=Db fn=beta.ADF emu=1 wait=1]");
  EXPECT_EQ(lines.back(), "Bye!");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bye!"), 1);
}

// Standard error sent to a file gets the text as UTF-8, and on Windows
// every line ended CR LF as in any Windows text file: a box's own CR LF
// stays one line end, never CR CR LF.
TEST_F(LauncherE2eTest, RedirectedStandardErrorIsUtf8WithOneLineEndALine) {
  dir_.Write("c/Launcher/Db/Paths.ini", "[Games]\r\n1=E:\\Früh\r\n");
  dir_.MakeFolder("e/Früh");
  // The bytes as written: e2e::Run hands Windows text over as lines.
  e2e::RunOptions options;
  options.args = {"db=Db", "fn=Memo.adf", "wait=1"};
  options.args_as_typed = true;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.input = "abort\n";
  options.folder = dir_.path();
  const e2e::RunResult r = platform::RunForTest(quorvel_, options, dir_.MakeFolder("io"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("The file was not found!\r\n\r\n'E:\\Früh\\Memo.adf'"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\r\r"), std::string::npos) << r.err;
#ifdef _WIN32
  for (size_t at = r.err.find('\n'); at != std::string::npos; at = r.err.find('\n', at + 1)) {
    EXPECT_TRUE(at > 0 && r.err[at - 1] == '\r') << "a bare LF at " << at << " of " << r.err;
  }
#endif
}

// A lower-case Cyrillic name finds the game stored as "Игра.adf", and then
// its file, spelled in capitals, in the game folder.
TEST_F(LauncherE2eTest, LaunchesByACyrillicFileNameInAnyCase) {
  dir_.Write("c/Launcher/Db/Db.mdb", e2e::ReadFile(std::string(FIXTURES_DIR) + "/games-cyrillic.mdb"));
  dir_.Write("c/Games/ИГРА.ADF", "игра");
  e2e::RunResult r = Quorvel({"db=Db", "fn=игра.adf", "wait=1"}, "ignore\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 4u);
  const std::vector<std::string> last(log.end() - 4, log.end());
  const std::vector<std::string> want = {
      "--> Game information loaded for game ID [14]",
      "--> Attempting to launch found game file [C:\\Games\\Игра.adf] in emulator [-1]",
      "--> Game Launched by ZANDREL - no errors reported",
      "Bye!",
  };
  EXPECT_EQ(last, want);
}

// The name as a user types it, with "/", or as a file manager's "Open with"
// passes it, the whole path: found like the name the database stores.
TEST_F(LauncherE2eTest, FileNameWithSlashesOrAsAWholePath) {
  struct Case {
    std::string fn;
    std::string looked_up;
  } cases[] = {
      {"Disks/Beta.adf", "Disks\\Beta.adf"},
      {dir_ / "c/Games/Disks/Beta.adf", "Beta.adf"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Quorvel({"db=Db", "fn=" + c.fn, "wait=1"}, "ignore\n");
    EXPECT_EQ(r.exit_code, 0) << c.fn << r.err;
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "--> Game ID determined [2] from Game Filename [" + c.looked_up + "]"),
              log.end())
        << c.fn;
    std::vector<std::string> rec = e2e::RecordedFields(record_);
    ASSERT_GE(rec.size(), 2u) << c.fn;
    EXPECT_EQ(rec[1], dir_ / "c/Games/Disks/Beta.adf");
  }
}

// Asked for the help or the version, it answers on standard output, naming
// itself as it is called, and keeps the last run's log.
TEST_F(LauncherE2eTest, HelpAndVersionOnStandardOutput) {
  const std::string log = dir_.Write("c/Launcher/Quorvel.log", "the last run");
  const std::string usage = std::string("Quorvel") + e2e::kExe + " db=<db name> [id=<game id>|fn=<game filename>]";
  struct Case {
    std::string arg;
    std::string out_start;
  } cases[] = {
      {"--help", "Vantorra Launcher v1.0\n\n" + usage},
      {"-h", "Vantorra Launcher v1.0\n\n" + usage},
      {"--version", "Vantorra Launcher v1.0\n"},
  };
  // Lines end as the system's text output ends them.
  auto out = [this](const std::string& arg) {
    std::string text = Quorvel({arg}).out;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Quorvel({c.arg});
    EXPECT_EQ(r.exit_code, 0) << c.arg << r.err;
    EXPECT_TRUE(out(c.arg).starts_with(c.out_start)) << c.arg << ": " << r.out;
    EXPECT_EQ(r.err, "") << c.arg;
    EXPECT_EQ(e2e::ReadFile(log), "the last run") << c.arg;
  }
  EXPECT_TRUE(out("--help").ends_with("\n\t\t\tbefore quitting.\n"));
  EXPECT_EQ(out("--version"), "Vantorra Launcher v1.0\n");
}

// What a launch of a plain game file loads, seen from the emulator while
// Quorvel waits for it: neither the archive library nor the desktop toolkit,
// which would cost every launch their loading time.
TEST_F(LauncherE2eTest, PlainGameLoadsNeitherArchiveLibraryNorToolkit) {
  SKIP_ON_WINDOWS("no memory map of a process to read there (/proc), and no library to load: the Windows "
                  "programs link everything in");
  e2e::RunOptions options;
  options.args = {"db=Db", "fn=Disks\\Beta.adf", "wait=1"};
  options.set_env["RECORD_ARGS_TO"] = record_;
  options.set_env["RECORD_PARENT_MAPS_TO"] = dir_ / "maps";
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.input = "ignore\n";  // E: is removable and empty
  options.folder = dir_.path();
  e2e::RunResult r = e2e::Run(quorvel_, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string maps = e2e::ReadFile(dir_ / "maps");
  ASSERT_NE(maps.find(quorvel_), std::string::npos) << "not Quorvel's map:\n" << maps;
  for (const char* library : {"libarchive", "libgtk", "desktop_dialog_gtk"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " loaded:\n" << maps;
  }
}

TEST_F(LauncherE2eTest, LaunchesByIdWithZandrelKeys) {
  // Present on the removable drive: no prompt.
  dir_.Write("e/Memo.adf", "memo on e");
  e2e::RunResult r = Quorvel({"db=Db", "id=10", "emu=1", "wait=1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[1], dir_ / "e/Memo.adf");
  EXPECT_EQ(rec[2], "x.crt");
  EXPECT_EQ(Log()[Log().size() - 3], "--> Attempting to launch found game file [E:\\Memo.adf] in emulator [1]");
}

// An Access 97 database made on a Central European Windows: its names are
// in code page 1250, which its header names.
TEST_F(LauncherE2eTest, LaunchesByFileNameFromAJet3DatabaseOfAnotherCodePage) {
  dir_.Write("c/Launcher/Db/Db.mdb", e2e::ReadFile(std::string(FIXTURES_DIR) + "/games-jet3-cp1250.mdb"));
  dir_.Write("c/Games/\xC5\xBB\xC3\xB3\xC5\x82w \xE2\x82\xAC.adf", "turtle");  // Żółw €.adf
  e2e::RunResult r = Quorvel({"db=Db", "fn=\xC5\xBB\xC3\xB3\xC5\x82w \xE2\x82\xAC.adf", "wait=1"}, "ignore\n");
  EXPECT_EQ(r.exit_code, 0) << ::testing::PrintToString(Log());
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_GE(rec.size(), 2u) << r.err;
  EXPECT_EQ(rec[1], dir_ / "c/Games/\xC5\xBB\xC3\xB3\xC5\x82w \xE2\x82\xAC.adf");
}

TEST_F(LauncherE2eTest, MediaPromptAnsweredFromStandardInput) {
  struct Case {
    std::string input;
    std::string last_line;
    int exit_code;
    int prompts;
  } cases[] = {
      {"r\ni\n", "--> Game Launched by ZANDREL - no errors reported", 0, 2},
      {"abort\n", "--> Launching game  [Disks\\Beta.adf] was aborted by user", 1, 1},
      {"", "--> Launching game  [Disks\\Beta.adf] was aborted by user", 1, 1},  // no answer: the default
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Quorvel({"db=Db", "id=2", "wait=1"}, c.input.empty() ? "\x04" : c.input);
    std::vector<std::string> log = Log();
    EXPECT_EQ(log[log.size() - 2], c.last_line) << c.input;
    EXPECT_EQ(r.exit_code, c.exit_code);
    size_t prompts = 0;
    for (size_t p = r.err.find("'E:\\Disks\\Beta.adf'"); p != std::string::npos;
         p = r.err.find("'E:\\Disks\\Beta.adf'", p + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, static_cast<size_t>(c.prompts)) << r.err;
#ifndef _WIN32
    // Where the drive map puts the file: where the medium goes.
    EXPECT_NE(r.err.find("'E:\\Disks\\Beta.adf'\r\n(" + dir_ / "e/Disks/Beta.adf" + ")"), std::string::npos) << r.err;
#endif
  }
}

// Every ini file saved by Notepad as "Unicode", in either byte order.
TEST_F(LauncherE2eTest, IniFilesInUtf16AreRead) {
  dir_.Claim("c/Temp Ü");
  dir_.Write("c/Spiele/Über/Disks/Beta.adf", "beta");
  auto resave = [&](const std::string& file, bool big_endian) {
    dir_.Write(file, e2e::Utf16WithMark(e2e::ReadFile(dir_ / file), big_endian));
  };
#ifndef _WIN32
  resave("c/Launcher/Drives.ini", false);
#endif
  dir_.Write("c/Launcher/Db/Paths.ini", e2e::Utf16WithMark("[Games]\r\n1=\\Spiele\\Über\r\n", true));
  dir_.Write("c/Launcher/Db/Settings.ini", e2e::Utf16WithMark("[General]\r\nReZipAsk=0\r\n"));
  dir_.Write("c/Launcher/Vantorra.ini", e2e::Utf16WithMark("[Paths]\r\nTembrel=C:\\Temp Ü\r\n", true));
  resave("c/Launcher/Db/Emulators.ini", false);
  e2e::RunResult r = Quorvel({"db=Db", "id=2", "wait=1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> log = Log();
  for (const std::string line : {"--> ReZipAsk: [False]", "--> Tembrel path found: [C:\\Temp Ü]",
                                 "--> Game path found: [C:\\Spiele\\Über]",
                                 "--> Game Launched by ZANDREL - no errors reported"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
  }
  std::vector<std::string> rec = e2e::RecordedFields(record_);
  ASSERT_GE(rec.size(), 2u) << r.err;
  EXPECT_EQ(rec[1], dir_ / "c/Spiele/Über/Disks/Beta.adf");
}

// A disc drive's root is a game folder of its own even with the disc out:
// it is asked for, not taken for the launcher's drive.
TEST_F(LauncherE2eTest, DriveRootWithoutItsDiscIsAskedFor) {
  SKIP_ON_WINDOWS("the system's drives keep their discs");
  dir_.UseDrive('F', platform::kDriveCdRom);
  std::filesystem::remove(dir_ / "f");  // the disc is out
  dir_.WriteDriveMap("c/Launcher/Drives.ini");
  dir_.Write("c/Launcher/Db/Paths.ini", "[Games]\r\n1=F:\\\r\n2=\\Games\r\n");
  e2e::RunResult r = Quorvel({"db=Db", "id=2", "wait=1"}, "i\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("'F:\\Disks\\Beta.adf'"), std::string::npos) << r.err;
  std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "--> Game path found: [F:\\]"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "--> Attempting to launch found game file [C:\\Games\\Disks\\Beta.adf] in emulator [-1]"),
            log.end());
}

TEST_F(LauncherE2eTest, NoArgumentsShowsUsageOnTheConsole) {
  e2e::RunResult r = Quorvel({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Vantorra Launcher v1.0"), std::string::npos);
  EXPECT_NE(r.err.find("before quitting."), std::string::npos);
  std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3], "--> Empty command line - usage shown in MsgBox");
  EXPECT_EQ(log[4], "Bye!");
}

// A display that cannot be reached, with and without the desktop dialog
// module beside the program: the box still reaches the user.
TEST_F(LauncherE2eTest, UnreachableDisplayShowsUsageOnTheConsole) {
  SKIP_ON_WINDOWS("no X display or desktop dialog module on Windows: the box is the system's own");
  const std::string module = e2e::BuiltProgram("desktop_dialog_gtk.so");
  for (bool with_module : {false, true}) {
    if (with_module) {
      if (!e2e::FileExists(module)) continue;  // built without the desktop toolkit
      dir_.CopyProgram(module, "c/Launcher/desktop_dialog_gtk.so");
    }
    e2e::RunOptions options;
    options.set_env["DISPLAY"] = ":4242";  // no X server there
    options.unset_env = {"WAYLAND_DISPLAY"};
    options.folder = dir_.path();
    e2e::RunResult r = e2e::Run(quorvel_, options);
    EXPECT_EQ(r.exit_code, 1) << "module " << with_module;
    EXPECT_NE(r.err.find("before quitting."), std::string::npos) << "module " << with_module << ": " << r.err;
    EXPECT_EQ(Log().back(), "Bye!");
  }
}

TEST_F(LauncherE2eTest, EngineErrorsAreLogged) {
  dir_.Write("c/Launcher/Db/Emulators.ini", "[Emulators]\r\nDefault=0\r\n");
  e2e::RunResult r = Quorvel({"db=Db", "id=2", "emu=4"}, "i\n");
  EXPECT_EQ(r.exit_code, 1);
  std::vector<std::string> log = Log();
  EXPECT_TRUE(log[log.size() - 2].starts_with("--> ZANDREL failed running game [C:\\Games\\Disks\\Beta.adf]: "))
      << log[log.size() - 2];
}

}  // namespace
