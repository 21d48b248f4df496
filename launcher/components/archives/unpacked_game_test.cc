/*
 * Runs UnpackedGame on real files in a test folder, where Games holds the archives and Temp takes
 * what is unpacked. The tests unpack mainly through the fixture's Unpack, then compare the
 * outcome's game or error with what is on disk. Scripted dialogs answer the progress box and the
 * question asked during the write-back, so the tests need no user. An unpacked folder normally
 * goes with its outcome, so the blocks around the outcomes set the moment at which Temp is
 * checked.
 */
#include "launcher/components/archives/unpacked_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <filesystem>
#include <thread>

#include "launcher/components/archives/leftover_folders.h"
#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "platform/folder_listings.h"
#include "platform/process_status.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

class UnpackedGameTest : public testing::Test {
 protected:
  UnpackedGameTest() {
    t_.MakeFolder("Games");
    t_.MakeFolder("Temp");
  }

  // The defaults ask for no file by name, index 0, the standard limits and no progress box, so a
  // test passes just what it is about.
  UnpackOutcome Unpack(const std::string& file, const std::string& file_to_run = "", int32_t index = 0,
                       ArchiveLimits limits = {}, platform::Dialog* progress = nullptr) {
    GameRequest request;
    // A file that is not found becomes an empty path, which UnpackedGame::Unpack reports before it
    // opens anything.
    request.file = FindGameFile(t_ / ("Games/" + file)).value_or("");
    // The messages must use this path and not the host path in request.file, so the two are kept
    // visibly different.
    request.display = "C:\\Games\\" + file;
    request.temp_folder = t_ / "Temp";
    request.temp_display = "C:\\Temp";
    request.file_to_run = file_to_run;
    request.filename_index = index;
    return UnpackedGame::Unpack(request, limits, progress);
  }

  bool TempIsEmpty() const { return test::NothingLeftIn(t_ / "Temp"); }

  platform::TestFolder t_;
};

TEST_F(UnpackedGameTest, RunsTheChosenFileFromAFolderUnderTemp) {
  ASSERT_TRUE(
      test::WriteArchive(t_ / "Games/Game.zip", "zip",
                         {{"Manual.txt", "read me"}, {"Disks/Disk 1.adf", "one"}, {"Disks/Disk 2.adf", "two"}}));
  std::string folder;
  {
    // The name matches Disks/Disk 2.adf although the letter case differs and its folder is not
    // given.
    UnpackOutcome by_name = Unpack("Game.zip", "disk 2.ADF");
    ASSERT_TRUE(by_name.game) << by_name.error;
    folder = by_name.game->folder();
    // folder() is where the entries themselves are, three levels below Temp, so two more folders
    // lie between them.
    EXPECT_EQ(fs::path(folder).parent_path().parent_path().parent_path(), fs::path(t_ / "Temp"));
    EXPECT_EQ(by_name.game->run_file(), folder + "/Disks/Disk 2.adf");
    EXPECT_EQ(platform::ReadHostFile(by_name.game->run_file()), "two");

    // Counting from 0 with Manual.txt as the first file, index 1 is Disks/Disk 1.adf, which holds
    // "one". The first game is still alive here, so both folders exist at once.
    UnpackOutcome by_index = Unpack("Game.zip", "", 1);
    ASSERT_TRUE(by_index.game) << by_index.error;
    EXPECT_NE(by_index.game->folder(), folder) << "each run has a folder of its own";
    EXPECT_EQ(platform::ReadHostFile(by_index.game->run_file()), "one");
  }
  EXPECT_TRUE(TempIsEmpty()) << "the folders go with the games";
  // Nothing was written back, so the archive still has its three entries.
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip").size(), 3u);
}

TEST_F(UnpackedGameTest, NonArchivePassesThroughUntouched) {
  const std::string disk = std::string(512, '\0') + "not an archive";
  t_.Write("Games/Game.adf", disk);
  UnpackOutcome outcome = Unpack("Game.adf", "Game.adf");
  EXPECT_FALSE(outcome.game);
  // No game and no error together mean "not an archive". That return comes before the temporary
  // folder is looked at, so nothing is made in Temp.
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.adf"), disk);
  EXPECT_TRUE(TempIsEmpty());
}

// Until it is opened, the file is not known to be an archive.
TEST_F(UnpackedGameTest, AFileGoneBeforeItIsOpenedIsNamedAsTheGameFile) {
  UnpackOutcome outcome = Unpack("Gone.adf", "Gone.adf");
  EXPECT_FALSE(outcome.game);
  EXPECT_EQ(outcome.error, "The game file C:\\Games\\Gone.adf cannot be found");
  EXPECT_TRUE(TempIsEmpty());
}

// A game folder may hold a whole collection, on a network share: neither a
// plain game nor an archive has its folder listed.
TEST_F(UnpackedGameTest, TheGameFolderIsNeverListed) {
  t_.Write("Games/Game.adf", std::string(512, '\0') + "not an archive");
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  EXPECT_FALSE(Unpack("Game.adf", "Game.adf").game);
  UnpackOutcome archive = Unpack("Game.zip");
  EXPECT_TRUE(archive.game) << archive.error;
  // Both calls count here: the plain file, which stops after the failed opening, and the archive,
  // which is unpacked in full.
  EXPECT_EQ(platform::FolderListingsOf(t_ / "Games"), 0u);
}

TEST_F(UnpackedGameTest, FailuresNameTheArchiveAndLeaveNothing) {
  // Two entries, so that the limit of 1 entry below is passed by the second one.
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "x"}, {"Extra.adf", "y"}}));
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Evil.zip", "zip", {{"Game.adf", "x"}, {"../../outside", "y"}}));
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Empty.zip", "zip", {{"Folder/", "", test::Entry::kFolder}}));
  struct Case {
    const char* file;
    const char* file_to_run;
    ArchiveLimits limits;
    std::string error;
  } cases[] = {
      {"Game.zip", "Other.adf", {}, "The archive C:\\Games\\Game.zip does not hold the file to run \"Other.adf\""},
      {"Evil.zip",
       "",
       {},
       "The archive C:\\Games\\Evil.zip holds the entry \"../../outside\", which leads out of its folder"},
      {"Game.zip",
       "",
       {2048, 1},
       "The archive C:\\Games\\Game.zip holds more than 1 entries (the limit is [Archives] MaxEntries in "
       "Emulators.ini)"},
      {"Empty.zip", "", {}, "The archive C:\\Games\\Empty.zip holds no files"},
  };
  // These cases fail after the run's folder was made, while unpacking or choosing the file. The
  // early return must take that folder along, which is what the check of Temp shows.
  for (const Case& c : cases) {
    UnpackOutcome outcome = Unpack(c.file, c.file_to_run, 0, c.limits);
    EXPECT_FALSE(outcome.game) << c.file;
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(TempIsEmpty()) << c.file;
  }
  EXPECT_FALSE(fs::exists(t_ / "outside"));

  // temp_folder stays empty, as when the folder does not exist; temp_display serves only for the
  // message. The archive has to open first, since a plain game needs no temporary folder and would
  // give no error.
  GameRequest no_temp;
  no_temp.file = t_ / "Games/Game.zip";
  no_temp.display = "C:\\Games\\Game.zip";
  no_temp.temp_display = "C:\\Tembrel";
  EXPECT_EQ(UnpackedGame::Unpack(no_temp, {}).error,
            "The archive C:\\Games\\Game.zip cannot be unpacked: the temporary folder \"C:\\Tembrel\" does not exist");
}

TEST_F(UnpackedGameTest, LeftWithARunningEmulatorItStays) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "x"}}));
  std::string folder;
  {
    UnpackOutcome outcome = Unpack("Game.zip");
    ASSERT_TRUE(outcome.game) << outcome.error;
    folder = outcome.game->folder();
    outcome.game->LeaveWith(platform::CurrentProcessId());  // stands in for a running emulator
  }
  // The game object is gone by now; without LeaveWith its folder would have gone too.
  EXPECT_TRUE(fs::exists(folder + "/Game.adf"));
  // Does what a later run would do. The folder's user is this test process, which is still
  // running, so the folder must be left alone.
  ClearLeftoverFolders(t_ / "Temp");
  EXPECT_TRUE(fs::exists(folder));
}

// Unpacking slowed down by the test: the box appears, and Cancel ends the
// launch with nothing left behind; quick unpacking shows no box at all.
TEST_F(UnpackedGameTest, LongUnpackingShowsItsProgressAndCanBeCancelled) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip",
                                 {{"Disks/", "", test::Entry::kFolder},
                                  {"Disks/Game.adf", std::string(200000, 'g')},
                                  {"Manual.txt", "read me"}}));
  const std::string action = "Unpacking C:\\Games\\Game.zip";
  {
    platform::ScriptedDialog quick;
    // A delay far longer than the unpacking takes, so the box never becomes due.
    quick.set_progress_delay(std::chrono::minutes(1));
    UnpackOutcome outcome = Unpack("Game.zip", "", 0, {}, &quick);
    ASSERT_TRUE(outcome.game) << outcome.error;
    EXPECT_TRUE(quick.progress_shown().empty());
  }
  {
    platform::WorkWaitsForCancel slow;
    platform::ScriptedDialog cancelling;
    // No delay, so the box is due at once and can cancel the work while it is held up.
    cancelling.set_progress_delay(std::chrono::milliseconds(0));
    cancelling.set_cancel_progress(true);
    UnpackOutcome outcome = Unpack("Game.zip", "", 0, {}, &cancelling);
    EXPECT_FALSE(outcome.game);
    // Unpack checks for a cancel before it checks for a failure, so the text speaks of the launch
    // and lacks the "The archive ..." opening of other errors.
    EXPECT_EQ(outcome.error, "The launch was cancelled by the user while C:\\Games\\Game.zip was being unpacked");
    ASSERT_EQ(cancelling.progress_shown().size(), 1u);
    EXPECT_EQ(cancelling.progress_shown()[0].action, action);
    EXPECT_EQ(cancelling.progress_shown()[0].title, "Vantorra Launcher");
    EXPECT_TRUE(TempIsEmpty()) << "the partial folder is removed";
  }
  // Not cancelled: the work goes on once the box knows the bytes to expect.
  static std::atomic<uint64_t> expected{0};
  // Holds the unpacking back until the second look at the archive has added up the sizes; that
  // look gives up once the work is finished, so quick unpacking could leave the total unknown. The
  // total is static so that the lambda needs no capture, and atomic because the work may run on
  // another thread.
  platform::WorkProgress::SetPaceForTests([](platform::WorkProgress& work) {
    // If no total ever comes, the wait ends after a minute and the comparison with 200007 fails,
    // instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (work.expected() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    expected = work.expected();
  });
  platform::ScriptedDialog watching;
  watching.set_progress_delay(std::chrono::milliseconds(0));
  UnpackOutcome outcome = Unpack("Game.zip", "", 0, {}, &watching);
  // Reset before the first ASSERT, which would leave the test at once and let the slowed pace
  // reach later tests.
  platform::WorkProgress::SetPaceForTests(nullptr);
  ASSERT_TRUE(outcome.game) << outcome.error;
  // Index 0 gives Disks/Game.adf although the entry Disks/ comes before it: folders are not
  // counted.
  EXPECT_EQ(platform::ReadHostFile(outcome.game->run_file()), std::string(200000, 'g'));
  EXPECT_EQ(watching.progress_shown().size(), 1u);
  // 200000 bytes of Game.adf and 7 of "read me"; the folder entry adds nothing.
  EXPECT_EQ(expected, 200007u) << "the files' sizes from the headers";
}

// A dialog that answers the question for the medium as the test says, doing
// something first (putting the medium back); other boxes as scripted.
class MediumDialog : public platform::ScriptedDialog {
 public:
  MediumDialog(std::deque<platform::DialogAnswer> answers, std::function<void(int)> before_answer)
      : answers_(std::move(answers)), before_answer_(std::move(before_answer)) {}

  platform::DialogAnswer Show(const platform::MessageBox& box) override {
    // The question for the medium is told from other boxes by its Retry and Cancel buttons alone.
    if (box.buttons != platform::DialogButtons::kRetryCancel) return ScriptedDialog::Show(box);
    // Recorded before the callback runs, so the first question has number 1 and a put_back_at of 0
    // never matches.
    asked_.push_back(box);
    before_answer_(static_cast<int>(asked_.size()));
    // Once the scripted answers run out the default is given, which for this question is Cancel,
    // so an unexpected extra question cannot go round forever.
    if (answers_.empty()) return box.default_answer;
    const platform::DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::vector<platform::MessageBox> asked_;

 private:
  std::deque<platform::DialogAnswer> answers_;
  std::function<void(int)> before_answer_;
};

// The game's medium is pulled while it plays (its folder is gone): the
// write-back says so and asks for it back instead of taking the archive for
// changed. Retry with the medium back writes the changes; Cancel keeps them.
TEST_F(UnpackedGameTest, AMediumGoneWhileThePlayIsAskedForBack) {
  using platform::DialogAnswer;
  // In the second case the first Retry comes while the folder is still away, so the question
  // returns; the folder is back before the second Retry is given, and the changes are written
  // after two questions.
  struct Case {
    const char* what;
    std::deque<DialogAnswer> answers;
    int put_back_at;  // the question before whose answer the medium is back; 0: never
    size_t asked;
    bool written;
  } cases[] = {
      {"put back, then Retry", {DialogAnswer::kRetry}, 1, 1, true},
      {"Retry too soon, then put back", {DialogAnswer::kRetry, DialogAnswer::kRetry}, 2, 2, true},
      {"Cancel", {DialogAnswer::kCancel}, 0, 1, false},
  };
  ReZipSettings settings;
  settings.games = kTrue;
  for (const Case& c : cases) {
    // Clears what an earlier case left, so the recovered folders counted below belong to this case
    // alone.
    fs::remove_all(t_ / "Temp");
    t_.MakeFolder("Temp");
    // Written anew for each case, since a successful write-back leaves "disk + saved" in the
    // archive.
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
    UnpackOutcome outcome = Unpack("Game.zip");
    ASSERT_TRUE(outcome.game) << outcome.error;
    // Plays the part of the emulator saving into the unpacked file.
    platform::TestFolder::WriteHost(outcome.game->run_file(), "disk + saved");
    // Renaming the folder makes the archive's path vanish but leaves the file itself as it was, so
    // once back it can still match the status taken when it was unpacked.
    fs::rename(t_ / "Games", t_ / "Pulled");
    MediumDialog dialog(c.answers, [&](int question) {
      if (question == c.put_back_at) fs::rename(t_ / "Pulled", t_ / "Games");
    });
    const std::string result = outcome.game->WriteBack(settings, dialog);
    // An ASSERT, because asked_[0] is read next and must exist.
    ASSERT_EQ(dialog.asked_.size(), c.asked) << c.what;
    EXPECT_EQ(dialog.asked_[0].text,
              "The changes cannot be written back into C:\\Games\\Game.zip: its medium is gone (C:\\Games no longer "
              "exists).\n\nPut it back and choose Retry, or Cancel to keep the changes in the recovery folder.")
        << c.what;
    EXPECT_EQ(dialog.asked_[0].default_answer, DialogAnswer::kCancel) << c.what << ": no input must never loop";
    if (c.written) {
      EXPECT_EQ(result, "") << c.what;
      EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"),
                (std::map<std::string, std::string>{{"Game.adf", "disk + saved"}}))
          << c.what;
      EXPECT_TRUE(test::RecoveredFolders(t_ / "Temp").empty()) << c.what;
    } else {
      // Only the beginning is compared: the reason comes first, then the words from KeepChanges
      // with the place where the changes went.
      EXPECT_TRUE(result.starts_with("Nothing was written back into C:\\Games\\Game.zip: its medium is gone "
                                     "(C:\\Games no longer exists); " + test::KeptInTemp()))
          << c.what << ": " << result;
      const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
      ASSERT_EQ(kept.size(), 1u) << c.what;
      // The recovered folder holds the saved state under its name in the archive, so the user
      // loses nothing by choosing Cancel.
      EXPECT_EQ(test::FilesIn(kept[0]), (std::map<std::string, std::string>{{"Game.adf", "disk + saved"}}));
      // No question put the folder back in this case, so it is done here; a case that follows
      // needs Games to write its archive.
      fs::rename(t_ / "Pulled", t_ / "Games");
    }
  }
}

}  // namespace
}  // namespace launcher
