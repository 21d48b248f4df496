#include "launcher/components/archives/unpack_record.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

UnpackRecord Sample() {
  UnpackRecord record;
  record.display = "C:\\Games\\Marble Run.zip";
  record.archive.kind = platform::EntryKind::kFile;
  record.archive.size = 1234;
  record.archive.modified_ns = 1765900000123456789;
  record.archive.device = 2049;
  record.archive.inode = 987654321;
  record.format = ArchiveFormat::kSevenZip;
  record.entries = {{"Disks/", "Disks", true, 0, 0},
                    {"Disks/Line\nbreak \xE9.adf", "Disks/Line\nbreak \xE9.adf", false, 880640, 0xDEADBEEF}};
  return record;
}

// Names may hold any byte but NUL, a line break among them; what a later
// run reads back is what was unpacked, or nothing.
TEST(UnpackRecord, ReadsBackWhatWasWrittenAndNothingOfAPart) {
  const UnpackRecord record = Sample();
  const std::string text = UnpackRecordText(record);
  std::optional<UnpackRecord> read = ParseUnpackRecord(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->display, record.display);
  EXPECT_EQ(read->archive.kind, platform::EntryKind::kFile);
  EXPECT_EQ(read->archive.size, record.archive.size);
  EXPECT_EQ(read->archive.modified_ns, record.archive.modified_ns);
  EXPECT_EQ(read->archive.device, record.archive.device);
  EXPECT_EQ(read->archive.inode, record.archive.inode);
  EXPECT_EQ(read->format, ArchiveFormat::kSevenZip);
  ASSERT_EQ(read->entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read->entries[i].name, record.entries[i].name);
    EXPECT_EQ(read->entries[i].path, record.entries[i].path);
    EXPECT_EQ(read->entries[i].folder, record.entries[i].folder);
    EXPECT_EQ(read->entries[i].size, record.entries[i].size);
    EXPECT_EQ(read->entries[i].crc, record.entries[i].crc);
  }
  // Cut anywhere, or with more after it, it is no record.
  for (size_t cut = 0; cut < text.size(); ++cut) EXPECT_FALSE(ParseUnpackRecord(text.substr(0, cut))) << cut;
  EXPECT_FALSE(ParseUnpackRecord(text + UnpackRecordText(record)));
  EXPECT_FALSE(ParseUnpackRecord(""));
  EXPECT_FALSE(ParseUnpackRecord("archive\n"));
}

}  // namespace
}  // namespace launcher
