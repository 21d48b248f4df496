/*
 * Checks the file streams' behaviour that holds on every platform: new files do not replace or
 * write through what is there, patches leave the size alone, and reading accepts plain files and
 * nothing else. The files are set up and read back through TestFolder and ReadHostFile, apart from
 * the streams.
 */
#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(OutputFile, WritesPatchesAndNeverReplaces) {
  TestFolder t;
  std::string error;
  std::unique_ptr<OutputFile> out = OutputFile::CreateNew(t / "f", &error);
  ASSERT_TRUE(out) << error;
  ASSERT_TRUE(out->Write("hello world", 11, &error));
  // Replaces bytes 6 to 10, the last five of eleven, so the size stays 11.
  ASSERT_TRUE(out->WriteAt(6, "WORLD", 5, &error));
  EXPECT_EQ(out->size(), 11u);
  ASSERT_TRUE(out->Sync(&error) && out->Close(&error)) << error;
  EXPECT_EQ(ReadHostFile(t / "f"), "hello WORLD");

  // An existing file in the place is not opened.
  EXPECT_FALSE(OutputFile::CreateNew(t / "f", &error));
}

TEST(OutputFile, NeverWritesThroughALinkInThePlace) {
  SKIP_ON_WINDOWS("links need a privilege on Windows");
  TestFolder t;
  std::string error;
  t.Write("target", "keep");
  fs::create_symlink(t / "target", t / "link");
  // The link itself occupies the name, so creation fails and its target is not opened.
  EXPECT_FALSE(OutputFile::CreateNew(t / "link", &error));
  EXPECT_EQ(ReadHostFile(t / "target"), "keep");
}

TEST(OutputFile, UniqueNamesInTheFolder) {
  TestFolder t;
  std::string error;
  std::unique_ptr<OutputFile> a = OutputFile::CreateUnique(t.path(), ".x-", &error);
  std::unique_ptr<OutputFile> b = OutputFile::CreateUnique(t.path(), ".x-", &error);
  ASSERT_TRUE(a && b) << error;
  // Both are still open here, so the second name had to differ from one in use.
  EXPECT_NE(a->path(), b->path());
  EXPECT_EQ(fs::path(a->path()).parent_path(), fs::path(t.path()));
  EXPECT_FALSE(OutputFile::CreateUnique(t / "missing", ".x-", &error));
}

TEST(InputFile, ReadsPlainFilesOnly) {
  TestFolder t;
  t.Write("f", "abcdef");
  std::string error;
  std::unique_ptr<InputFile> in = InputFile::Open(t / "f", &error);
  ASSERT_TRUE(in) << error;
  char buffer[4];
  // Six bytes in pieces of four: 4, then the remaining 2, then 0 for the end.
  EXPECT_EQ(in->Read(buffer, 4), 4);
  EXPECT_EQ(in->Read(buffer, 4), 2);
  EXPECT_EQ(in->Read(buffer, 4), 0);
  EXPECT_EQ(in->Size(), 6);
  // Reading at an offset leaves the sequential position alone.
  std::unique_ptr<InputFile> again = InputFile::Open(t / "f", &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ReadAt(4, buffer, 4), 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(again->ReadAt(6, buffer, 4), 0);
  // The first sequential read starts at 0 although ReadAt has already been to the end.
  EXPECT_EQ(again->Read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "ab");

  t.MakeFolder("dir");
  std::vector<const char*> refused = {"dir", "missing"};
#ifndef _WIN32  // links made by anyone and FIFOs are POSIX's
  ASSERT_TRUE(MakeFifo(t / "pipe"));  // opening must not wait for a writer
  fs::create_symlink(t / "f", t / "link");
  refused.insert(refused.end(), {"pipe", "link"});
#endif
  for (const char* name : refused) {
    // Emptied so that a refusal without a reason of its own is noticed.
    error.clear();
    EXPECT_FALSE(InputFile::Open(t / name, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace
}  // namespace platform
