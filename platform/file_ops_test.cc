/*
 * Exercises the path-level file operations on a real file system: telling what stands at a path,
 * looking through links for a folder, removing trees, making and listing folders, replacing a file
 * and resolving links. What removal and replacement leave behind is checked through
 * std::filesystem and ReadHostFile, not through the functions under test. Cases that need links or
 * FIFOs are left out on Windows, by the preprocessor or by SKIP_ON_WINDOWS.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileOps, StatusNamesWhatIsThereWithoutFollowingLinks) {
  TestFolder t;
  t.Write("file", "12345");
  t.MakeFolder("folder");
  std::vector<std::pair<const char*, EntryKind>> cases = {
      {"file", EntryKind::kFile}, {"folder", EntryKind::kFolder}, {"missing", EntryKind::kMissing}};
#ifndef _WIN32  // links made by anyone and FIFOs are POSIX's
  // The link points at a folder, so a status that followed it would give kFolder instead of kLink.
  fs::create_symlink(t / "folder", t / "link");
  ASSERT_TRUE(MakeFifo(t / "pipe"));
  cases.insert(cases.end(), {{"link", EntryKind::kLink}, {"pipe", EntryKind::kOther}});
#endif
  for (const auto& [name, kind] : cases) EXPECT_EQ(StatusOf(t / name).kind, kind) << name;
  EXPECT_EQ(StatusOf(t / "file").size, 5u);
}

TEST(FileOps, LeadsToFolderThroughLinks) {
  TestFolder t;
  t.Write("file", "x");
  t.MakeFolder("folder");
  std::vector<std::pair<const char*, bool>> cases = {{"file", false}, {"folder", true}, {"missing", false}};
#ifndef _WIN32  // links need a privilege on Windows
  fs::create_directory_symlink(t / "folder", t / "to-folder");
  fs::create_symlink(t / "file", t / "to-file");
  // Following this link ends at nothing, so the answer is false, as for a missing name.
  fs::create_symlink(t / "missing", t / "dangling");
  cases.insert(cases.end(), {{"to-folder", true}, {"to-file", false}, {"dangling", false}});
#endif
  for (const auto& [name, folder] : cases) EXPECT_EQ(LeadsToFolder(t / name), folder) << name;
}

TEST(FileOps, RemoveTreeStaysInsideTheTree) {
  TestFolder t;
  t.Write("outside/keep.txt", "keep");
  t.Write("tree/a/b/c.txt", "x");
  t.Write("tree/locked/d.txt", "y");
#ifndef _WIN32  // links need a privilege on Windows
  // Both links sit inside the tree but lead out of it: removal has to take away the links
  // themselves and leave keep.txt alone.
  fs::create_symlink(t / "outside", t / "tree/a/to-outside");
  fs::create_symlink(t / "outside/keep.txt", t / "tree/file-link");
#endif
  // On POSIX an ordinary user cannot remove d.txt while its folder lacks the write bit, so
  // RemoveTree has to get past that by itself.
  fs::permissions(t / "tree/locked", fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_TRUE(RemoveTree(t / "tree"));
  // symlink_status does not follow links, so even a dangling link left in this place would count
  // as still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "tree")));
  EXPECT_EQ(ReadHostFile(t / "outside/keep.txt"), "keep");
  // A tree that does not exist counts as removed, not as a failure.
  EXPECT_TRUE(RemoveTree(t / "never-there"));
}

TEST(FileOps, RemoveTreeGivenALinkRemovesOnlyTheLink) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  TestFolder t;
  t.Write("outside/keep.txt", "keep");
  fs::create_symlink(t / "outside", t / "top-link");
  EXPECT_TRUE(RemoveTree(t / "top-link"));
  EXPECT_TRUE(fs::exists(t / "outside/keep.txt"));
}

TEST(FileOps, UniqueFoldersAndListing) {
  TestFolder t;
  std::string error;
  std::optional<std::string> a = MakeUniqueFolder(t.path(), "pre-", &error);
  std::optional<std::string> b = MakeUniqueFolder(t.path(), "pre-", &error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_NE(*a, *b);
  // A backward search from position 0 can match at the start alone, so this tests for the prefix.
  EXPECT_EQ(fs::path(*a).filename().string().rfind("pre-", 0), 0u);
  std::optional<std::vector<std::string>> names = ListFolder(t.path());
  ASSERT_TRUE(names);
  // The two folders just made; "." and ".." must not be listed.
  EXPECT_EQ(names->size(), 2u);
  EXPECT_FALSE(ListFolder(t / "missing"));
  EXPECT_FALSE(MakeUniqueFolder(t / "missing", "pre-", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(MakeFolder(*a, &error)) << "an existing folder is not made again";
}

TEST(FileOps, ReplaceFileTakesThePlaceOrLeavesBothAlone) {
  TestFolder t;
  t.Write("new", "new");
  t.Write("old", "old");
  std::string error;
  ASSERT_TRUE(ReplaceFile(t / "new", t / "old", &error)) << error;
  EXPECT_EQ(ReadHostFile(t / "old"), "new");
  EXPECT_FALSE(fs::exists(t / "new"));

  t.Write("other", "other");
  t.MakeFolder("dir/inside");
  // A plain file cannot take the place of a folder that has something in it; the checks below see
  // that neither side was touched.
  EXPECT_FALSE(ReplaceFile(t / "other", t / "dir", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadHostFile(t / "other"), "other");
  EXPECT_TRUE(fs::is_directory(t / "dir/inside"));
}

TEST(FileOps, RealPathResolvesLinks) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  TestFolder t;
  t.Write("real/file", "x");
  fs::create_symlink(t / "real", t / "via");
  std::optional<std::string> real = RealPath(t / "via/file");
  ASSERT_TRUE(real);
  // The expected path is made canonical too, since the test folder may itself lie behind a link.
  EXPECT_EQ(*real, fs::canonical(t / "real/file").string());
  EXPECT_FALSE(RealPath(t / "missing"));
}

}  // namespace
}  // namespace platform
