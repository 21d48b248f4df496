/*
 * Runs whole rounds on real files: an archive is unpacked, files in the unpacked folder are
 * changed, WriteBack is called, and the archive is read again from disk. An empty result means the
 * changes are in the archive; otherwise the text says why not, and the archive must be as it was.
 * The callback given to WriteBack hears the name of a step and makes that step fail by returning
 * true. By returning false it lets the step go on, which also gives a test a moment to act in the
 * middle of a rewrite.
 */
#include "launcher/components/archive_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/test_archives.h"
#include "launcher/components/unpacked_game.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// In the order of the fields: tell the user, write changed files back, do not ask first, put added
// files into the archive, keep the archive's own format. With asking off, the one box a run can
// show is the notice afterwards.
const ReZipSettings kWriteBack = {kTrue, kTrue, kFalse, kAdditionalZip, kFalse};

// Archives lie in Games and are unpacked below Temp, so a listing of Games shows the archive and
// whatever a rewrite left beside it, nothing else.
class ArchiveRewriteTest : public testing::Test {
 protected:
  ArchiveRewriteTest() {
    t_.MakeFolder("Games");
    t_.MakeFolder("Temp");
  }

  // The display name is fixed whatever the path, so messages name C:\Games\Game.zip even though
  // the file lies in the test folder.
  std::unique_ptr<UnpackedGame> Unpack(const std::string& path) {
    UnpackRequest request;
    request.archive = path;
    request.display = "C:\\Games\\Game.zip";
    request.temp_folder = t_ / "Temp";
    UnpackOutcome outcome = UnpackedGame::Unpack(request);
    EXPECT_TRUE(outcome.game) << outcome.error;
    return std::move(outcome.game);
  }

  // Looks at one level only. Sorted because a directory iterator gives names in no particular
  // order.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::TestFolder t_;
};

// Each step fails once, on an archive written anew for that round, so no round depends on what the
// one before left behind.
TEST_F(ArchiveRewriteTest, AFailingStepLeavesTheOriginalByteForByte) {
  const std::string failure_prefix = "Nothing was written back into C:\\Games\\Game.zip: ";
  const std::pair<std::string, std::string> steps[] = {
      {"write", "writing the new archive failed"},
      {"verify", "the new archive does not read back as written"},
      {"replace", "the new archive cannot take the old one's place"},
  };
  for (const auto& [step, reason] : steps) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
    const std::string bytes = platform::ReadHostFile(t_ / "Games/Game.zip");
    // The time is kept as well as the bytes: an archive rewritten with equal content would pass
    // the comparison of bytes alone.
    const platform::FileStatus before = platform::StatusOf(t_ / "Games/Game.zip");
    std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    // Save is a changed entry and New an added file, so the rewrite has both kinds to deal with.
    platform::TestFolder::WriteHost(game->folder() + "/New", "n");
    std::vector<std::string> asked;
    platform::ScriptedDialog dialog;
    // The init-capture gives the lambda a variable of its own, since structured bindings could not
    // be captured before C++20.
    const std::string result = game->WriteBack(kWriteBack, dialog, [&, s = step](const std::string& at) {
      asked.push_back(at);
      return at == s;
    });
    EXPECT_EQ(result, failure_prefix + reason + "; the archive was left as it was") << step;
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_EQ(dialog.shown()[0].icon, platform::DialogIcon::kWarning);
    // The failing step is the last one asked about: after "write" fails, neither "verify" nor
    // "replace" may follow.
    EXPECT_EQ(asked.back(), step);
    EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), bytes) << step;
    EXPECT_EQ(platform::StatusOf(t_ / "Games/Game.zip").modified_ns, before.modified_ns) << step;
    EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"}) << step << ": temporary file left";
  }
}

TEST_F(ArchiveRewriteTest, SomeoneElsesChangeWins) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "ours");
  // Another run of the same game wrote its own change first.
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip.new", "zip", {{"Game.adf", "theirs"}}));
  // The rename puts another file in the archive's place after unpacking, so "ours" was made from a
  // state that no longer exists and must not overwrite "theirs".
  fs::rename(t_ / "Games/Game.zip.new", t_ / "Games/Game.zip");
  const std::string theirs = platform::ReadHostFile(t_ / "Games/Game.zip");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog),
            "Nothing was written back into C:\\Games\\Game.zip: it changed while the game ran; the archive was left "
            "as it was");
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), theirs);

  // The same between reading back and taking the old one's place.
  std::unique_ptr<UnpackedGame> late = Unpack(t_ / "Games/Game.zip");
  // This game was unpacked from "theirs", the archive as it stands now, so a check made before
  // writing finds nothing wrong; the change has to be noticed later.
  platform::TestFolder::WriteHost(late->folder() + "/Game.adf", "ours");
  std::string replaced;
  // Returns false throughout, so no step is made to fail: the refusal must come from WriteBack
  // noticing the archive swapped during "verify".
  const std::string result = late->WriteBack(kWriteBack, dialog, [&](const std::string& step) {
    if (step == "verify") {
      test::WriteArchive(t_ / "Games/Game.zip.new", "zip", {{"Game.adf", "theirs again"}});
      fs::rename(t_ / "Games/Game.zip.new", t_ / "Games/Game.zip");
      // Read inside the callback, as these are the bytes that must still be there when WriteBack
      // returns.
      replaced = platform::ReadHostFile(t_ / "Games/Game.zip");
    }
    return false;
  });
  EXPECT_EQ(result,
            "Nothing was written back into C:\\Games\\Game.zip: it changed while the game ran; the archive "
            "was left as it was");
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), replaced);
  EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"});
}

// The new archive must take the place of the link's target. Put in the place of the link itself,
// it would turn the link into a plain file and leave the archive in Store with the old content.
TEST_F(ArchiveRewriteTest, ALinkedArchiveIsRewrittenWhereItLives) {
  t_.MakeFolder("Store");
  ASSERT_TRUE(test::WriteArchive(t_ / "Store/Game.zip", "zip", {{"Game.adf", "disk"}}));
  fs::create_symlink(t_ / "Store/Game.zip", t_ / "Games/Game.zip");
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog), "");
  EXPECT_TRUE(fs::is_symlink(t_ / "Games/Game.zip"));
  EXPECT_EQ(test::ReadArchive(t_ / "Store/Game.zip").at("Game.adf"), "played");
  EXPECT_EQ(Names(t_ / "Store"), std::vector<std::string>{"Game.zip"});
}

// Owner read and write plus group read is 0640, which differs from the common 0644 of a newly
// created file, so permissions that were not carried over show up.
TEST_F(ArchiveRewriteTest, KeepsTheArchivesPermissions) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Game.adf", "disk"}}));
  fs::permissions(t_ / "Games/Game.7z", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.7z");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog), "");
  std::string format;
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z", &format).at("Game.adf"), "played");
  // The legacy setting is off, so a 7z archive has to stay one and not become a zip.
  EXPECT_EQ(format, "7-Zip");
  // The mask keeps the nine read, write and execute bits and drops set-id and sticky bits from the
  // comparison.
  EXPECT_EQ(fs::status(t_ / "Games/Game.7z").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace launcher
