#include "launcher/components/unpack_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/process.h"
#include "platform/process_status.h"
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

// The id of a process that has ended and been waited for.
int64_t EndedProcess() {
  std::string error;
  std::optional<platform::Process> p = platform::StartProgram("/bin/true", {}, "", &error);
  EXPECT_TRUE(p) << error;
  p->Wait();
  return p->pid();
}

TEST(UnpackFolder, MadeUnderTheTemporaryFolderAndRemovedAfterwards) {
  platform::TestFolder t;
  std::string error;
  std::string path;
  {
    std::unique_ptr<UnpackFolder> folder = UnpackFolder::Create(t.path(), &error);
    ASSERT_TRUE(folder) << error;
    path = folder->path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(t.path()));
    EXPECT_TRUE(fs::is_directory(folder->content()));
    EXPECT_TRUE(fs::is_empty(folder->content()));
    t.Write(fs::relative(folder->content(), t.path()).string() + "/save/game.sav", "x");
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(t.path()));

  EXPECT_FALSE(UnpackFolder::Create(t / "missing", &error));
  EXPECT_FALSE(error.empty());
}

TEST(UnpackFolder, LeftoversGoOnlyWhenTheyAreOursAndUnused) {
  platform::TestFolder t;
  std::string error;
  std::string leftover, in_use;
  const int64_t ended = EndedProcess();
  {
    std::unique_ptr<UnpackFolder> a = UnpackFolder::Create(t.path(), &error);
    std::unique_ptr<UnpackFolder> b = UnpackFolder::Create(t.path(), &error);
    ASSERT_TRUE(a && b) << error;
    leftover = a->path();
    in_use = b->path();
    EXPECT_EQ(platform::ReadHostFile(leftover + "/quorvel-unpacked"),
              "Quorvel unpacked game\n" + std::to_string(platform::CurrentProcessId()) + "\n");
    // Its emulator has ended since (as has the launcher of a crashed run).
    a->HandOver(ended);
    EXPECT_EQ(platform::ReadHostFile(leftover + "/quorvel-unpacked"),
              "Quorvel unpacked game\n" + std::to_string(ended) + "\n");
    b->HandOver(platform::CurrentProcessId());  // its emulator still runs
  }
  // What the cleaning must leave alone: look-alikes without the marker or
  // with a foreign one, a file with the prefix, a link with the prefix to a
  // folder of ours, anything else.
  const std::string prefix = fs::path(leftover).filename().string().substr(0, 17);
  ASSERT_EQ(prefix, "Quorvel-unpacked-");
  t.Write(prefix + "unmarked/game.adf", "user data");
  t.Write(prefix + "foreign/quorvel-unpacked", "not ours\n1\n");
  t.Write(prefix + "file", "user data");
  t.Write("Other/game.adf", "user data");
  fs::create_directory_symlink(leftover, t / (prefix + "link"));

  const std::vector<std::string> before = Names(t.path());
  ClearLeftoverFolders(t.path());
  std::vector<std::string> want;
  for (const std::string& name : before) {
    if (name != fs::path(leftover).filename()) want.push_back(name);
  }
  EXPECT_EQ(Names(t.path()), want);
  EXPECT_TRUE(fs::exists(in_use + "/game"));
  EXPECT_EQ(platform::ReadHostFile(t / (prefix + "unmarked/game.adf")), "user data");
  EXPECT_TRUE(fs::is_symlink(t / (prefix + "link")));
}

}  // namespace
}  // namespace launcher
