/*
 * Checks FindChanges on a real zip: UnpackArchive fills a folder and returns its entries, the test
 * then alters the folder or the archive, and the same entries go into FindChanges. They must come
 * from that very unpacking, since the comparison walks the archive in their order.
 */
#include "launcher/components/archives/archive_changes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

TEST(FindChanges, ComparesContentNotDates) {
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "g.zip", "zip",
                                 {{"same.adf", "aaaa"},
                                  {"Disks/", "", test::Entry::kFolder},
                                  {"Disks/same-size.adf", "bbbb"},
                                  {"longer.adf", "cccc"},
                                  {"touched.adf", "dddd"},
                                  {"removed.adf", "eeee"},
                                  {"replaced.adf", "ffff"}}));
  t.MakeFolder("into");
  ArchiveReader reader;
  ASSERT_EQ(reader.Open(t / "g.zip"), ArchiveReader::OpenResult::kOpened);
  UnpackResult unpacked = UnpackArchive(reader, t / "into", {});
  ASSERT_TRUE(unpacked.ok) << unpacked.error;

  // Still four bytes, so only comparing the content can tell it from "bbbb".
  t.Write("into/Disks/same-size.adf", "bbBb");
  // Five bytes against four: the first four agree, and the differing read counts give it away.
  t.Write("into/longer.adf", "cccc+");
  t.Write("into/touched.adf", "dddd");  // written again, same bytes
  // An hour ahead, so a comparison by dates would report this file.
  fs::last_write_time(t / "into/touched.adf", fs::file_time_type::clock::now() + std::chrono::hours(1));
  fs::remove(t / "into/removed.adf");
  fs::remove(t / "into/replaced.adf");
  // A folder in a file's place counts as gone, not changed, and being empty it adds no file
  // either.
  fs::create_directory(t / "into/replaced.adf");
  t.Write("into/high score", "new");
  t.Write("into/Saves/Slot 1/save.dat", "new");
#ifndef _WIN32  // links need a privilege on Windows
  // The link must be neither followed nor listed among the added files.
  fs::create_symlink("/etc/passwd", t / "into/Disks/link");
#endif

  ArchiveChanges changes = FindChanges(t / "g.zip", t / "into", unpacked.entries);
  ASSERT_TRUE(changes.ok) << changes.error;
  std::vector<std::string> changed;
  // Changes are positions in the entries, turned into paths here; they come in the archive's
  // order.
  for (size_t i : changes.changed) changed.push_back(unpacked.entries[i].path);
  EXPECT_EQ(changed, (std::vector<std::string>{"Disks/same-size.adf", "longer.adf"}));
  // Sorted by bytes, so the capital "S" comes before "h".
  EXPECT_EQ(changes.added, (std::vector<std::string>{"Saves/Slot 1/save.dat", "high score"}));
}

TEST(FindChanges, AnArchiveChangedMeanwhileIsAnError) {
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "g.zip", "zip", {{"a.adf", "a"}, {"b.adf", "b"}}));
  t.MakeFolder("into");
  ArchiveReader reader;
  ASSERT_EQ(reader.Open(t / "g.zip"), ArchiveReader::OpenResult::kOpened);
  UnpackResult unpacked = UnpackArchive(reader, t / "into", {});
  ASSERT_TRUE(unpacked.ok);
  // Without b.adf the archive ends when one of the two entries has been matched, and that
  // shortfall is the error.
  ASSERT_TRUE(test::WriteArchive(t / "g.zip", "zip", {{"a.adf", "a"}}));
  EXPECT_EQ(FindChanges(t / "g.zip", t / "into", unpacked.entries).error, "changed while the game ran");
  // Now opening already fails, so only ok is checked and not the wording.
  t.Write("g.zip", "no archive any more");
  EXPECT_FALSE(FindChanges(t / "g.zip", t / "into", unpacked.entries).ok);
}

}  // namespace
}  // namespace launcher
