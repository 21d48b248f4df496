#include "launcher/components/archives/leftover_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "launcher/components/archives/unpack_folder.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/process.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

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
#ifndef _WIN32  // links need a privilege on Windows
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
    ASSERT_TRUE(test::WriteArchive(archive, "zip", {{"Game.adf", "disk"}, {"Disks/Save", "s1"}}));
    std::string folder;
    {
      UnpackRequest request;
      request.archive = archive;
      request.display = "C:\\Game.zip";
      request.temp_folder = t / "Temp";
      UnpackOutcome outcome = UnpackedGame::Unpack(request);
      ASSERT_TRUE(outcome.game) << outcome.error;
      folder = fs::path(outcome.game->folder()).parent_path().string();
      outcome.game->LeaveWith(test::EndedProcessId());
      c.play(outcome.game->folder(), archive);
    }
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

}  // namespace
}  // namespace launcher
