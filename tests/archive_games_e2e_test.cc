// The launch engine with games kept in archives, starting real stand-in
// emulators: what they are handed, what comes back into the archive, and
// what is left in the temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/launch_engine/emulator_engine.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"
#include "platform/test_environment.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using launcher::kFalse;
// Arguments handed to the emulator are compared with the host's separator, not with the one in the
// launcher's paths.
constexpr char kSeparator = platform::TestFolder::kSeparator;
using launcher::kTrue;

// How an ini file names a program.
std::string Exe() { return e2e::kExe; }

// C: holds the launcher (C:\Launcher, database "Demo"), the games and the
// temporary folder C:\Temp.
class ArchiveGamesE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes first, as everything below relies on a drive C: made for the test.
    SKIP_WITHOUT_TEST_DRIVES();
    folder_.UseDrive('C', platform::kDriveFixed);
    // The placeholder makes the temporary folder exist before the first run; InTemp leaves it out.
    folder_.Write("c/Temp/.keep", "");
    folder_.CopyProgram(e2e::BuiltProgram("record_args"), "c/Launcher/record_args");
    folder_.CopyProgram(e2e::BuiltProgram("edit_game"), "c/Launcher/edit_game");
    folder_.CopyProgram(e2e::BuiltProgram("sleep_then_touch"), "c/Launcher/sleeper");
    folder_.MakeFolder("c/Games");
    folder_.Claim("c/record");
    // The disk lies one folder down and the manual at the top, so the tests can tell the file's
    // folder from the root of the unpacked game.
    EXPECT_TRUE(launcher::test::WriteArchive(C("Games/Marble Run.zip"), "zip",
                                             {{"Manual.txt", "manual"}, {"Disks/Marble Run.adf", "disk"}}));
    // Tells record_args where to write, in the same place that Recorded() reads.
    record_.emplace("RECORD_ARGS_TO", C("record"));
  }

  // Host path of a place on C: ("/" between parts).
  std::string C(const std::string& relative) const { return folder_ / ("c/" + relative); }

  void WriteIni(const std::string& text) { folder_.Write("c/Launcher/Demo/Emulators.ini", text); }

  // Plays the game once with a new engine, so what one run passes to the next is on disk or in
  // dialog_. The tests take an empty result as success.
  std::string Run(bool wait, launcher::ReZipSettings rezip = {}, std::string file_to_run = "Marble Run.adf") {
    launcher::EmulatorEngine engine("C:\\Launcher\\", &dialog_);
    std::string db = "Demo";
    engine.SetInitialSwitch(kTrue);
    engine.SetDatabaseName(db);
    engine.SetReZipNotify(rezip.notify);
    engine.SetReZipOptions(rezip.games, rezip.ask, rezip.additional);
    engine.SetReZipLegacy(rezip.legacy);
    if (wait) engine.SetWaitForExit(kTrue);
    // The engine gets paths in the launcher's form, with a drive and backslashes, while C() gives
    // the host path of the same place.
    std::string game = "C:\\Games\\Marble Run.zip", temp = "C:\\Temp", comment, v_comment, zandrel;
    int32_t control = 0, pal_ntsc = 0;
    return engine.RunGame(0, game, 0, file_to_run, temp, kTrue, 1, 2, control, comment, v_comment, pal_ntsc, kFalse,
                          zandrel);
  }

  std::vector<std::string> Recorded() const { return e2e::RecordedFields(C("record")); }

  // What runs left in the temporary folder: the entries of the user's own
  // folder there (but the kept changes and the lock write-backs share), and
  // anything else but the placeholder.
  std::vector<std::string> InTemp() const {
    // Everything outside this folder is reported, so a run that unpacked straight into C:\Temp
    // would be noticed.
    const fs::path own = launcher::test::OwnFolderIn(C("Temp"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(C("Temp"))) {
      if (e.path().filename() != ".keep" && e.path() != own) names.push_back(e.path().string());
    }
    // The folder may not be there; with an error code the iterator is then simply at its end
    // instead of throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(own, ec)) {
      // These two are meant to outlast a run, so they do not count as left behind.
      if (e.path().filename() != "Recovered" && e.path().filename() != "write-back.lock") {
        // Full host paths, so that a test can look inside an entry.
        names.push_back(e.path().string());
      }
    }
    return names;
  }

  e2e::TempFolder folder_;
  // Optional because its value is known only in SetUp. Declared after folder_, it is destroyed
  // first, so the variable is gone before the folder it points into.
  std::optional<platform::ScopedEnv> record_;
  platform::ScriptedDialog dialog_;
};

TEST_F(ArchiveGamesE2eTest, EmulatorGetsTheUnpackedFile) {
  // Only %ROM% is quoted, yet the name with a space must arrive as one argument from the other
  // placeholders too.
  WriteIni("[Emulator0]\r\nProgram=.\\record_args" + Exe() +
           "\r\nArguments=\"%ROM%\" %ROMDIR% %ROMFILE% %BASENAME% %FILETORUN%\r\n");
  const std::string original = e2e::ReadFile(C("Games/Marble Run.zip"));
  ASSERT_EQ(Run(true), "");
  const std::vector<std::string> got = Recorded();
  // The working folder comes first, followed by the five arguments.
  ASSERT_EQ(got.size(), 6u);
  const std::string unpacked = got[0];
  // The file's folder is <own folder>/<one per run>/game/Disks, so three steps up lead to the
  // user's own folder.
  EXPECT_EQ(fs::path(unpacked).parent_path().parent_path().parent_path(),
            fs::path(launcher::test::OwnFolderIn(C("Temp"))));
  EXPECT_EQ(fs::path(unpacked).filename(), "Disks") << "it runs where the file is";
  // The emulator is given the system's own separators.
  EXPECT_EQ(got[1], unpacked + kSeparator + "Marble Run.adf");
  EXPECT_EQ(got[2], unpacked);
  EXPECT_EQ(got[3], "Marble Run.adf");
  // The name without its extension; %ROMFILE% and %FILETORUN% both keep it.
  EXPECT_EQ(got[4], "Marble Run");
  EXPECT_EQ(got[5], "Marble Run.adf");
  EXPECT_TRUE(InTemp().empty()) << "the unpacked files go after the run";
  // Without write-back settings the archive must stay the same byte for byte.
  EXPECT_EQ(e2e::ReadFile(C("Games/Marble Run.zip")), original);
}

// With Archives=1 the archive itself is the file to run: nothing is unpacked, and the emulator
// starts in the folder that holds the archive.
TEST_F(ArchiveGamesE2eTest, EmulatorThatOpensArchivesGetsTheArchive) {
  WriteIni("[Emulator0]\r\nProgram=.\\record_args" + Exe() + "\r\nArguments=\"%ROM%\"\r\nArchives=1\r\n");
  // The name matches no entry, so a run that did search the archive would have nothing to find.
  ASSERT_EQ(Run(true, {}, "Not in there.adf"), "") << "nothing is looked for inside";
  EXPECT_EQ(Recorded(), (std::vector<std::string>{C("Games"), C("Games/Marble Run.zip")}));
  EXPECT_TRUE(InTemp().empty());
}

TEST_F(ArchiveGamesE2eTest, WhatThePlayerSavedGoesBackIntoTheArchive) {
  // The program adds " saved" to the disk and puts "999" into a new file beside it, which gives
  // one changed and one added entry.
  WriteIni("[Emulator0]\r\nProgram=.\\edit_game" + Exe() + "\r\nArguments=\"%ROM%\" \" saved\" \"High Scores\" 999\r\n");
  const launcher::ReZipSettings rezip = {kTrue, kTrue, kFalse, launcher::kReZipZip, kFalse};
  ASSERT_EQ(Run(true, rezip), "");
  const std::map<std::string, std::string> want = {
      {"Manual.txt", "manual"}, {"Disks/Marble Run.adf", "disk saved"}, {"Disks/High Scores", "999"}};
  // The whole content is compared, so an entry lost, doubled under another name or left over from
  // the run would show.
  EXPECT_EQ(launcher::test::ReadArchive(C("Games/Marble Run.zip")), want);
  ASSERT_EQ(dialog_.shown().size(), 1u);
  // The untouched manual is not listed; the archive is named in the launcher's form, not by its
  // host path.
  EXPECT_EQ(dialog_.shown()[0].text,
            "Written back into C:\\Games\\Marble Run.zip:\n\nChanged:\n  Disks/Marble Run.adf\n\nAdded:\n  Disks/High "
            "Scores");
  EXPECT_TRUE(InTemp().empty());
}

// The first run returns while the emulator is still playing, so its folder has to stay and nothing
// can be written back. A later run finds that folder, moves what was saved to the kept changes and
// removes the rest.
TEST_F(ArchiveGamesE2eTest, WithoutWaitingNothingGoesBackAndTheNextRunClearsUp) {
  // The file "done" appears in the game's folder once the sleep is over, and so serves both as the
  // saved change and as the sign that the emulator got that far.
  WriteIni("[Emulator0]\r\nProgram=.\\sleeper" + Exe() + "\r\nArguments=300 %ROMDIR%/done\r\n");
  const std::string original = e2e::ReadFile(C("Games/Marble Run.zip"));
  const launcher::ReZipSettings rezip = {kFalse, kTrue, kFalse, launcher::kReZipZip, kFalse};
  ASSERT_EQ(Run(false, rezip), "");
  // Looked at straight after the run: one entry, the folder the emulator is using.
  ASSERT_EQ(InTemp().size(), 1u);
  const std::string left = InTemp()[0];
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::FileExists(left + "/game/Disks/done"); }, 10000))
      << "the emulator played in the folder that stayed";
  // The emulator has saved by now, but with nobody waiting for it the archive stays as it was.
  EXPECT_EQ(e2e::ReadFile(C("Games/Marble Run.zip")), original);

  // The emulator has ended: the next run takes the folder away, keeping what it saved.
  ASSERT_TRUE(e2e::WaitUntil([&] { return Run(true) == "" && !fs::exists(left); }, 10000));
  // The clearing run does not write the earlier changes back either; they are only kept aside.
  EXPECT_EQ(e2e::ReadFile(C("Games/Marble Run.zip")), original);
  const std::vector<std::string> kept = launcher::test::RecoveredFolders(C("Temp"));
  // The runs above start the sleeper again and it writes "done" each time, yet only the run that
  // was not waited for may leave a kept folder.
  ASSERT_EQ(kept.size(), 1u);
  // Only the new file is kept; the manual and the disk did not change and are still in the
  // archive.
  EXPECT_EQ(launcher::test::FilesIn(kept[0]), (std::map<std::string, std::string>{{"Disks/done", "done\n"}}));
}

}  // namespace
