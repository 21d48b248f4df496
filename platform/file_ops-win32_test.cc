/*
 * Runs the file operations and the owned-file helpers against real files in a temporary folder. It
 * covers what is particular to Windows: permissions expressed by the read-only attribute, removal
 * of read-only entries, and real paths without the system's prefix. Each test builds its own
 * TestFolder, so none depends on another's files. Expected values come from std::filesystem or
 * direct attribute calls where possible, not from the functions under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_ops.h"
#include "platform/owned_files.h"
#include "platform/test_folder.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Adds the bit to the attributes already there, so a folder or file keeps its others.
bool SetReadOnly(const std::string& path) {
  const std::wstring wide = fs::path(path).wstring();
  return SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY);
}

TEST(FileOpsWin32, StatusOfFilesAndFolders) {
  TestFolder t;
  t.Write("file", "12345");
  t.Write("locked", "x");
  ASSERT_TRUE(SetReadOnly(t / "locked"));
  const FileStatus file = StatusOf(t / "file");
  EXPECT_EQ(file.kind, EntryKind::kFile);
  EXPECT_EQ(file.size, 5u);
  EXPECT_NE(file.permissions & 0200, 0u);
  EXPECT_EQ(StatusOf(t / "locked").permissions & 0222, 0u) << "read-only: no write bit";
  EXPECT_EQ(StatusOf(t.path()).kind, EntryKind::kFolder);
  EXPECT_EQ(StatusOf(t / "missing").kind, EntryKind::kMissing);
  EXPECT_EQ(StatusOf(t / "missing\\deeper").kind, EntryKind::kMissing);

  // The time and identity tell a replaced file from the same one.
  const auto written = fs::last_write_time(t / "file");
  // The file clock counts from another epoch, so it is converted to system time before comparing
  // whole seconds with modified_ns.
  const auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
  EXPECT_EQ(file.modified_ns / 1000000000, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
  // Asking twice must give the same identity, and a different file another one.
  EXPECT_EQ(StatusOf(t / "file").inode, file.inode);
  EXPECT_NE(StatusOf(t / "locked").inode, file.inode);
}

TEST(FileOpsWin32, PermissionsAreTheReadOnlyAttribute) {
  TestFolder t;
  t.Write("f", "x");
  // 0444 lacks the owner's write bit, so the attribute must appear; 0644 has it and must take the
  // attribute away again.
  ASSERT_TRUE(SetPermissions(t / "f", 0444));
  EXPECT_NE(GetFileAttributesW(fs::path(t / "f").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(StatusOf(t / "f").permissions & 0222, 0u);
  ASSERT_TRUE(SetPermissions(t / "f", 0644));
  EXPECT_EQ(GetFileAttributesW(fs::path(t / "f").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_FALSE(SetPermissions(t / "missing", 0644));
}

TEST(FileOpsWin32, RemoveTreeTakesReadOnlyFilesAndFolders) {
  TestFolder t;
  t.Write("tree\\a\\b\\c.txt", "x");
  t.Write("tree\\locked\\d.txt", "y");
  t.Write("keep.txt", "keep");
  // Set after the files are written. Two files and a folder are read-only, so removal has to clear
  // the attribute on both kinds of entry.
  ASSERT_TRUE(SetReadOnly(t / "tree\\locked\\d.txt"));
  ASSERT_TRUE(SetReadOnly(t / "tree\\locked"));
  ASSERT_TRUE(SetReadOnly(t / "tree\\a\\b\\c.txt"));
  EXPECT_TRUE(RemoveTree(t / "tree"));
  EXPECT_FALSE(fs::exists(t / "tree"));
  // A neighbour of the removed tree must be untouched.
  EXPECT_EQ(ReadHostFile(t / "keep.txt"), "keep");
  // Removing what does not exist succeeds, because nothing is left under the name.
  EXPECT_TRUE(RemoveTree(t / "never-there"));
  EXPECT_TRUE(RemoveTree(t / "keep.txt"));
  EXPECT_FALSE(fs::exists(t / "keep.txt"));
}

TEST(FileOpsWin32, ListingAndRealPaths) {
  TestFolder t;
  t.Write("File.TXT", "x");
  t.Write("sub\\inner", "y");
  std::optional<std::vector<std::string>> names = ListFolder(t.path());
  ASSERT_TRUE(names);
  // The listing promises no order, so the names are sorted before comparing.
  std::sort(names->begin(), names->end());
  // "inner" is absent because a listing goes one level deep.
  EXPECT_EQ(*names, (std::vector<std::string>{"File.TXT", "sub"}));
  EXPECT_FALSE(ListFolder(t / "File.TXT")) << "a file is no folder";

  // The name as stored, without the system's "\\?\" form.
  std::optional<std::string> real = RealPath(t / "sub\\..\\file.txt");
  ASSERT_TRUE(real);
  EXPECT_EQ(fs::path(*real), fs::canonical(t / "File.TXT"));
  EXPECT_EQ(real->rfind("\\\\", 0), std::string::npos) << *real;
  EXPECT_FALSE(RealPath(t / "missing"));
  EXPECT_TRUE(SyncFolder(t.path()));
  EXPECT_FALSE(SyncFolder(t / "missing"));
}

TEST(OwnedFilesWin32, TheUsersOwnFolderAndFiles) {
  TestFolder t;
  EXPECT_EQ(CurrentUserId(), CurrentUserId());
  EXPECT_NE(CurrentUserId(), 0u);
  std::string error;
  // The third argument says whether a missing folder may be made; with false the call must fail.
  EXPECT_FALSE(OwnFolder(t.path(), "Quorvel-", false, &error)) << "missing and not to be made";
  std::optional<std::string> own = OwnFolder(t.path(), "Quorvel-", true, &error);
  ASSERT_TRUE(own) << error;
  EXPECT_EQ(*own, t.path() + "/Quorvel-" + std::to_string(CurrentUserId()));
  EXPECT_TRUE(fs::is_directory(*own));
  EXPECT_EQ(OwnFolder(t.path(), "Quorvel-", true, &error), own) << "made once, found again";
  // A file takes the exact name OwnFolder would look for, the prefix followed by the user id.
  t.Write("File-" + std::to_string(CurrentUserId()), "x");
  EXPECT_FALSE(OwnFolder(t.path(), "File-", false, &error)) << "a file is no folder";
  EXPECT_TRUE(OwnedByCurrentUser(StatusOf(*own)));

  t.Write("note", "hello");
  // The limit is inclusive: the five bytes of "hello" pass with 5 and are refused with 4.
  EXPECT_EQ(ReadOwnFile(t / "note", 5), "hello");
  EXPECT_FALSE(ReadOwnFile(t / "note", 4)) << "longer than allowed";
  EXPECT_FALSE(ReadOwnFile(*own, 100)) << "a folder";
  EXPECT_FALSE(ReadOwnFile(t / "missing", 100));
}

}  // namespace
}  // namespace platform
