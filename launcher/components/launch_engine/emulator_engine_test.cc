/*
 * Runs whole launches through EmulatorEngine::RunGame with real processes, on a test drive C: that
 * stands for the launcher's disk. A test writes an Emulators.ini and, where needed, an archive,
 * calls the fixture's Run and compares the returned text, in which "" means success. Several then
 * look at what is left in the temporary folder, at the archive's bytes or at the boxes the
 * scripted dialog recorded. The fixture's drive and dialog are shared by all runs within one test,
 * while every Run makes a new engine.
 */
#include "launcher/components/launch_engine/emulator_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/archives/unpack_folder.h"
#include "platform/process.h"
#include "platform/scripted_dialog.h"
#include "platform/test_drives.h"
#include "platform/test_system.h"
#include "platform/test_system_tools.h"

namespace launcher {
namespace {

// The launcher lives in C:\\Launcher and the database "Demo" below it (on
// POSIX, C: is a folder whose name holds a blank). Programs that start come
// from PATH ("true", "false"); the tests that need a stand-in are end-to-end
// tests.
class EmulatorEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    drives_.Use('C', platform::kDriveFixed);
    // The plain, unarchived game that Run starts unless told otherwise.
    Write("Launcher/Demo/Games/My Game.adf", "disk");
    drives_.MakeFolder("C:\\Launcher\\Temp");
  }

  // Host path of `relative` ("/" between parts) on C:.
  std::string Host(const std::string& relative) const { return drives_.Host(platform::OnDrive('C', relative)); }
  void Write(const std::string& relative, const std::string& text) {
    drives_.Write(platform::OnDrive('C', relative), text);
  }
  void WriteIni(const std::string& text) { Write("Launcher/Demo/Emulators.ini", text); }

  // Sets every engine setting first, as RunGame reads them, then launches. Index -1 asks for the
  // list's default emulator. The game text "Cart=x.crt" is what makes %Cart% a known placeholder
  // in these tests.
  std::string Run(int32_t index, std::string game = "C:\\Launcher\\Demo\\Games\\My Game.adf",
                  std::string file_to_run = "", std::string temp = "C:\\Launcher\\Temp\\") {
    EmulatorEngine engine("C:\\Launcher\\", &dialog_);
    std::string db = "Demo";
    int32_t additional = 1;
    engine.SetInitialSwitch(kTrue);
    engine.SetDatabaseName(db);
    engine.SetReZipNotify(kTrue);
    engine.SetReZipOptions(kTrue, kTrue, additional);
    engine.SetReZipLegacy(kFalse);
    // Waiting makes the checks after Run dependable: the emulator has ended, and write-back and
    // removal of the unpacked folder are done by the time it returns.
    engine.SetWaitForExit(kTrue);
    std::string comment = "c", v_comment, zandrel = "Cart=x.crt";
    int32_t control = 0, pal_ntsc = 1;
    return engine.RunGame(index, game, 0, file_to_run, temp, kTrue, 1, 2, control, comment, v_comment, pal_ntsc, kFalse,
                          zandrel);
  }

  bool TempIsEmpty() const { return test::NothingLeftIn(Host("Launcher/Temp")); }

  platform::TestDrives drives_;
  platform::ScopedSystemTools tools_;
  platform::ScriptedDialog dialog_;
};

constexpr char kIni[] = "C:\\Launcher\\Demo\\Emulators.ini";

// Emulator 0 has a program that does not exist, so Run(-1) succeeds only if Default=1 is honoured.
// An unknown %Cart% would fail the launch, so success also shows that the game's own keys reach
// the template.
TEST_F(EmulatorEngineTest, StartsDefaultAndNumberedEmulators) {
  WriteIni(
      "[Emulators]\nDefault=1\n"
      "[Emulator0]\nName=Missing\nProgram=C:\\Launcher\\missing-emu\n"
      "[Emulator1]\nName=Fine\nProgram=true\nArguments=%ROM% --cart=%Cart%\n"
      "[Emulator2]\nName=Fails\nProgram=false\n");
  EXPECT_EQ(Run(-1), "");
  EXPECT_EQ(Run(1), "");
  EXPECT_EQ(Run(2), "") << "the emulator's exit status is not a launch failure";
}

TEST_F(EmulatorEngineTest, NamesWhatIsWrong) {
  // A file that is there but holds no program and lacks the right to be executed, for emulators 2
  // and 11.
  Write("Launcher/not-executable", "data");
  drives_.MakeFolder("C:\\Launcher\\a folder");
  // Default=9 and index 12 both lead to sections that are absent. Emulator 10 starts its folder
  // with %TEMP%, which has a value here, so that the error must come from %Nope% after it.
  WriteIni(
      "[Emulators]\nDefault=9\n"
      "[Emulator0]\nName=Missing\nProgram=C:\\Launcher\\missing-emu\n"
      "[Emulator2]\nProgram=.\\not-executable\n"
      "[Emulator3]\nName=Folder\nProgram=.\\a folder\n"
      "[Emulator4]\nName=Not on PATH\nProgram=quorvel-no-such-emulator\n"
      "[Emulator5]\nName=Bad template\nProgram=true\nArguments=--x=%Nope%\n"
      "[Emulator6]\nName=Bad folder\nProgram=true\nFolder=Nowhere\n"
      "[Emulator7]\nProgram=true\nEnvironment=A=1 %ROMFILE%\n"
      "[Emulator8]\nProgram=true\nEnvironment==x\n"
      "[Emulator13]\nProgram=true\nEnvironment=%Cart%=1\n"
      "[Emulator10]\nProgram=true\nFolder=%TEMP%\\%Nope%\n"
      "[Emulator11]\nProgram=.\\not-executable\nArguments=%ROM%\" -exit \"-fullscreen\n");
  // The part of the message between an emulator's label and the reason; cases 2, 7, 8, 10, 11 and
  // 13 have no Name, so their label is the number alone.
  const std::string at = std::string(" in ") + kIni + ": ";
  const std::string missing = Host("Launcher/missing-emu");
  const std::string plain = Host("Launcher/not-executable");
  const std::string folder = Host("Launcher/a folder");
  struct Case {
    int32_t index;
    std::string expected;
  };
  // A program given by path is reported when it is started ("cannot start"), one given by bare
  // name already when it is looked up on PATH. "A=1 %ROMFILE%" splits at the blank, and its second
  // part has no "=". In case 13 %Cart% is known and still refused, as it stands in a name. Case 11
  // carries the warning about joined quotes along with the start failure.
  const Case cases[] = {
      {-1, std::string("Emulator 9 is not defined in ") + kIni + ": it has no section [Emulator9]"},
      {12, std::string("Emulator 12 is not defined in ") + kIni + ": it has no section [Emulator12]"},
      {0, "Emulator 0 (Missing)" + at + "cannot start " + missing + ": The program does not exist"},
      {2, "Emulator 2" + at + "cannot start " + plain + ": The program is not executable"},
      {3, "Emulator 3 (Folder)" + at + "cannot start " + folder + ": The program is a folder"},
      {4, "Emulator 4 (Not on PATH)" + at + "the program \"quorvel-no-such-emulator\" was not found on PATH"},
      {5, "Emulator 5 (Bad template)" + at + "the placeholder %Nope% is unknown"},
      {6, "Emulator 6 (Bad folder)" + at + "the working folder \"Nowhere\" does not exist"},
      {7, "Emulator 7" + at + "Environment: \"%ROMFILE%\" is not NAME=VALUE"},
      {13, "Emulator 13" + at + "Environment: the name in \"%Cart%=1\" holds a \"%\"; placeholders go in values only"},
      {8, "Emulator 8" + at + "Environment: \"=x\" is not NAME=VALUE"},
      {10, "Emulator 10" + at + "the placeholder %Nope% is unknown"},
      {11, "Emulator 11" + at + "cannot start " + plain +
               ": The program is not executable; note: quotes join [%ROM% -exit "
               "-fullscreen] into one argument although blanks in it look like they separate arguments (the ini file "
               "drops one pair of quotes around a whole value: wrap such a value in one more pair)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.index), c.expected) << c.index;
}

TEST_F(EmulatorEngineTest, MissingEmulatorList) {
  EXPECT_EQ(Run(-1), std::string("The emulator list ") + kIni + " does not exist");
}

TEST_F(EmulatorEngineTest, GameFileMustBeThere) {
  WriteIni("[Emulators]\nDefault=0\n[Emulator0]\nProgram=true\n");
  // Q: is not set up as a drive, so this fails earlier than the missing file below and with
  // another message.
  EXPECT_EQ(Run(-1, "Q:\\Games\\x.adf"), "The game file \"Q:\\Games\\x.adf\" is not on any drive");
  EXPECT_EQ(Run(-1, "C:\\Launcher\\Demo\\Games\\Gone.adf"),
            "The game file \"C:\\Launcher\\Demo\\Games\\Gone.adf\" does not exist");
  // A folder is not accepted as the game, although the path exists.
  EXPECT_EQ(Run(-1, "C:\\Launcher\\Demo\\Games"), "The game file \"C:\\Launcher\\Demo\\Games\" does not exist");
}

// Looked at through links, as the launcher looks for it: a link to a file is
// the game, one to a folder or to nothing is not there.
TEST_F(EmulatorEngineTest, GameFileThroughALink) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  WriteIni("[Emulators]\nDefault=0\n[Emulator0]\nProgram=true\n");
  std::filesystem::create_symlink(Host("Launcher/Demo/Games/My Game.adf"), Host("Launcher/Demo/Games/Linked.adf"));
  // The name ends in .adf, so only looking at the link's target can tell that it is a folder.
  std::filesystem::create_directory_symlink(Host("Launcher/Demo"), Host("Launcher/Demo/Games/Folder.adf"));
  // Gone.adf is not created, so this link leads nowhere.
  std::filesystem::create_symlink(Host("Launcher/Demo/Games/Gone.adf"), Host("Launcher/Demo/Games/Dangling.adf"));
  EXPECT_EQ(Run(-1, "C:\\Launcher\\Demo\\Games\\Linked.adf"), "");
  for (const char* name : {"Folder.adf", "Dangling.adf"}) {
    const std::string game = std::string("C:\\Launcher\\Demo\\Games\\") + name;
    EXPECT_EQ(Run(-1, game), "The game file \"" + game + "\" does not exist");
  }
}

TEST_F(EmulatorEngineTest, ArchivedGameProblemsAreReported) {
  // Two entries, so that MaxEntries=1 is exceeded and "Three.adf" is missing while the archive
  // itself is sound.
  ASSERT_TRUE(test::WriteArchive(Host("Launcher/Demo/Games/Game.zip"), "zip", {{"Game.adf", "a"}, {"Two.adf", "b"}}));
  const std::string zip = "C:\\Launcher\\Demo\\Games\\Game.zip";
  const std::string emulator = "[Emulator0]\nProgram=true\nArguments=%ROM%\n";
  // Every row fails before the emulator starts. The MaxUnpackedMB row fails while the limits are
  // read, the others in unpacking.
  struct Case {
    std::string ini;
    std::string file_to_run;
    std::string temp;
    std::string error;
  } cases[] = {
      {emulator, "Three.adf", "C:\\Launcher\\Temp",
       "The archive " + zip + " does not hold the file to run \"Three.adf\""},
      {emulator + "[Archives]\nMaxEntries=1\n", "", "C:\\Launcher\\Temp",
       "The archive " + zip + " holds more than 1 entries (the limit is [Archives] MaxEntries in Emulators.ini)"},
      {emulator + "[Archives]\nMaxUnpackedMB=none\n", "", "C:\\Launcher\\Temp",
       std::string("[Archives] MaxUnpackedMB=\"none\" in ") + kIni + " is not a whole number from 1 to 1000000000"},
      {emulator, "", "C:\\Launcher\\Gone",
       "The archive " + zip + " cannot be unpacked: the temporary folder \"C:\\Launcher\\Gone\" does not exist"},
      {emulator, "", "Q:\\Temp",
       "The archive " + zip + " cannot be unpacked: the temporary folder \"Q:\\Temp\" does not exist"},
  };
  for (const Case& c : cases) {
    // The list is rewritten between runs, which works because the engine reads it again for each
    // launch.
    WriteIni(c.ini);
    EXPECT_EQ(Run(0, zip, c.file_to_run, c.temp), c.error);
    // A failed launch must not leave a half-unpacked folder behind.
    EXPECT_TRUE(TempIsEmpty()) << c.error;
  }
  // Neither matters to an emulator that opens archives itself, nor to a game that is no archive.
  WriteIni(emulator + "Archives=1\n");
  // The text in `emulator` ends inside [Emulator0], so the appended Archives=1 belongs to that
  // emulator. The missing file to run and the missing temporary folder are then not looked at.
  EXPECT_EQ(Run(0, zip, "Three.adf", "C:\\Launcher\\Gone"), "");
  WriteIni(emulator + "[Archives]\nMaxEntries=1\n");
  // The same wrong file and folder with unpacking enabled: a plain .adf file passes because there
  // is nothing to unpack.
  EXPECT_EQ(Run(0, "C:\\Launcher\\Demo\\Games\\My Game.adf", "Three.adf", "C:\\Launcher\\Gone"), "");
}

TEST_F(EmulatorEngineTest, UnchangedArchiveStaysAndTheFolderGoes) {
  ASSERT_TRUE(test::WriteArchive(Host("Launcher/Demo/Games/Game.zip"), "zip", {{"Game.adf", "a"}}));
  const std::string before = platform::ReadHostFile(Host("Launcher/Demo/Games/Game.zip"));
  WriteIni("[Emulator0]\nProgram=true\nArguments=%ROM%\n");
  // "game.ADF" must find the entry "Game.adf", so the file to run is matched without regard to
  // case. The program "true" changes nothing in the unpacked folder.
  EXPECT_EQ(Run(0, "C:\\Launcher\\Demo\\Games\\Game.zip", "game.ADF"), "");
  // Compares the bytes, so even rewriting the archive with equal contents could show up here.
  EXPECT_EQ(platform::ReadHostFile(Host("Launcher/Demo/Games/Game.zip")), before);
  // Run switches both asking and notifying on, yet an unchanged game must bring up no box.
  EXPECT_TRUE(dialog_.shown().empty());
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(EmulatorEngineTest, CancelledUnpackingStartsNoEmulator) {
  ASSERT_TRUE(test::WriteArchive(Host("Launcher/Demo/Games/Game.zip"), "zip", {{"Game.adf", "a"}}));
  const std::string zip = "C:\\Launcher\\Demo\\Games\\Game.zip";
  const std::string started = Host("Launcher/started");
  // touch leaves a file as proof that the emulator ran. Folder puts it in C:\Launcher, outside the
  // unpacked folder, so clearing up cannot remove the proof.
  WriteIni("[Emulator0]\nProgram=touch\nFolder=C:\\Launcher\nArguments=started\n");
  {
    // Lives only in this block, so that the second launch below is not held up.
    platform::WorkWaitsForCancel slow;
    // With no delay the progress box appears even for this tiny archive, and there is something to
    // cancel.
    dialog_.set_progress_delay(std::chrono::milliseconds(0));
    dialog_.set_cancel_progress(true);
    EXPECT_EQ(Run(0, zip), "The launch was cancelled by the user while " + zip + " was being unpacked");
  }
  EXPECT_FALSE(std::filesystem::exists(started));
  EXPECT_TRUE(TempIsEmpty());
  // Checked before the second launch, which could add a progress entry of its own.
  ASSERT_EQ(dialog_.progress_shown().size(), 1u);
  EXPECT_EQ(dialog_.progress_shown()[0].action, "Unpacking " + zip);

  dialog_.set_cancel_progress(false);
  // Without this run the missing file above could also be due to a wrong setup, such as touch
  // writing elsewhere.
  EXPECT_EQ(Run(0, zip), "");
  EXPECT_TRUE(std::filesystem::exists(started)) << "the same launch, not cancelled";
}

TEST_F(EmulatorEngineTest, EveryRunClearsWhatEarlierRunsLeft) {
  std::string error;
  // Builds by hand what an earlier launch that was not waited for leaves behind: an unpack folder
  // handed to an emulator that has since ended.
  std::unique_ptr<UnpackFolder> left = UnpackFolder::Create(Host("Launcher/Temp"), &error);
  ASSERT_TRUE(left) << error;
  std::optional<platform::Process> ended = platform::StartProgram(tools_.Path("true"), {}, "", &error);
  ASSERT_TRUE(ended) << error;
  // The process must be over before the launch below, as a folder whose emulator still runs is in
  // use.
  ended->Wait();
  left->HandOver(ended->pid());
  // Something of the user's own in the same place, which clearing must not touch.
  Write("Launcher/Temp/Saved by the user/keep.txt", "mine");
  // Lets go of the folder object, so that this test does not itself hold the folder during the
  // run.
  left.reset();

  WriteIni("[Emulator0]\nProgram=true\n");
  // The game is not unpacked, which shows that clearing does not depend on the new game being an
  // archive.
  EXPECT_EQ(Run(0), "") << "a game that is no archive";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Host("Launcher/Temp"))) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The per-user folder that holds the unpack folders may stay, but the next check wants it empty.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Quorvel-" + std::to_string(platform::CurrentUserId()), "Saved by the user"}));
  EXPECT_TRUE(std::filesystem::is_empty(test::OwnFolderIn(Host("Launcher/Temp"))));
}

}  // namespace
}  // namespace launcher
