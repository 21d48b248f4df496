// The launch engine starting real stand-in emulators: what they receive, where
// they run, and whether RunGame waits for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "launcher/components/launch_engine/emulator_engine.h"
#include "platform/test_environment.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

using launcher::kFalse;
using launcher::kTrue;

// How an ini file names a program.
std::string Exe() { return e2e::kExe; }

// The launcher lives in C:\Launcher, the database "Demo" below it, the
// stand-ins in "C:\Launcher\Emu Folder"; folder names hold blanks, and so
// does C:'s own folder on POSIX.
class EmulatorEngineE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    folder_.UseDrive('C', platform::kDriveFixed, "drive c");
    folder_.Write("c/Launcher/Demo/Games/Disk Set/Space Courier.adf", "disk");
    // Written only so that the folder exists; the same goes for Work.
    folder_.Write("c/Launcher/Temp Files/.keep", "");
    folder_.Write("c/Launcher/Work/.keep", "");
    folder_.CopyProgram(e2e::BuiltProgram("record_args"), "c/Launcher/Emu Folder/record args");
    folder_.CopyProgram(e2e::BuiltProgram("sleep_then_touch"), "c/Launcher/Emu Folder/sleeper");
    folder_.Claim("c/record");
    // Set only now because the path can be resolved only once drive C is in use. The programs
    // started inherit the variable, which tells record_args where to write.
    record_.emplace("RECORD_ARGS_TO", Host("record"));
  }

  // Host path of a place on C: ("/" between parts).
  std::string Host(const std::string& relative) const { return folder_ / ("c/" + relative); }
  void WriteIni(const std::string& text) { folder_.Write("c/Launcher/Demo/Emulators.ini", text); }

  // Launches through a new engine each time, so no setting carries over from an earlier launch.
  // Gives back RunGame's error text, "" when the launch succeeded. Index -1 leaves the choice to
  // Default= in the ini file, and `zandrel` holds Name=value lines whose names can be used as
  // placeholders.
  std::string Run(int32_t index, bool wait, std::string zandrel = "") {
    std::unique_ptr<launcher::LaunchEngine> engine = launcher::CreateLaunchEngine("C:\\Launcher\\");
    std::string db = "Demo";
    int32_t additional = 0;
    engine->SetInitialSwitch(kTrue);
    engine->SetDatabaseName(db);
    engine->SetReZipNotify(kFalse);
    engine->SetReZipOptions(kFalse, kFalse, additional);
    engine->SetReZipLegacy(kFalse);
    // Without `wait` the setter is not called at all, so such a run tests the engine's default.
    if (wait) engine->SetWaitForExit(kTrue);
    std::string game = "C:\\Launcher\\Demo\\Games\\Disk Set\\Space Courier.adf";
    // The blank and the quotes in file_to_run show whether a substituted value is split or loses
    // its quotes.
    std::string file_to_run = "Inner \"Run\".prg", temp = "C:\\Launcher\\Temp Files", comment, v_comment;
    // The file index 3, the players 1 and 4, control 5 and pal_ntsc 2 all differ, so placeholders
    // mixed up among them show in the record.
    int32_t control = 5, pal_ntsc = 2;
    return engine->RunGame(index, game, 3, file_to_run, temp, kTrue, 1, 4, control, comment, v_comment, pal_ntsc,
                           kTrue, zandrel);
  }

  // The stand-in's working folder, then its arguments.
  std::vector<std::string> Recorded() const { return e2e::RecordedFields(Host("record")); }

  e2e::TempFolder folder_;
  std::optional<platform::ScopedEnv> record_;
};

TEST_F(EmulatorEngineE2eTest, DefaultEmulatorGetsEachArgumentWhole) {
  // Default=1 has to be followed: Emulator0 names a program that is not there, so picking the
  // first section would fail the launch.
  WriteIni(
      "[Emulators]\r\nDefault=1\r\n"
      "[Emulator0]\r\nProgram=Emu Folder\\missing\r\n"
      "[Emulator1]\r\nName=Recorder\r\nProgram=Emu Folder\\record args" + Exe() + "\r\n"
      "Arguments=-rom \"%ROM%\" %ROMDIR% %ROMFILE% %BASENAME% %DATABASE% %TEMP% %FILETORUN% %FILEINDEX% "
      "%PLAYERSFROM%-%PLAYERSTO% %PALNTSC% %CONTROL% %TRUEDRIVE% --cart=%cart% %Title% \"%Empty%\" 100%%\r\n");
  // The title would fall apart if values were put in before the arguments are split, or if a shell
  // ran the command. The ROM line tries to replace the built-in %ROM% and must lose to it. Cart is
  // reached through %cart%, so case does not matter.
  ASSERT_EQ(Run(-1, true, "Cart=x.crt\r\nTitle=a\" \"b; rm -rf ~\r\nEmpty=\r\nROM=/etc/passwd"), "");

  const std::string games = Host("Launcher/Demo/Games/Disk Set");
  // Nothing stands here for "%Empty%": an argument that comes out empty is left out, even when
  // quoted. 100%% comes out as 100%.
  const std::vector<std::string> expected = {
      games,  // the working folder
      "-rom", Host("Launcher/Demo/Games/Disk Set/Space Courier.adf"), games, "Space Courier.adf", "Space Courier", "Demo",
      Host("Launcher/Temp Files"), "Inner \"Run\".prg", "3", "1-4", "2", "5", "1", "--cart=x.crt",
      "a\" \"b; rm -rf ~", "100%"};
  EXPECT_EQ(Recorded(), expected);
}

// A game kept elsewhere and linked into the collection is given to the
// emulator as the launcher named it: the link, in the link's folder.
TEST_F(EmulatorEngineE2eTest, ALinkedGameIsGivenAsTheLink) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  folder_.Write("c/Store/Courier.adf", "disk");
  const std::string game = Host("Launcher/Demo/Games/Disk Set/Space Courier.adf");
  // The fixture's own file has to go first, since a link cannot be created over an existing name.
  std::filesystem::remove(game);
  std::filesystem::create_symlink(Host("Store/Courier.adf"), game);
  WriteIni("[Emulator0]\r\nProgram=Emu Folder\\record args" + Exe() + "\r\nArguments=%ROM% %ROMFILE%\r\n");
  ASSERT_EQ(Run(0, true), "");
  // Had the link been resolved, the folder would be Store and the name Courier.adf.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Host("Launcher/Demo/Games/Disk Set"), game, "Space Courier.adf"}));
}

TEST_F(EmulatorEngineE2eTest, NamedFolderAndExitStatus) {
  // The index passed to Run wins over Default=0, whose program is missing, and the numbering may
  // have gaps. Program is a host path here, while the relative Folder=Work is taken from the
  // launcher's folder.
  WriteIni(
      "[Emulators]\r\nDefault=0\r\n"
      "[Emulator0]\r\nProgram=C:\\Launcher\\Emu Folder\\missing\r\n"
      "[Emulator2]\r\nProgram=" + Host("Launcher/Emu Folder/record args") + Exe() +
      "\r\nFolder=Work\r\nArguments=%ROMFILE%\r\n");
  auto exit_status = std::make_optional<platform::ScopedEnv>("RECORD_ARGS_EXIT", "3");
  const std::string result = Run(2, true);
  // Ended right after the launch, so the status is asked of this one run only.
  exit_status.reset();
  EXPECT_EQ(result, "") << "an emulator's own failure is not a launch failure";
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Host("Launcher/Work"), "Space Courier.adf"}));
}

TEST_F(EmulatorEngineE2eTest, WaitsOnlyWhenAsked) {
  WriteIni("[Emulator0]\r\nProgram=Emu Folder\\sleeper" + Exe() + "\r\nArguments=400 %TEMP%/done\r\n");
  const std::string done = Host("Launcher/Temp Files/done");

  ASSERT_EQ(Run(0, true), "");
  EXPECT_TRUE(e2e::FileExists(done)) << "RunGame returned before the emulator ended";

  // Left over from the first run, the file would make the next check fail.
  std::remove(done.c_str());
  ASSERT_EQ(Run(0, false), "");
  EXPECT_FALSE(e2e::FileExists(done)) << "RunGame waited without being asked to";
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(done); }, 10000)) << "the emulator never ran";
}

// The engine's own log says what was started, as it was passed, and warns
// of quotes that join arguments; the launch itself goes as before.
TEST_F(EmulatorEngineE2eTest, ItsOwnLogTellsWhatWasStarted) {
  // The Arguments value begins and ends with a quote, so the ini file drops that outer pair and
  // leaves %ROM%" -exit "-fullscreen. The remaining quotes enclose " -exit ", which glues all
  // three parts into one argument. In [Emulator1] the value does not end with a quote, so nothing
  // is dropped; \" is then a literal quote and the opening one never closes.
  WriteIni("[Emulator0]\r\nName=Box\r\nProgram=Emu Folder\\record args" + Exe() +
           "\r\n"
           "Arguments=\"%ROM%\" -exit \"-fullscreen\"\r\nFolder=%TEMP%\r\n"
           "Environment=RECORD_ENV=SDL_AUDIODRIVER \"SDL_AUDIODRIVER=dummy %DATABASE%\"\r\nArguements=-x\r\n"
           "[Emulator1]\r\nProgram=Emu Folder\\record args" +
           Exe() + "\r\nArguments=\"%ROMDIR%\\\" -x\r\n");
  ASSERT_EQ(Run(0, true), "");
  const std::string rom = Host("Launcher/Demo/Games/Disk Set/Space Courier.adf");
  const std::string temp = Host("Launcher/Temp Files");
  EXPECT_EQ(Recorded(), (std::vector<std::string>{temp, rom + " -exit -fullscreen", "SDL_AUDIODRIVER=dummy Demo"}));

  const std::string log_path = Host("Launcher/Quorvel-launch.log");
  std::vector<std::string> log = e2e::Lines(e2e::ReadLog(log_path));
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[0].starts_with("Launch started: ")) << log[0];
  // The first line and the process number change from run to run, so one is removed and the other
  // masked before the whole log is compared.
  log.erase(log.begin());
  for (std::string& line : log) {
    if (line.starts_with("Process: ")) line = "Process: <id>";
  }
  // Compared as a whole: a line missing, added or out of order fails the test.
  const std::vector<std::string> want = {
      "Emulator list: C:\\Launcher\\Demo\\Emulators.ini",
      "Emulator: Emulator 0 (Box)",
      "Warning: [Emulator0] Arguements= (nearly Arguments=) is no emulator setting and is ignored",
      "Game file: C:\\Launcher\\Demo\\Games\\Disk Set\\Space Courier.adf",
      "Not unpacked: the game file is no archive",
      "Warning: Arguments: quotes join [%ROM% -exit -fullscreen] into one argument although blanks in it look like "
      "they separate arguments (the ini file drops one pair of quotes around a whole value: wrap such a value in one "
      "more pair)",
      "Program: " + Host("Launcher/Emu Folder/record args") + Exe() + " (from Program=Emu Folder\\record args" + Exe() +
          ")",
      "Argument 1: [" + rom + " -exit -fullscreen]",
      "Working folder: " + temp,
      "Environment: RECORD_ENV=SDL_AUDIODRIVER",
      "Environment: SDL_AUDIODRIVER=dummy Demo",
      "Process: <id>",
      "Ended: exit status 0",
      "Result: no error"};
  EXPECT_EQ(log, want);

  ASSERT_EQ(Run(1, true), "");
  const std::string log_text = e2e::ReadLog(log_path);
  // [Emulator1] has no Name, so the line must end right after the number, with no name in
  // brackets.
  EXPECT_NE(log_text.find("Emulator: Emulator 1\r\n"), std::string::npos) << "rewritten for each launch:\n" << log_text;
  EXPECT_NE(log_text.find("Warning: Arguments: a quote in the argument [%ROMDIR%\" -x] is never closed"),
            std::string::npos)
      << log_text;
  EXPECT_NE(log_text.find("Argument 1: [" + Host("Launcher/Demo/Games/Disk Set") + "\" -x]\r\n"), std::string::npos)
      << log_text;
}

// Made like the run log, never through a link left in its place; and a log
// that cannot be made does not fail the launch.
TEST_F(EmulatorEngineE2eTest, ItsOwnLogIsNeverWrittenThroughALink) {
  SKIP_ON_WINDOWS("symbolic links are not usable under Wine");
  WriteIni("[Emulator0]\r\nProgram=Emu Folder\\record args" + Exe() + "\r\n");
  const std::string log_path = Host("Launcher/Quorvel-launch.log");
  const std::string other = folder_.Write("other.txt", "not a log");
  std::filesystem::create_symlink(other, log_path);
  ASSERT_EQ(Run(0, true), "");
  EXPECT_EQ(e2e::ReadFile(other), "not a log");
  // The link itself must have been replaced by a real file; its target was checked just before.
  EXPECT_FALSE(std::filesystem::is_symlink(log_path));
  EXPECT_NE(e2e::ReadLog(log_path).find("Result: no error\r\n"), std::string::npos);

  std::filesystem::remove(log_path);
  // A folder in the log's place keeps the log from being made; the old file is removed first to
  // free the name.
  std::filesystem::create_directory(log_path);
  EXPECT_EQ(Run(0, true), "");
}

// The slips a user makes in Emulators.ini, named in the message that fails
// the launch.
TEST_F(EmulatorEngineE2eTest, IniSlipsAreNamed) {
  const std::string ini = "C:\\Launcher\\Demo\\Emulators.ini";
  // Each case pairs an ini text with the full message expected, including the near match. Both
  // launches fail before a program is started, so dosbox need not be installed.
  const std::pair<std::string, std::string> cases[] = {
      {"[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Box\r\nProgam=dosbox\r\n",
       "Emulator 0 is not defined in " + ini +
           ": its section [Emulator0] has no Program entry (Progam= nearly matches)"},
      {"[Emulators]\r\nDefault=0\r\n[Emulator 0]\r\nProgram=dosbox\r\n",
       "Emulator 0 is not defined in " + ini + ": it has no section [Emulator0] ([Emulator 0] nearly matches)"},
  };
  for (const auto& [text, error] : cases) {
    WriteIni(text);
    EXPECT_EQ(Run(-1, true), error) << text;
  }
}

}  // namespace
