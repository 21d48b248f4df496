#include "launcher/components/archives/leftover_folders.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/archives/unpack_folder.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/process.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Two hundred folders down.
const std::string kDeep = [] {
  std::string path;
  for (int i = 0; i < 200; ++i) path += "d/";
  return path;
}();

// "Game.zip" in `t` unpacked into its "Temp" by a run that has ended without
// writing back; the unpacked game's folder, "" when it could not be unpacked.
std::string UnpackForEndedRun(const platform::TestFolder& t) {
  if (!test::WriteArchive(t / "Game.zip", "zip", {{"Game.adf", "disk"}, {"Disks/Save", "s1"}})) return "";
  GameRequest request;
  request.file = FindGameFile(t / "Game.zip").value_or("");
  request.display = "C:\\Game.zip";
  request.temp_folder = t / "Temp";
  UnpackOutcome outcome = UnpackedGame::Unpack(request, {});
  if (!outcome.game) return "";
  outcome.game->LeaveWith(test::EndedProcessId());
  return outcome.game->folder();
}

// The same in a new "Temp", after the game saved "s2" over "Disks/Save".
std::string SavedByEndedRun(const platform::TestFolder& t) {
  t.MakeFolder("Temp");
  const std::string game = UnpackForEndedRun(t);
  if (!game.empty()) platform::TestFolder::WriteHost(game + "/Disks/Save", "s2");
  return game;
}

#ifndef _WIN32  // links need a privilege on Windows
// A folder beside the archive with a file that is not the game's.
std::string Outside(const std::string& archive) {
  const std::string outside = (fs::path(archive).parent_path() / "Outside").string();
  fs::create_directories(outside);
  platform::TestFolder::WriteHost(outside + "/Secret", "not the game's");
  return outside;
}
#endif

// Folders of runs that ended without writing back: what their games changed
// is kept before the folder goes, and nothing else is.
TEST(LeftoverFolders, WhatTheGameChangedIsKeptBeforeTheFolderGoes) {
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    std::function<void(const std::string& game, const std::string& archive)> play;
    Files kept;  // empty: no folder of kept changes
  } cases[] = {
      {"changed and added",
       [](const std::string& game, const std::string&) {
         platform::TestFolder::WriteHost(game + "/Disks/Save", "s2");
         platform::TestFolder::WriteHost(game + "/High", "999");
       },
       {{"Disks/Save", "s2"}, {"High", "999"}}},
      {"nothing changed", [](const std::string&, const std::string&) {}, {}},
      {"archive gone since",
       [](const std::string&, const std::string& archive) { fs::remove(archive); },
       {{"Game.adf", "disk"}, {"Disks/Save", "s1"}}},
#ifndef _WIN32  // links need a privilege on Windows; a path there ends at 260 characters
      {"an added file at any depth",
       [](const std::string& game, const std::string&) {
         fs::create_directories(game + "/" + kDeep);
         platform::TestFolder::WriteHost(game + "/" + kDeep + "save", "deep");
       },
       {{kDeep + "save", "deep"}}},
      {"a folder made a link to files elsewhere",
       [](const std::string& game, const std::string& archive) {
         fs::remove_all(game + "/Disks");
         fs::create_directory_symlink(Outside(archive), game + "/Disks");
       },
       {}},
      {"the game's folder itself made a link to files elsewhere",
       [](const std::string& game, const std::string& archive) {
         fs::rename(game, game + ".old");
         fs::create_directory_symlink(Outside(archive), game);
       },
       {}},
#endif
  };
  for (const Case& c : cases) {
    platform::TestFolder t;
    t.MakeFolder("Temp");
    const std::string archive = t / "Game.zip";
    const std::string game = UnpackForEndedRun(t);
    ASSERT_FALSE(game.empty());
    const std::string folder = fs::path(game).parent_path().string();
    c.play(game, archive);
    ClearLeftoverFolders(t / "Temp");
    EXPECT_FALSE(fs::exists(folder)) << c.what;
    const std::vector<std::string> kept = test::RecoveredFolders(t / "Temp");
    if (fs::exists(t / "Outside")) {
      EXPECT_EQ(test::FilesIn(t / "Outside"), (Files{{"Secret", "not the game's"}})) << c.what;
    }
    if (c.kept.empty()) {
      EXPECT_TRUE(kept.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(fs::path(kept[0]).filename().string().substr(0, 9), "Game.zip ") << c.what;
    EXPECT_EQ(test::FilesIn(kept[0]), c.kept) << c.what;
    EXPECT_EQ(platform::ReadHostFile(kept[0] + ".txt"),
              test::RecoveryNote(kept[0], platform::Utf8Path(fs::weakly_canonical(platform::FsPath(archive))),
                                 "the run that unpacked it ended without writing back"))
        << c.what;
  }
}

// Files that cannot be moved out stay in the leftover folder for a later
// try; the tries must not pile up recovery folders, empty or repeated.
TEST(LeftoverFolders, FilesThatCannotBeMovedMakeNoFolderAtEveryTry) {
  SKIP_ON_WINDOWS("mode bits");
  if (platform::RunningAsRoot()) GTEST_SKIP() << "root moves files out of read-only folders";
  struct Case {
    const char* what;
    bool one_movable;
  } cases[] = {{"none movable", false}, {"one movable", true}};
  for (const Case& c : cases) {
    platform::TestFolder t;
    const std::string game = SavedByEndedRun(t);
    ASSERT_FALSE(game.empty());
    if (c.one_movable) platform::TestFolder::WriteHost(game + "/High", "999");
    ASSERT_TRUE(platform::SetMode(game + "/Disks", 0500));
    for (int launch = 0; launch < 3; ++launch) ClearLeftoverFolders(t / "Temp");
    const std::vector<std::string> kept = test::RecoveredFolders(t / "Temp");
    ASSERT_EQ(kept.size(), c.one_movable ? 1u : 0u) << c.what;
    if (c.one_movable) {
      EXPECT_EQ(test::FilesIn(kept[0]), (std::map<std::string, std::string>{{"High", "999"}})) << c.what;
    }
    EXPECT_EQ(platform::ReadHostFile(game + "/Disks/Save"), "s2") << c.what << ": kept for a later try";
    platform::SetMode(game + "/Disks", 0700);
    ClearLeftoverFolders(t / "Temp");
    EXPECT_EQ(test::RecoveredFolders(t / "Temp").size(), c.one_movable ? 2u : 1u) << c.what;
    EXPECT_FALSE(fs::exists(game)) << c.what;
  }
}

// A run that ended while unpacking left no game to keep anything of.
TEST(LeftoverFolders, AFolderNotWhollyUnpackedGoesWithoutKeeping) {
  platform::TestFolder t;
  std::string error, path;
  {
    std::unique_ptr<UnpackFolder> folder = UnpackFolder::Create(t.path(), &error);
    ASSERT_TRUE(folder) << error;
    path = folder->path();
    platform::TestFolder::WriteHost(folder->content() + "/half", "x");
    folder->HandOver(test::EndedProcessId());
  }
  ClearLeftoverFolders(t.path());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(test::RecoveredFolders(t.path()).empty());
}

// Written back at a later launch, an earlier run's changes meet the
// questions and rules of a waited run: asked about with ReZipAsk (a No
// leaves them out, as it would have), never written into a read-only
// archive (kept at once, and told with ReZipNotify), and kept as before when
// ReZipGames is off.
TEST(LeftoverFolders, AnEarlierRunIsWrittenBackAsAWaitedRunWouldBe) {
  using platform::DialogAnswer;
  using Files = std::map<std::string, std::string>;
  const Files unchanged = {{"Game.adf", "disk"}, {"Disks/Save", "s1"}};
  const Files saved = {{"Game.adf", "disk"}, {"Disks/Save", "s2"}};
  const std::string kAsked = "Write the changes back into C:\\Game.zip?";
  struct Case {
    const char* what;
    Truth games, ask;
    bool read_only;
    std::deque<DialogAnswer> answers;
    Files archive;
    bool kept;
    std::vector<std::string> boxes;  // how each box begins
  } cases[] = {
      {"asked, Yes", kTrue, kTrue, false, {DialogAnswer::kYes}, saved, false, {kAsked}},
      {"asked, No", kTrue, kTrue, false, {DialogAnswer::kNo}, unchanged, false, {kAsked}},
      {"not asked", kTrue, kFalse, false, {}, saved, false, {}},
      {"read-only", kTrue, kTrue, true, {}, unchanged, true,
       {"Nothing was written back into C:\\Game.zip: it is read-only"}},
      {"ReZipGames off", kFalse, kTrue, false, {}, unchanged, true,
       {"C:\\Game.zip: changes from an earlier run were kept in "}},
      {"archive gone", kTrue, kTrue, false, {}, {}, true,
       {"C:\\Game.zip: changes from an earlier run were kept in "}},
  };
  for (const Case& c : cases) {
    platform::TestFolder t;
    const std::string game = SavedByEndedRun(t);
    ASSERT_FALSE(game.empty());
    if (c.read_only) fs::permissions(t / "Game.zip", fs::perms::owner_read);
    const std::string archive = platform::Utf8Path(fs::weakly_canonical(platform::FsPath(t / "Game.zip")));
    if (c.archive.empty()) fs::rename(t / "Game.zip", t / "Moved.zip");
    EarlierRuns earlier;
    earlier.settings.games = c.games;
    earlier.settings.ask = c.ask;
    earlier.settings.notify = kTrue;
    platform::ScriptedDialog dialog(c.answers);
    earlier.dialog = &dialog;
    std::vector<std::string> reported;
    earlier.report = [&](const std::string& what, const std::string& text) { reported.push_back(what + ": " + text); };
    ClearLeftoverFolders(t / "Temp", earlier);
    if (c.archive.empty()) fs::rename(t / "Moved.zip", t / "Game.zip");
    fs::permissions(t / "Game.zip", fs::perms::owner_all);
    EXPECT_EQ(test::ReadArchive(t / "Game.zip"), c.archive.empty() ? unchanged : c.archive) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(game).parent_path())) << c.what;
    const std::vector<std::string> kept = test::RecoveredFolders(t / "Temp");
    ASSERT_EQ(kept.size(), c.kept ? 1u : 0u) << c.what;
    if (c.kept) {
      // Without the archive to compare with, every file is kept.
      EXPECT_EQ(test::FilesIn(kept[0]), (c.archive.empty() ? saved : Files{{"Disks/Save", "s2"}})) << c.what;
    }
    if (c.archive.empty()) {
      EXPECT_EQ(platform::ReadHostFile(kept[0] + ".txt"),
                test::RecoveryNote(kept[0], archive, "it could not be found after the run that unpacked it"));
    }
    size_t box = 0;
    for (const platform::MessageBox& shown : dialog.shown()) {
      if (shown.text.starts_with("Written back into")) continue;  // ReZipNotify after a write
      ASSERT_LT(box, c.boxes.size()) << c.what << ": " << shown.text;
      EXPECT_TRUE(shown.text.starts_with(c.boxes[box++])) << c.what << ": " << shown.text;
    }
    EXPECT_EQ(box, c.boxes.size()) << c.what;
    ASSERT_EQ(reported.size(), 1u) << c.what;
    EXPECT_TRUE(reported[0].starts_with("Earlier run: C:\\Game.zip: ")) << reported[0];
  }
}

}  // namespace
}  // namespace launcher
