/*
 * Checks on Windows what its file calls make hard: keeping the sequential position across reads
 * and writes at an offset, removing a file that is still open, and keeping relative paths below
 * their root. The files are made through TestFolder with backslashes, while the paths given to and
 * listed by the tree functions use "/" between parts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_stream.h"
#include "platform/test_folder.h"
#include "platform/tree_beneath.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileStreamWin32, ReadAtLeavesTheSequentialPosition) {
  TestFolder t;
  t.Write("f", "abcdef");
  std::string error;
  std::unique_ptr<InputFile> in = InputFile::Open(t / "f", &error);
  ASSERT_TRUE(in) << error;
  char buffer[4];
  EXPECT_EQ(in->Read(buffer, 2), 2);
  // Two bytes remain from offset 4. The position stays at 2, after "ab", so the later Read of four
  // bytes gets "cdef".
  EXPECT_EQ(in->ReadAt(4, buffer, 4), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(in->ReadAt(6, buffer, 4), 0);
  EXPECT_EQ(in->ReadAt(100, buffer, 4), 0);
  EXPECT_EQ(in->Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_EQ(in->Read(buffer, 4), 0);
  EXPECT_EQ(in->Size(), 6);
}

// Writing at an offset moves the system's file position: Write must still go
// on at the end.
TEST(FileStreamWin32, WritesGoOnAtTheEndAfterAPatch) {
  TestFolder t;
  std::string error;
  std::unique_ptr<OutputFile> out = OutputFile::CreateNew(t / "f", &error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(out->Write("hello world", 11, &error));
  ASSERT_TRUE(out->WriteAt(0, "H", 1, &error));
  ASSERT_TRUE(out->Write("!\n", 2, &error));  // goes on at the end, in binary
  // 11 + 2: the one byte patched by WriteAt is not added.
  EXPECT_EQ(out->size(), 13u);
  ASSERT_TRUE(out->Sync(&error) && out->Close(&error)) << error;
  EXPECT_EQ(ReadHostFile(t / "f"), "Hello world!\n");

  // A file given up is removed while still open (the rewrite's clean-up).
  std::unique_ptr<OutputFile> given_up = OutputFile::CreateUnique(t.path(), ".x-", &error);
  ASSERT_TRUE(given_up) << error;
  EXPECT_TRUE(fs::remove(given_up->path()));
}

TEST(TreeBeneathWin32, FindsOpensAndMovesFilesBelowAFolder) {
  TestFolder t;
  t.Write("game\\Disks\\a.adf", "a");
  t.Write("game\\Disks\\Saves\\s1", "s");
  t.Write("game\\top.txt", "t");
  t.Write("outside.txt", "o");
  std::vector<std::string> files = FilesBeneath(t / "game");
  // Sorted so that the comparison does not depend on the order of listing.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Disks/Saves/s1", "Disks/a.adf", "top.txt"}));

  std::string error;
  FileStatus status;
  std::unique_ptr<InputFile> in = InputFile::OpenBeneath(t / "game", "Disks/a.adf", &status, &error);
  ASSERT_TRUE(in) << error;
  EXPECT_EQ(status.size, 1u);
  // Paths that climb out with either separator, one with a drive letter, an empty one, a folder
  // and a missing file: all must be refused with a reason.
  for (const char* bad : {"Disks\\..\\..\\outside.txt", "..\\outside.txt", "../outside.txt", "C:outside.txt", "",
                          "Disks", "Disks/missing"}) {
    // Emptied so that the text of the round before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(InputFile::OpenBeneath(t / "game", bad, &status, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }

  fs::create_directory(t / "kept");
  // kept is empty, so the move has to make Disks and Saves below it first.
  ASSERT_TRUE(MoveBeneath(t / "game", "Disks/Saves/s1", t / "kept", &error)) << error;
  EXPECT_EQ(ReadHostFile(t / "kept\\Disks\\Saves\\s1"), "s");
  EXPECT_FALSE(fs::exists(t / "game\\Disks\\Saves\\s1"));
  t.Write("game\\Disks\\Saves\\s1", "newer");
  // The earlier s1 still stands in kept, so the move must fail and leave its "s" there rather than
  // "newer".
  EXPECT_FALSE(MoveBeneath(t / "game", "Disks/Saves/s1", t / "kept", &error)) << "never replaces";
  EXPECT_EQ(ReadHostFile(t / "kept\\Disks\\Saves\\s1"), "s");
  EXPECT_FALSE(MoveBeneath(t / "game", "..\\outside.txt", t / "kept", &error));
  EXPECT_TRUE(fs::exists(t / "outside.txt"));
}

}  // namespace
}  // namespace platform
