/*
 * Runs write-backs against real archives in a test folder and checks three places afterwards: the
 * archive itself, the folder it lies in, and the recovered changes under "Temp". The usual path is
 * to write a small archive, unpack it, change files in the unpacked folder, call WriteBack and
 * read the result; one test hands RewriteArchive a plan built by hand. The step callback serves
 * two ends: returning true makes a step fail, and returning false lets a test look around or
 * interfere at that moment. The steps come in the order "write", "verify", "lock", "replace". What
 * matters throughout is what happens between unpacking and the replacing, because the archive is
 * compared with its state when unpacked.
 */
#include "launcher/components/archives/archive_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/code_pages.h"
#include "platform/file_lock.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Shared starting settings; tests that need the plain zip form copy them and set `legacy` on the
// copy.
const ReZipSettings kWriteBack = {kTrue, kTrue, kFalse, kReZipZip, kFalse};


// "Games" holds the archives and "Temp" receives both the unpacked games and the recovered
// changes. Keeping them apart lets a test list "Games" and see at once whether a temporary archive
// was left there.
class ArchiveRewriteTest : public testing::Test {
 protected:
  ArchiveRewriteTest() {
    t_.MakeFolder("Games");
    t_.MakeFolder("Temp");
  }

  // Hands the game over to the caller. A failed unpack is reported here but does not end the test,
  // so the result can be null; a caller that wants to stop there needs its own ASSERT_TRUE(game).
  std::unique_ptr<UnpackedGame> Unpack(const std::string& path) {
    UnpackOutcome outcome = test::UnpackForTest(path, t_ / "Temp");
    EXPECT_TRUE(outcome.game) << outcome.error;
    return std::move(outcome.game);
  }

  // Sorted because a directory iterator promises no order. Names with a leading dot are listed
  // too, which matters since the temporary archive's name begins with one.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The one folder of kept changes made since `before` of them existed, and its files.
  std::map<std::string, std::string> KeptSince(size_t before) const {
    // Takes the last folder listed as the new one. With `before` = 2 there must be exactly 3; on
    // any other count the expectation fails and an empty map comes back, so back() is never called
    // on an empty list.
    const std::vector<std::string> kept = test::RecoveredFolders(t_ / "Temp");
    EXPECT_EQ(kept.size(), before + 1);
    return kept.size() == before + 1 ? test::FilesIn(kept.back()) : std::map<std::string, std::string>{};
  }

  // Host paths are built with `t_ / "..."`, also inside lambdas, so callbacks that use it must not
  // outlive the fixture.
  platform::TestFolder t_;
};

// What the player changed when "Save" went from "s1" to "s2" and "New" was added. "Game.adf" is
// missing on purpose: an unchanged file must not turn up among the kept ones.
const std::map<std::string, std::string> kPlayed = {{"New", "n"}, {"Save", "s2"}};

// Makes one step fail per pass, on a fresh archive and a fresh unpacking, and expects the same
// outcome wherever the rewrite stopped.
TEST_F(ArchiveRewriteTest, AFailingStepLeavesTheOriginalByteForByte) {
  const std::string failure_prefix = "Nothing was written back into C:\\Games\\Game.zip: ";
  // An injected failure comes without an error text of its own, so the reasons end here with no ":
  // detail" after them.
  const std::pair<std::string, std::string> steps[] = {
      {"write", "writing the new archive failed"},
      {"verify", "the new archive does not read back as written"},
      {"replace", "the new archive cannot take the old one's place"},
  };
  size_t kept = 0;
  for (const auto& [step, reason] : steps) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
    // Content and modification time are both recorded, since an archive rewritten with identical
    // bytes would pass a comparison of content alone.
    const std::string bytes = platform::ReadHostFile(t_ / "Games/Game.zip");
    const platform::FileStatus before = platform::StatusOf(t_ / "Games/Game.zip");
    std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    platform::TestFolder::WriteHost(game->folder() + "/New", "n");
    std::vector<std::string> asked;
    platform::ScriptedDialog dialog;
    // `s = step` copies the name into the lambda because a structured binding cannot be captured
    // directly in C++17. The steps asked for are recorded to show later where the work ended.
    const std::string result = game->WriteBack(kWriteBack, dialog, [&, s = step](const std::string& at) {
      asked.push_back(at);
      return at == s;
    });
    const std::string says =
        failure_prefix + reason + "; the archive was left as it was; " + test::KeptInTemp() + "Game.zip ";
    // Compares just the beginning: the folder's name goes on with the date and time, which the
    // test cannot know.
    EXPECT_EQ(result.substr(0, says.size()), says) << step;
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_EQ(dialog.shown()[0].icon, platform::DialogIcon::kWarning);
    EXPECT_EQ(dialog.shown()[0].text.substr(0, result.size()), result) << "the box names the folder too";
    // Folders from earlier passes stay, so the expected number grows: "write" finds 1, "verify" 2
    // and "replace" 3.
    EXPECT_EQ(KeptSince(kept++), kPlayed) << step;
    // The path is copied first because the next line destroys the game, and with it the unpacked
    // folder must go, even though the write-back failed.
    const std::string unpacked = game->folder();
    game.reset();
    EXPECT_FALSE(fs::exists(unpacked)) << step;
    // The failing step must also be the last one asked for. After a failed "write", for example,
    // "verify" is never reached.
    EXPECT_EQ(asked.back(), step);
    EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), bytes) << step;
    EXPECT_EQ(platform::StatusOf(t_ / "Games/Game.zip").modified_ns, before.modified_ns) << step;
    EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"}) << step << ": temporary file left";
  }
}

// Covers both comparisons in RewriteArchive: the one before anything is written, and the one made
// again just before replacing.
TEST_F(ArchiveRewriteTest, SomeoneElsesChangeWins) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "ours");
  // Another run of the same game wrote its own change first.
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip.new", "zip", {{"Game.adf", "theirs"}}));
  // Renaming a new file over the old one is how another run would replace it. The path stays the
  // same while the file behind it is a different one, which the comparison of size, time, device
  // and inode notices.
  fs::rename(t_ / "Games/Game.zip.new", t_ / "Games/Game.zip");
  const std::string theirs = platform::ReadHostFile(t_ / "Games/Game.zip");
  platform::ScriptedDialog dialog;
  const std::string says =
      "Nothing was written back into C:\\Games\\Game.zip: it changed while the game ran; the archive was left as it "
      "was; " +
      test::KeptInTemp() + "Game.zip ";
  // The archive no longer matches its state at unpacking when the rewrite begins, so it is refused
  // before a temporary file is made.
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog).substr(0, says.size()), says);
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), theirs);
  EXPECT_EQ(KeptSince(0), (std::map<std::string, std::string>{{"Game.adf", "ours"}}));
  // The note beside the folder places the files without the run log.
  const std::string kept = test::RecoveredFolders(t_ / "Temp")[0];
  // The note has the folder's path plus ".txt" and names the archive by its canonical path, so the
  // expected text is built from the resolved path and not from the one under `t_`.
  EXPECT_EQ(platform::ReadHostFile(kept + ".txt"),
            test::RecoveryNote(kept, platform::Utf8Path(fs::canonical(platform::FsPath(t_ / "Games/Game.zip"))),
                               "it changed while the game ran; the archive was left as it was"));

  // The same between reading back and taking the old one's place.
  std::unique_ptr<UnpackedGame> late = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(late->folder() + "/Game.adf", "ours");
  std::string replaced;
  // "verify" is asked after the new archive is written and closed, so the first comparison has
  // already passed. Swapping the archive here leaves it to the second comparison to notice. The
  // callback returns false, so the refusal comes from the swap and not from an injected failure.
  const std::string result = late->WriteBack(kWriteBack, dialog, [&](const std::string& step) {
    if (step == "verify") {
      test::WriteArchive(t_ / "Games/Game.zip.new", "zip", {{"Game.adf", "theirs again"}});
      fs::rename(t_ / "Games/Game.zip.new", t_ / "Games/Game.zip");
      replaced = platform::ReadHostFile(t_ / "Games/Game.zip");
    }
    return false;
  });
  EXPECT_EQ(result.substr(0, says.size()), says);
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), replaced);
  EXPECT_EQ(KeptSince(1), (std::map<std::string, std::string>{{"Game.adf", "ours"}}));
  // By now a complete temporary archive had existed beside the old one; it has to be gone although
  // it was never used.
  EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"});
}

// Two runs of one game ending together: while the other run holds the lock
// to check and replace the archive, this one waits, and then sees the other's
// archive instead of replacing it; its own changes are kept.
TEST_F(ArchiveRewriteTest, AWriteBackWaitsForAnotherRunsLastCheckAndReplace) {
  const std::string zip = t_ / "Games/Game.zip";
  ASSERT_TRUE(test::WriteArchive(zip, "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
  std::unique_ptr<UnpackedGame> game = Unpack(zip);
  platform::TestFolder::WriteHost(game->folder() + "/Save", "ours");
  platform::ScriptedDialog dialog;
  std::promise<std::string> first_step;  // "lock", or "replace" when nothing waited
  // A promise can be set once, and a second set_value would throw. "lock" may be followed by
  // "replace" in the same write-back, so the flag lets just the first of them through.
  bool told = false;
  auto step_reached = [&](const std::string& step) {
    if ((step == "lock" || step == "replace") && !told) {
      told = true;
      first_step.set_value(step);
    }
    return false;
  };
  std::future<std::string> result;  // declared first: the lock goes before the write-back is awaited
  std::string error;
  // The lock file belongs to the user's own folder, which is the parent of the unpacked game's
  // folder. Holding it here plays the other run, from within the same process.
  std::unique_ptr<platform::FileLock> other =
      platform::FileLock::Wait(WriteBackLock(fs::path(game->folder()).parent_path().string()), &error);
  ASSERT_TRUE(other) << error;
  // The thread uses the game, the dialog and the callback by reference. They are declared before
  // `result`, whose destructor waits for the thread, so they are still alive if an assertion below
  // ends the test early.
  result = std::async(std::launch::async, [&] { return game->WriteBack(kWriteBack, dialog, step_reached); });
  std::future<std::string> reached = first_step.get_future();
  // Waiting with a limit turns a write-back that never gets this far into a failed assertion
  // instead of an endless get().
  ASSERT_EQ(reached.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  ASSERT_EQ(reached.get(), "lock") << "replaced without waiting for the other run";
  // The other run replaces the archive, then lets go.
  ASSERT_TRUE(test::WriteArchive(zip + ".new", "zip", {{"Game.adf", "disk"}, {"Save", "theirs"}}));
  fs::rename(zip + ".new", zip);
  // The archive must be swapped before this line. The write-back has passed its first comparison
  // and goes on once the lock is free, so the refusal expected below comes from the comparison
  // made while holding the lock.
  other.reset();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_NE(result.get().find("it changed while the game ran"), std::string::npos);
  EXPECT_EQ(test::ReadArchive(zip), (std::map<std::string, std::string>{{"Game.adf", "disk"}, {"Save", "theirs"}}));
  // "Game.adf" was not touched by this run and so is not kept, and "theirs" stays in the archive
  // alone.
  EXPECT_EQ(KeptSince(0), (std::map<std::string, std::string>{{"Save", "ours"}}));
  EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"});
}

// Each run keeps only what it changed itself: the second run's changes are
// not mixed with what the first one wrote back.
TEST_F(ArchiveRewriteTest, TwoRunsOfOneGameAtOnceLoseNeitherRunsChanges) {
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
  // Both games are unpacked before either writes back, so both remember the same archive.
  // Unpacking the second after the first write-back would leave no conflict to test.
  std::unique_ptr<UnpackedGame> first = Unpack(t_ / "Games/Game.zip");
  std::unique_ptr<UnpackedGame> second = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(first->folder() + "/Save", "first");
  platform::TestFolder::WriteHost(second->folder() + "/Game.adf", "second");
  platform::TestFolder::WriteHost(second->folder() + "/High", "999");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(first->WriteBack(kWriteBack, dialog), "");
  // The first write-back put a new file in the archive's place, so the second run's remembered
  // state no longer fits.
  EXPECT_NE(second->WriteBack(kWriteBack, dialog).find("it changed while the game ran"), std::string::npos);
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"),
            (std::map<std::string, std::string>{{"Game.adf", "disk"}, {"Save", "first"}}));
  // "Save" is absent: the second run still has "s1" unpacked, and keeping that would invite the
  // user to copy it over "first". The count of one folder also shows that the successful
  // write-back kept nothing.
  EXPECT_EQ(KeptSince(0), (std::map<std::string, std::string>{{"Game.adf", "second"}, {"High", "999"}}));
}

// An archive the user may not write, or may write only by taking it from its
// owner, stays as it is; the changes are kept.
TEST_F(ArchiveRewriteTest, AnArchiveThatMayNotBeWrittenStaysAndTheChangesAreKept) {
  // `lock` makes the archive hard to write and `reason` is the expected refusal; an empty reason
  // marks the case where root succeeds. `root_writes_anyway` marks a case that root cannot test. A
  // normal user thus runs the first two cases, root the first and the third. The read-only archive
  // holds for root too, because the refusal looks at the mode bits and does not try to write.
  struct Case {
    const char* what;
    std::function<void()> lock;
    const char* reason;
    bool root_writes_anyway;
  } cases[] = {
      {"read-only archive",
       [&] {
         fs::permissions(t_ / "Games/Game.zip", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "it is read-only", false},
      {"read-only folder", [&] { fs::permissions(t_ / "Games", fs::perms::owner_read | fs::perms::owner_exec); },
       "a new archive cannot be made beside it: Permission denied", true},
      {"another user's archive", [&] { ASSERT_TRUE(platform::SetOwner(t_ / "Games/Game.zip", 65534, 65534)); }, "",
       false},
  };
  // Counts the refused cases alone; skipped ones and root's successful write-back leave no folder
  // and must not advance it.
  size_t kept = 0;
  for (const Case& c : cases) {
#ifdef _WIN32
    // Folders' modes and owners are POSIX's; a file's read-only attribute is
    // Windows' own too.
    if (std::string(c.what) != "read-only archive") continue;
#endif
    const bool root = platform::RunningAsRoot();
    if (root == c.root_writes_anyway && root) continue;  // root writes into any folder
    if (!root && c.reason[0] == '\0') continue;          // only root can give a file away
    // An earlier case may have left the folder read-only, and then the old archive could be
    // neither removed nor written anew. Removing it gives the next case a file with a fresh mode
    // and owner.
    fs::permissions(t_ / "Games", fs::perms::owner_all);
    fs::remove(t_ / "Games/Game.zip");
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
    std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    platform::TestFolder::WriteHost(game->folder() + "/New", "n");
    // Comes after unpacking and playing, as the folder and archive must be writable until then.
    // Mode and owner are not part of the comparison with the unpacked state, so this does not
    // count as "it changed while the game ran".
    c.lock();
    const std::string bytes = platform::ReadHostFile(t_ / "Games/Game.zip");
    // Taken after the lock, so the later check compares with the restricted mode and would notice
    // a rewrite that loosened it.
    const platform::FileStatus before = platform::StatusOf(t_ / "Games/Game.zip");
    platform::ScriptedDialog dialog;
    const std::string result = game->WriteBack(kWriteBack, dialog);
    if (root && c.reason[0] == '\0') {
      // Root keeps the owner instead of refusing.
      EXPECT_EQ(result, "") << c.what;
      EXPECT_EQ(platform::StatusOf(t_ / "Games/Game.zip").owner, 65534u) << c.what;
      EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip").at("Save"), "s2") << c.what;
      continue;
    }
    EXPECT_NE(result.find(std::string(": ") + c.reason + "; the archive was left as it was; " + test::KeptInTemp()),
              std::string::npos)
        << c.what << ": " << result;
    EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), bytes) << c.what;
    EXPECT_EQ(platform::StatusOf(t_ / "Games/Game.zip").permissions, before.permissions) << c.what;
    EXPECT_EQ(KeptSince(kept++), kPlayed) << c.what;
  }
  // For a normal user the last case run is the read-only folder, in which nothing could be deleted
  // afterwards.
  fs::permissions(t_ / "Games", fs::perms::owner_all);
}

// The plan carries the resolved path, so the temporary file and the replacing both happen in
// "Store". Replacing the path in "Games" instead would turn the link into a plain file and leave
// the stored archive unplayed.
TEST_F(ArchiveRewriteTest, ALinkedArchiveIsRewrittenWhereItLives) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  t_.MakeFolder("Store");
  ASSERT_TRUE(test::WriteArchive(t_ / "Store/Game.zip", "zip", {{"Game.adf", "disk"}}));
  fs::create_symlink(t_ / "Store/Game.zip", t_ / "Games/Game.zip");
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog), "");
  EXPECT_TRUE(fs::is_symlink(t_ / "Games/Game.zip"));
  EXPECT_EQ(test::ReadArchive(t_ / "Store/Game.zip").at("Game.adf"), "played");
  // The temporary file is made beside the real archive, so this is the folder where a leftover
  // would show.
  EXPECT_EQ(Names(t_ / "Store"), std::vector<std::string>{"Game.zip"});
}

// Names in old code pages, UTF-8 ones, a flag on a plain name, DOS
// separators: each goes back byte for byte with its flag, and added names,
// UTF-8 or not, go in as they are on disk. (Windows file names are Unicode:
// there an old code page's name is a file in the OEM code page, and no file
// is named in Latin-1 bytes.)
TEST_F(ArchiveRewriteTest, ZipNamesGoBackAsStoredInAnyLocale) {
  if (platform::SystemOemCodePage() != 437) GTEST_SKIP() << "the names below are read in code page 437";
  // The literal is split because a hex escape takes every hex digit that follows: in "\x81ber" the
  // "b" and "e" would become part of the number. The same holds for "U\xCC\x88" below.
  const std::string cp437 = "\x81" "ber.sav";
  // One entry has two names: the stored bytes, and the file name they become on disk. The test
  // changes the file by the second and expects the archive to keep the first.
  const std::string cp437_file = "SAVES/" + test::OldZipNameOnDisk(cp437, "über.sav");
#ifdef _WIN32
  const char* const locales[] = {"C", ""};  // the system's own
#else
  const char* const locales[] = {"C", "C.UTF-8"};
  // The byte E9 followed by "l" is not valid UTF-8, so this name can be stored only as bytes,
  // without the flag.
  const std::string latin1 = "Sp\xE9l.sav";
#endif
  const std::vector<test::StoredEntry> stored = {
      {"Game.adf", "disk"},
      {"SAVES/", ""},
      {"SAVES/" + cp437, "old save"},
      {"\x83Q\x81[\x83\x80.dat", "shift-jis"},
      {"Spül.txt", "utf-8", true},
      {"U\xCC\x88" "ber.txt", "decomposed", true},
      {"plain.txt", "flagged though plain", true},
      {"DISKS\\GAME.ADF", "dos"},
  };
  // The directory listing carries names and flags but no content, so the data is cleared before
  // comparing. Content is checked separately through ReadArchive.
  std::vector<test::StoredEntry> want = stored;
  for (test::StoredEntry& e : want) e.data.clear();
  // Added files follow the old entries, because the rewrite goes through the old archive first.
  // This name is UTF-8 beyond ASCII and gets the flag; the Latin-1 one does not.
  want.push_back({"SAVES/Neu-ä.sav", "", true});
#ifndef _WIN32
  want.push_back({"SAVES/" + latin1, "", false});
#endif
  for (const char* locale : locales) {
    // The two forms take different paths: normally unchanged entries are copied as stored, while
    // the plain form writes every entry anew. Both must end with the same names and flags.
    for (Truth legacy : {kFalse, kTrue}) {
      const std::string run = std::string(locale) + (legacy ? " legacy" : "");
      platform::ProcessLocale in_locale(locale);
      ASSERT_TRUE(in_locale.set()) << locale;
      test::WriteBytes(t_ / "Games/Game.zip", test::StoredZip(stored));
      std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
      ASSERT_TRUE(game);
      EXPECT_EQ(platform::ReadHostFile(game->folder() + "/" + cp437_file), "old save") << run;
      // A changed entry is read from its path on disk but written under its stored name, so this
      // is the case where the two could be mixed up.
      platform::TestFolder::WriteHost(game->folder() + "/" + cp437_file, "new save");
      platform::TestFolder::WriteHost(game->folder() + "/SAVES/Neu-ä.sav", "utf-8 too");
#ifndef _WIN32
      platform::TestFolder::WriteHost(game->folder() + "/SAVES/" + latin1, "latin-1");
#endif
      ReZipSettings settings = kWriteBack;
      settings.legacy = legacy;
      platform::ScriptedDialog dialog;
      ASSERT_EQ(game->WriteBack(settings, dialog), "") << run;
      EXPECT_EQ(test::ZipDirectoryNames(platform::ReadHostFile(t_ / "Games/Game.zip")), want) << run;
      const std::map<std::string, std::string> content = test::ReadArchive(t_ / "Games/Game.zip");
      EXPECT_EQ(content.at(cp437_file), "new save") << run;
#ifndef _WIN32
      EXPECT_EQ(content.at("SAVES/" + latin1), "latin-1") << run;
#endif
    }
  }
}

TEST_F(ArchiveRewriteTest, KeepsTheZipComment) {
  // Line ends and a lone byte 81, which is not valid UTF-8, show whether the comment passes
  // through unconverted.
  const std::string comment = "Cracked by nobody\r\nHave fun \x81";
  for (Truth legacy : {kFalse, kTrue}) {
    ASSERT_TRUE(test::WriteArchive(t_ / "plain.zip", "zip", {{"Game.adf", "disk"}, {"Save", "s1"}}));
    // The source zip lies outside "Games" and is made anew for each form, so the second pass does
    // not start from the first one's result.
    test::WriteBytes(t_ / "Games/Game.zip", test::WithZipComment(platform::ReadHostFile(t_ / "plain.zip"), comment));
    std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
    ASSERT_TRUE(game);
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    ReZipSettings settings = kWriteBack;
    settings.legacy = legacy;
    platform::ScriptedDialog dialog;
    ASSERT_EQ(game->WriteBack(settings, dialog), "") << legacy;
    std::string kept;
    // Called for the comment it hands out through the second argument; the names it returns are
    // not needed here.
    test::ZipDirectoryNames(platform::ReadHostFile(t_ / "Games/Game.zip"), &kept);
    EXPECT_EQ(kept, comment) << legacy;
    EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip").at("Save"), "s2") << legacy;
  }
}

// Callers leave such files out (CanStoreAddedName); handed one anyway, the
// rewrite stops before anything is written.
TEST_F(ArchiveRewriteTest, RefusesAnAddedNameTheFormatCannotHold) {
  SKIP_ON_WINDOWS("Windows file names are Unicode: a name of raw Latin-1 bytes cannot be a file there");
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Game.adf", "disk"}}));
  const std::string bytes = platform::ReadHostFile(t_ / "Games/Game.7z");
  t_.MakeFolder("game");
  ArchiveReader reader;
  ASSERT_EQ(reader.Open(t_ / "Games/Game.7z"), ArchiveReader::OpenResult::kOpened) << reader.error();
  UnpackResult unpacked = UnpackArchive(reader, t_ / "game", {});
  ASSERT_TRUE(unpacked.ok) << unpacked.error;
  const std::string latin1 = "Sp\xE9l.sav";
  t_.Write("game/" + latin1, "save");
  // Built by hand to get the name past the callers' filter. `lock` and `records` stay empty, so no
  // lock is waited for and no note is written. `unpacked` has to be filled in, or the rewrite
  // would stop at "it changed while the game ran".
  RewritePlan plan;
  plan.archive = t_ / "Games/Game.7z";
  plan.unpacked = platform::StatusOf(plan.archive);
  plan.format = ArchiveFormat::kSevenZip;
  plan.folder = t_ / "game";
  plan.entries = unpacked.entries;
  plan.added = {latin1};
  // The name is checked before the temporary file is made. In the message the byte E9 appears
  // escaped, as four plain characters.
  EXPECT_EQ(RewriteArchive(plan), "the added file \"Sp\\xE9l.sav\" has a name 7z archives cannot hold");
  EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.7z"), bytes);
  EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.7z"});

  // The plain zip form holds it: as bytes, without the UTF-8 flag.
  plan.legacy = true;
  // The same plan still fits because the refusal left the archive untouched. The result is a zip
  // under the old name "Game.7z", since the plain form changes the format and not the path.
  EXPECT_EQ(RewriteArchive(plan), "");
  EXPECT_EQ(test::ZipDirectoryNames(platform::ReadHostFile(t_ / "Games/Game.7z")),
            (std::vector<test::StoredEntry>{{"Game.adf", "", false}, {latin1, "", false}}));
}

TEST_F(ArchiveRewriteTest, KeepsTheArchivesPermissions) {
  SKIP_ON_WINDOWS("owners and mode bits are POSIX's");
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.7z", "7zip", {{"Game.adf", "disk"}}));
  // Mode 0640, set before unpacking because the new file takes the mode remembered then. Without
  // that step it would have whatever mode new files get.
  fs::permissions(t_ / "Games/Game.7z", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.7z");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog), "");
  std::string format;
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.7z", &format).at("Game.adf"), "played");
  // With `legacy` off the archive keeps its own format, so this also exercises the path that reads
  // each entry back and compares its hash.
  EXPECT_EQ(format, "7-Zip");
  EXPECT_EQ(fs::status(t_ / "Games/Game.7z").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// While the new archive is written, a note in the user's own folder names it,
// so a later launch finds it if this one is killed; once it has taken the old
// one's place or is gone, so is the note.
TEST_F(ArchiveRewriteTest, TheNewArchiveIsNotedInTheOwnFolderWhileItExists) {
  const std::string own = test::OwnFolderIn(t_ / "Temp");
  // Lists the notes by their prefix, since the same folder holds other things such as the unpacked
  // game.
  auto notes = [&] {
    std::vector<std::string> found;
    for (const std::string& name : Names(own)) {
      if (name.rfind("rewrite-", 0) == 0) found.push_back(name);
    }
    return found;
  };
  // The empty string equals no step's name, so the first pass runs through to success; the second
  // fails at the last step, when the new archive is already complete.
  for (const std::string failing : {"", "replace"}) {
    ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
    std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
    platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
    std::vector<std::string> while_writing, beside;
    std::string note;
    platform::ScriptedDialog dialog;
    const std::string result = game->WriteBack(kWriteBack, dialog, [&](const std::string& at) {
      // At this step the new archive is written but not yet in place, so it and its note must both
      // exist. The callback returns a bool and cannot use ASSERT, so it collects what it sees and
      // the checks follow after the write-back.
      if (at == "verify") {
        while_writing = notes();
        beside = Names(t_ / "Games");
        if (while_writing.size() == 1) note = platform::ReadHostFile(own + "/" + while_writing[0]);
      }
      return at == failing;
    });
    EXPECT_EQ(result.empty(), failing.empty()) << failing << result;
    ASSERT_EQ(while_writing.size(), 1u) << failing;
    // Note and temporary file share the part after "rewrite-": a note "rewrite-X" goes with
    // ".Game.zip.rewrite-X" beside the archive. The dot sorts before "G", hence the order expected
    // next.
    const std::string unique = while_writing[0].substr(std::string("rewrite-").size());
    EXPECT_EQ(beside, (std::vector<std::string>{".Game.zip.rewrite-" + unique, "Game.zip"})) << failing;
    const std::string archive = platform::RealPath(t_ / "Games/Game.zip").value_or("");
    // Three lines: a fixed heading, the length of the path in bytes, and the path itself. A path
    // of 20 bytes gives "20" on the second line.
    EXPECT_EQ(note, "Quorvel rewrite\n" + std::to_string(archive.size()) + "\n" + archive);
    EXPECT_TRUE(notes().empty()) << failing;
    EXPECT_EQ(Names(t_ / "Games"), std::vector<std::string>{"Game.zip"}) << failing;
  }
}

// An archive shared through a group stays in it (where the user may give
// files that group), with its mode.
TEST_F(ArchiveRewriteTest, KeepsTheArchivesGroup) {
  SKIP_ON_WINDOWS("groups and mode bits are POSIX's");
  const std::optional<uint32_t> group = platform::OtherGroup();
  if (!group) GTEST_SKIP() << "the test user is in no group but its own";
  ASSERT_TRUE(test::WriteArchive(t_ / "Games/Game.zip", "zip", {{"Game.adf", "disk"}}));
  // The owner stays the current user, so the archive is not treated as someone else's and the
  // branch that takes over just the group is the one tested.
  ASSERT_TRUE(platform::SetOwner(t_ / "Games/Game.zip", platform::CurrentUserId(), *group));
  ASSERT_TRUE(platform::SetMode(t_ / "Games/Game.zip", 0664));
  std::unique_ptr<UnpackedGame> game = Unpack(t_ / "Games/Game.zip");
  platform::TestFolder::WriteHost(game->folder() + "/Game.adf", "played");
  platform::ScriptedDialog dialog;
  EXPECT_EQ(game->WriteBack(kWriteBack, dialog), "");
  EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip").at("Game.adf"), "played");
  const platform::FileStatus after = platform::StatusOf(t_ / "Games/Game.zip");
  // Group and mode count together: 0664 with the user's own group would take write access away
  // from the members who shared the archive.
  EXPECT_EQ(after.group, *group);
  EXPECT_EQ(after.permissions, 0664u);
}

}  // namespace
}  // namespace launcher
