#include "launcher/components/archives/unpack_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "launcher/components/archives/leftover_folders.h"
#include "launcher/components/archives/test_own_folder.h"
#include "platform/owned_files.h"
#include "platform/process.h"
#include "platform/process_status.h"
#include "platform/test_system.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string OwnName() { return "Quorvel-" + std::to_string(platform::CurrentUserId()); }

TEST(UnpackFolder, MadeInTheUsersOwnFolderAndRemovedAfterwards) {
  platform::TestFolder t;
  std::string error;
  std::string path;
  {
    std::unique_ptr<UnpackFolder> folder = UnpackFolder::Create(t.path(), &error);
    ASSERT_TRUE(folder) << error;
    path = folder->path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(t / OwnName()));
#ifndef _WIN32  // mode bits
    EXPECT_EQ(fs::status(t / OwnName()).permissions(), fs::perms::owner_all) << "closed to other users";
#endif
    EXPECT_TRUE(fs::is_directory(folder->content()));
    EXPECT_TRUE(fs::is_empty(folder->content()));
    t.Write(fs::relative(folder->content(), t.path()).generic_string() + "/save/game.sav", "x");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Names(t.path()), std::vector<std::string>{OwnName()});
  EXPECT_TRUE(fs::is_empty(t / OwnName()));

  EXPECT_FALSE(UnpackFolder::Create(t / "missing", &error));
  EXPECT_FALSE(error.empty());
}

// Another user could put files into a folder open to them, or swap it for
// their own; nothing is unpacked into such a folder.
TEST(UnpackFolder, RefusesAnOwnFolderThatIsNotOnlyOurs) {
  SKIP_ON_WINDOWS("owners, mode bits, links and FIFOs are POSIX's");
  platform::TestFolder t;
  struct Case {
    const char* what;
    std::function<void(const std::string& own)> make;
    const char* says;
  } cases[] = {
      {"open to others",
       [](const std::string& own) {
         fs::create_directory(own);
         platform::SetMode(own, 0777);
       },
       "open to other users"},
      {"open to the group",
       [](const std::string& own) {
         fs::create_directory(own);
         platform::SetMode(own, 0750);
       },
       "open to other users"},
      {"a link to a folder of ours",
       [&](const std::string& own) {
         fs::create_directory(t / "elsewhere");
         platform::SetMode(t / "elsewhere", 0700);
         fs::create_directory_symlink(t / "elsewhere", own);
       },
       "is not this user's own"},
      {"a file", [&](const std::string& own) { t.Write(fs::relative(own, t.path()).generic_string(), "x"); },
       "is not this user's own"},
  };
  for (const Case& c : cases) {
    platform::TestFolder temp;
    const std::string own = temp / OwnName();
    c.make(own);
    std::string error;
    EXPECT_FALSE(UnpackFolder::Create(temp.path(), &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    fs::remove_all(t / "elsewhere");
  }
  // Only root can give a folder to another user.
  if (platform::RunningAsRoot()) {
    platform::TestFolder temp;
    const std::string own = temp / OwnName();
    fs::create_directory(own);
    platform::SetMode(own, 0700);
    ASSERT_TRUE(platform::SetOwner(own, 65534, 65534));
    std::string error;
    EXPECT_FALSE(UnpackFolder::Create(temp.path(), &error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
  }
}

// Another user who may rename entries in any folder on the way to the own
// folder could swap it for a look-alike of theirs while the emulator runs:
// nothing is unpacked below such a folder, and the failure names it. A
// folder open to all with the sticky bit (as /tmp) is safe.
TEST(UnpackFolder, RefusesATemporaryFolderOtherUsersCanChange) {
  SKIP_ON_WINDOWS("owners and mode bits are POSIX's");
  struct Case {
    const char* what;
    const char* changed;  // below the test folder, given `mode`
    uint32_t mode;
    const char* temp;  // the temporary folder as given: "Link" leads to "Shared/Temp"
    bool refused;
  } cases[] = {
      {"a folder above open to all", "Shared", 0777, "Shared/Temp", true},
      {"a folder above open to its group", "Shared", 0775, "Shared/Temp", true},
      {"the temporary folder open to all", "Shared/Temp", 0757, "Shared/Temp", true},
      {"a link into a folder open to all", "Shared", 0777, "Link", true},
      {"a folder above open to all, sticky", "Shared", 01777, "Shared/Temp", false},
      {"a link into folders only we can change", "Shared", 0755, "Link", false},
  };
  for (const Case& c : cases) {
    platform::TestFolder t;
    t.MakeFolder("Shared/Temp");
    fs::create_directory_symlink(t / "Shared/Temp", t / "Link");
    ASSERT_TRUE(platform::SetMode(t / c.changed, c.mode));
    const std::string temp = fs::canonical(t / "Shared/Temp").string();
    std::string error;
    std::unique_ptr<UnpackFolder> folder = UnpackFolder::Create(t / c.temp, &error);
    if (!c.refused) {
      ASSERT_TRUE(folder) << c.what << ": " << error;
      // What the emulator is given names no link that could be changed later.
      EXPECT_EQ(fs::path(folder->path()).parent_path(), fs::path(temp + "/" + OwnName())) << c.what;
      continue;
    }
    EXPECT_FALSE(folder) << c.what;
    EXPECT_NE(error.find("other users can change the folder " + fs::canonical(t / c.changed).string() + " ("),
              std::string::npos)
        << c.what << ": " << error;
    EXPECT_TRUE(fs::is_empty(temp)) << c.what << ": nothing made";
  }
  // Only root can give a folder to another user; root's own are fine.
  if (platform::RunningAsRoot()) {
    platform::TestFolder t;
    t.MakeFolder("Shared/Temp");
    ASSERT_TRUE(platform::SetOwner(t / "Shared", 65534, 65534));
    std::string error;
    EXPECT_FALSE(UnpackFolder::Create(t / "Shared/Temp", &error));
    EXPECT_NE(error.find("(it belongs to user 65534)"), std::string::npos) << error;
  }
}

TEST(UnpackFolder, LeftoversGoOnlyWhenTheyAreOursAndUnused) {
  SKIP_ON_WINDOWS("owners, mode bits, links and FIFOs are POSIX's");
  platform::TestFolder t;
  std::string error;
  std::string leftover, in_use, emulator_runs;
  const int64_t ended = test::EndedProcessId();
  {
    std::unique_ptr<UnpackFolder> a = UnpackFolder::Create(t.path(), &error);
    std::unique_ptr<UnpackFolder> b = UnpackFolder::Create(t.path(), &error);
    std::unique_ptr<UnpackFolder> c = UnpackFolder::Create(t.path(), &error);
    ASSERT_TRUE(a && b && c) << error;
    leftover = a->path();
    in_use = b->path();
    emulator_runs = c->path();
    EXPECT_EQ(platform::ReadHostFile(leftover + "/quorvel-unpacked"),
              "Quorvel unpacked game\n" + std::to_string(platform::CurrentProcessId()) + "\n");
    // Its emulator has ended since (as has the launcher of a crashed run).
    a->HandOver(ended);
    EXPECT_EQ(platform::ReadHostFile(leftover + "/quorvel-unpacked"),
              "Quorvel unpacked game\n" + std::to_string(ended) + "\n");
    b->HandOver(platform::CurrentProcessId());  // its emulator still runs
    // A waited run whose launcher was killed while its emulator plays on.
    c->AddUser(platform::CurrentProcessId());
    c->Keep();
    std::ofstream(emulator_runs + "/quorvel-unpacked", std::ios::trunc) << "Quorvel unpacked game\n"
                                                                        << ended << "\n"
                                                                        << platform::CurrentProcessId() << "\n";
  }
  // What the cleaning must leave alone: look-alikes without the marker or
  // with a foreign one, a marker that is a link or a pipe (which must not
  // hang the run), a file with the prefix, a link with the prefix to a
  // folder of ours, anything else.
  const std::string own = t / OwnName();
  const std::string prefix = fs::path(leftover).filename().string().substr(0, 17);
  ASSERT_EQ(prefix, "Quorvel-unpacked-");
  const std::string rel = OwnName() + "/" + prefix;
  t.Write(rel + "unmarked/game.adf", "user data");
  t.Write(rel + "foreign/quorvel-unpacked", "not ours\n1\n");
  t.Write(rel + "linked/game.adf", "user data");
  fs::create_symlink(leftover + "/quorvel-unpacked", t / (rel + "linked/quorvel-unpacked"));
  t.Write(rel + "pipe/game.adf", "user data");
  ASSERT_TRUE(platform::MakeFifo(t / (rel + "pipe/quorvel-unpacked")));
  t.Write(rel + "file", "user data");
  t.Write("Other/game.adf", "user data");
  fs::create_directory_symlink(leftover, t / (rel + "link"));

  const std::vector<std::string> before = Names(own);
  auto cleared = std::async(std::launch::async, [&] { ClearLeftoverFolders(t.path()); });
  ASSERT_EQ(cleared.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a pipe hung the clean-up";
  std::vector<std::string> want;
  for (const std::string& name : before) {
    if (name != fs::path(leftover).filename()) want.push_back(name);
  }
  EXPECT_EQ(Names(own), want);
  EXPECT_TRUE(fs::exists(in_use + "/game"));
  EXPECT_TRUE(fs::exists(emulator_runs + "/game"));
  EXPECT_EQ(platform::ReadHostFile(t / (rel + "unmarked/game.adf")), "user data");
  EXPECT_TRUE(fs::is_symlink(t / (rel + "link")));
  EXPECT_EQ(platform::ReadHostFile(t / "Other/game.adf"), "user data");
}

// Only the user's own folder is looked into: another user's folders in a
// shared temporary folder cost nothing and are never touched.
TEST(UnpackFolder, LeftoversOutsideTheOwnFolderAreNotLookedAt) {
  platform::TestFolder t;
  t.Write("Quorvel-unpacked-abcdef/quorvel-unpacked", "Quorvel unpacked game\n");
  t.Write("Quorvel-unpacked-abcdef/game/save", "x");
  ClearLeftoverFolders(t.path());
  EXPECT_TRUE(fs::exists(t / "Quorvel-unpacked-abcdef/game/save"));
  EXPECT_EQ(Names(t.path()), std::vector<std::string>{"Quorvel-unpacked-abcdef"}) << "no own folder made for nothing";
}

}  // namespace
}  // namespace launcher
