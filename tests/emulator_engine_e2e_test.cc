// The launch engine starting real stand-in emulators: what they receive, where
// they run, and whether RunGame waits for them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "launcher/components/launch_engine/emulator_engine.h"
#include "platform/test_folder.h"
#include "platform/test_environment.h"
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
    folder_.Write("c/Launcher/Temp Files/.keep", "");
    folder_.Write("c/Launcher/Work/.keep", "");
    folder_.CopyProgram(e2e::BuiltProgram("record_args"), "c/Launcher/Emu Folder/record args");
    folder_.CopyProgram(e2e::BuiltProgram("sleep_then_touch"), "c/Launcher/Emu Folder/sleeper");
    folder_.Claim("c/record");
    record_.emplace("RECORD_ARGS_TO", Host("record"));
  }

  // Host path of a place on C: ("/" between parts).
  std::string Host(const std::string& relative) const { return folder_ / ("c/" + relative); }
  void WriteIni(const std::string& text) { folder_.Write("c/Launcher/Demo/Emulators.ini", text); }

  std::string Run(int32_t index, bool wait, std::string zandrel = "") {
    std::unique_ptr<launcher::LaunchEngine> engine = launcher::CreateLaunchEngine("C:\\Launcher\\");
    std::string db = "Demo";
    int32_t additional = 0;
    engine->SetInitialSwitch(kTrue);
    engine->SetDatabaseName(db);
    engine->SetReZipNotify(kFalse);
    engine->SetReZipOptions(kFalse, kFalse, additional);
    engine->SetReZipLegacy(kFalse);
    if (wait) engine->SetWaitForExit(kTrue);
    std::string game = "C:\\Launcher\\Demo\\Games\\Disk Set\\Space Courier.adf";
    std::string file_to_run = "Inner \"Run\".prg", temp = "C:\\Launcher\\Temp Files", comment, v_comment;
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
  WriteIni(
      "[Emulators]\r\nDefault=1\r\n"
      "[Emulator0]\r\nProgram=Emu Folder\\missing\r\n"
      "[Emulator1]\r\nName=Recorder\r\nProgram=Emu Folder\\record args" + Exe() + "\r\n"
      "Arguments=-rom \"%ROM%\" %ROMDIR% %ROMFILE% %BASENAME% %DATABASE% %TEMP% %FILETORUN% %FILEINDEX% "
      "%PLAYERSFROM%-%PLAYERSTO% %PALNTSC% %CONTROL% %TRUEDRIVE% --cart=%cart% %Title% \"%Empty%\" 100%%\r\n");
  ASSERT_EQ(Run(-1, true, "Cart=x.crt\r\nTitle=a\" \"b; rm -rf ~\r\nEmpty=\r\nROM=/etc/passwd"), "");

  const std::string games = Host("Launcher/Demo/Games/Disk Set");
  const std::vector<std::string> expected = {
      games,  // the working folder
      "-rom", Host("Launcher/Demo/Games/Disk Set/Space Courier.adf"), games, "Space Courier.adf", "Space Courier", "Demo",
      Host("Launcher/Temp Files"), "Inner \"Run\".prg", "3", "1-4", "2", "5", "1", "--cart=x.crt",
      "a\" \"b; rm -rf ~", "100%"};
  EXPECT_EQ(Recorded(), expected);
}

TEST_F(EmulatorEngineE2eTest, NamedFolderAndExitStatus) {
  WriteIni(
      "[Emulators]\r\nDefault=0\r\n"
      "[Emulator0]\r\nProgram=C:\\Launcher\\Emu Folder\\missing\r\n"
      "[Emulator2]\r\nProgram=" + Host("Launcher/Emu Folder/record args") + Exe() +
      "\r\nFolder=Work\r\nArguments=%ROMFILE%\r\n");
  auto exit_status = std::make_optional<platform::ScopedEnv>("RECORD_ARGS_EXIT", "3");
  const std::string result = Run(2, true);
  exit_status.reset();
  EXPECT_EQ(result, "") << "an emulator's own failure is not a launch failure";
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Host("Launcher/Work"), "Space Courier.adf"}));
}

TEST_F(EmulatorEngineE2eTest, WaitsOnlyWhenAsked) {
  WriteIni("[Emulator0]\r\nProgram=Emu Folder\\sleeper" + Exe() + "\r\nArguments=400 %TEMP%/done\r\n");
  const std::string done = Host("Launcher/Temp Files/done");

  ASSERT_EQ(Run(0, true), "");
  EXPECT_TRUE(e2e::FileExists(done)) << "RunGame returned before the emulator ended";

  std::remove(done.c_str());
  ASSERT_EQ(Run(0, false), "");
  EXPECT_FALSE(e2e::FileExists(done)) << "RunGame waited without being asked to";
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(done); }, 10000)) << "the emulator never ran";
}

}  // namespace
