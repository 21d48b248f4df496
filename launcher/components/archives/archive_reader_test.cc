#include "launcher/components/archives/archive_reader.h"

#include <gtest/gtest.h>

#include "launcher/components/archives/test_archives.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

using test::Entry;

std::string ReadAll(ArchiveReader& reader) {
  std::string data;
  char buffer[3];  // small, so reading takes several calls
  for (int64_t n; (n = reader.Read(buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(n));
  return data;
}

TEST(ArchiveReader, RecognisesArchivesByContent) {
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "game.dat", "zip", {{"a.adf", "zip data"}}));
  ASSERT_TRUE(test::WriteArchive(t / "game.zip", "7zip", {{"a.adf", "7z data"}}));
  test::WriteBytes(t / "game.lzh", test::LhaArchive({{"a.adf", "lha data"}}));
  struct Case {
    const char* file;
    ArchiveFormat format;
    const char* data;
  } archives[] = {
      {"game.dat", ArchiveFormat::kZip, "zip data"},
      {"game.zip", ArchiveFormat::kSevenZip, "7z data"},  // the name says zip, the content 7z
      {"game.lzh", ArchiveFormat::kLha, "lha data"},
  };
  for (const Case& c : archives) {
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(t / c.file), ArchiveReader::OpenResult::kOpened) << c.file << ": " << reader.error();
    EXPECT_EQ(reader.format(), c.format) << c.file;
    ArchiveEntryInfo info;
    ASSERT_TRUE(reader.Next(&info)) << c.file << ": " << reader.error();
    EXPECT_EQ(info.name, "a.adf");
    EXPECT_EQ(info.type, EntryType::kFile);
    EXPECT_EQ(ReadAll(reader), c.data);
    EXPECT_FALSE(reader.Next(&info));
    EXPECT_EQ(reader.error(), "") << c.file;
  }

  // Disk images and the like pass through, including ones a tar reader
  // would take for an empty archive (a first block of zeros).
  t.Write("disk.adf", std::string("DOS\0", 4) + std::string(2000, '\x55'));
  t.Write("blank.adf", std::string(901120, '\0'));
  t.Write("empty.prg", "");
  // A disk image whose last blocks hold a zip file: the zip's directory sits
  // at the end of the image, its header does not start it.
  ASSERT_TRUE(test::WriteArchive(t / "inner.zip", "zip", {{"inner.txt", "x"}}));
  t.Write("holds-a-zip.hdf", std::string(4096, '\x11') + platform::ReadHostFile(t / "inner.zip"));
  for (const char* file : {"disk.adf", "blank.adf", "empty.prg", "holds-a-zip.hdf"}) {
    ArchiveReader reader;
    EXPECT_EQ(reader.Open(t / file), ArchiveReader::OpenResult::kNotAnArchive) << file << ": " << reader.error();
  }
  ArchiveReader missing;
  EXPECT_EQ(missing.Open(t / "missing.zip"), ArchiveReader::OpenResult::kFailed);
  EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos) << missing.error();
}

// Only files that may be archives reach libarchive (and load it); the
// check must let through everything its readers for these formats take.
TEST(ArchiveReader, FirstBytesDecideWhetherTheArchiveLibraryIsAsked) {
  struct Case {
    std::string start;
    bool may_be_archive;
  } cases[] = {
      {std::string("PK\x03\x04", 4), true},
      {std::string("PK\x05\x06", 4), true},  // empty zip
      {std::string("PK\x07\x08", 4), true},  // spanned zip
      {std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), true},
      {std::string("Rar!\x1A\x07\x00", 7), true},
      {std::string("Rar!\x1A\x07\x01\x00", 8), true},
      {std::string("\x20\x00-lh5-", 7), true},
      {std::string("\x20\x00-lzs-", 7), true},
      {std::string("MZ\x90\x00", 4), true},  // self-extracting
      {std::string("\x7F" "ELF\x02\x01", 6), true},
      {std::string("DOS\x00\x00\x00\x00\x00", 8), false},  // disk image
      {std::string(8, '\0'), false},
      {"C64-TAPE", false},
      {"C64 CART", false},
      {"", false},
      {"PK", false},
      {"Rar!", false},
      {"\x20\x00-lh", false},
      {std::string("PK\x01\x02", 4), false},  // a central directory does not start a zip
  };
  for (const Case& c : cases) EXPECT_EQ(MayBeArchive(c.start), c.may_be_archive) << testing::PrintToString(c.start);

  // Every archive the tests can build starts as the check expects.
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "a.zip", "zip", {{"a.adf", "a"}}));
  ASSERT_TRUE(test::WriteArchive(t / "a.7z", "7zip", {{"a.adf", "a"}}));
  ASSERT_TRUE(test::WriteArchive(t / "empty.zip", "zip", {}));
  test::WriteBytes(t / "a.lzh", test::LhaArchive({{"a.adf", "a"}}));
  for (const char* file : {"a.zip", "a.7z", "empty.zip", "a.lzh"}) {
    EXPECT_TRUE(MayBeArchive(platform::ReadHostFile(t / file).substr(0, 8))) << file;
  }
}

TEST(ArchiveReader, TypesAndNamesOutsideAscii) {
  platform::TestFolder t;
  // Written and read under the "C" locale the tests run in.
  ASSERT_TRUE(test::WriteArchive(
      t / "a.zip", "zip",
      {{"Spiele/", "", Entry::kFolder}, {"Spiele/Ünïcödé.adf", "u"}, {"link", "/etc/passwd", Entry::kSymlink}}));
  ArchiveReader reader;
  ASSERT_EQ(reader.Open(t / "a.zip"), ArchiveReader::OpenResult::kOpened);
  std::vector<std::pair<std::string, EntryType>> seen;
  for (ArchiveEntryInfo info; reader.Next(&info);) seen.emplace_back(info.name, info.type);
  EXPECT_EQ(reader.error(), "");
  const std::vector<std::pair<std::string, EntryType>> want = {
      {"Spiele/", EntryType::kFolder}, {"Spiele/Ünïcödé.adf", EntryType::kFile}, {"link", EntryType::kSymlink}};
  EXPECT_EQ(seen, want);
}

TEST(ArchiveReader, DamagedArchiveIsAnErrorNotTheEnd) {
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "a.7z", "7zip", {{"a.adf", std::string(100000, 'x') + "tail"}}));
  std::string bytes = platform::ReadHostFile(t / "a.7z");
  bytes[bytes.size() / 3] ^= 0x5A;
  test::WriteBytes(t / "a.7z", bytes);
  ArchiveReader reader;
  ArchiveReader::OpenResult opened = reader.Open(t / "a.7z");
  if (opened == ArchiveReader::OpenResult::kOpened) {
    ArchiveEntryInfo info;
    while (reader.Next(&info)) ReadAll(reader);
  }
  EXPECT_FALSE(reader.error().empty());
}

}  // namespace
}  // namespace launcher
