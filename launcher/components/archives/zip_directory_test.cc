/*
 * Checks what ReadZipDirectory gets from zip files written to a test folder: names, UTF-8 flags,
 * the archive comment and the records that lead to the local headers. Test helpers build the
 * archives, so the expected values are known from the entries handed to them, and one test also
 * holds the result against the order in which ArchiveReader returns entries. The last test covers
 * the other side: a file without a readable directory gives nullopt, not a partial result.
 */
#include "launcher/components/archives/zip_directory.h"

#include <gtest/gtest.h>

#include "launcher/components/archives/archive_reader.h"
#include "launcher/components/archives/test_archives.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

using test::StoredEntry;

// The data stays empty, as a directory holds none, so the result compares equal to a list of
// entries whose data was cleared.
std::vector<StoredEntry> Names(const ZipDirectory& directory) {
  std::vector<StoredEntry> out;
  for (const ZipStoredName& e : directory.entries) out.push_back({e.name, "", e.utf8});
  return out;
}

TEST(ZipDirectory, NamesAsStoredInLocalHeaderOrder) {
  platform::TestFolder t;
  // The literal after \x81 is split because b and e are hex digits and would be drawn into the
  // escape. The name with a NUL needs its length of 12 (3 + 1 + 8), or the string would end at
  // "cut".
  const std::vector<StoredEntry> entries = {
      {"Game.adf", "disk"},
      {"\x81" "ber.sav", "cp437"},                    // no flag: a DOS code page
      {"Disks\\Disk 1.adf", "dos separators"},
      {"Spül.txt", "utf-8", true},
      {"plain.txt", "flagged though plain", true},
      {std::string("cut\0here.txt", 12), "nul"},
  };
  // A comment may hold what looks like an end record.
  const std::string comment = "Cracked by nobody \x01\x02 PK\x05\x06 and more";
  const test::StoredZipForm forms[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const test::StoredZipForm& form : forms) {
    const std::string which = std::string(form.reversed ? "reversed" : "in order") + (form.zip64 ? ", zip64" : "");
    test::WriteBytes(t / "g.zip", test::StoredZip(entries, comment, form));
    std::optional<ZipDirectory> directory = ReadZipDirectory(t / "g.zip");
    ASSERT_TRUE(directory) << which;
    // The same order is expected for the reversed forms, since the directory is sorted by local
    // header offset.
    std::vector<StoredEntry> want = entries;
    for (StoredEntry& e : want) e.data.clear();
    EXPECT_EQ(Names(*directory), want) << which;
    EXPECT_EQ(directory->comment, comment);

    // libarchive hands the entries out in the same order.
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(t / "g.zip"), ArchiveReader::OpenResult::kOpened) << reader.error();
    ArchiveEntryInfo info;
    for (const StoredEntry& e : entries) {
      ASSERT_TRUE(reader.Next(&info)) << which << ": " << reader.error();
      EXPECT_EQ(info.name, e.name) << which;
      EXPECT_EQ(info.zip_utf8, std::optional<bool>(e.utf8)) << which << ": " << e.name;
    }
    EXPECT_FALSE(reader.Next(&info));
    EXPECT_EQ(reader.comment(), comment);
  }
}

// Each record, zip64 fields resolved, leads to its local header, also when
// something was put before the archive and moved them all.
TEST(ZipDirectory, RecordsLeadToTheirLocalHeaders) {
  platform::TestFolder t;
  const std::vector<StoredEntry> entries = {{"Game.adf", "disk"}, {"Saves/", ""}, {"Saves/1", "save one"}};
  for (const test::StoredZipForm& form : {test::StoredZipForm{}, test::StoredZipForm{true, true, false}}) {
    for (const std::string& before : {std::string(), std::string("MZ stub of a self-extractor")}) {
      if (form.zip64 && !before.empty()) continue;  // its locator's offset would not be moved
      const std::string which = (form.zip64 ? "zip64" : "plain") + std::string(before.empty() ? "" : ", moved");
      // The stub is 27 bytes long and the offsets inside the zip are not adjusted for it, so each
      // is 27 too small until ReadZipDirectory adds the shift.
      const std::string zip = before + test::StoredZip(entries, "", form);
      test::WriteBytes(t / "g.zip", zip);
      std::optional<ZipDirectory> directory = ReadZipDirectory(t / "g.zip");
      ASSERT_TRUE(directory) << which;
      ASSERT_EQ(directory->entries.size(), entries.size()) << which;
      EXPECT_EQ(zip.compare(directory->directory_at, 4, "PK\x01\x02"), 0) << which;
      for (size_t i = 0; i < entries.size(); ++i) {
        const ZipRecord& r = directory->entries[i].record;
        ASSERT_LT(r.offset, zip.size()) << which;
        EXPECT_EQ(zip.compare(r.offset, 4, "PK\x03\x04"), 0) << which << ": " << entries[i].name;
        // The name follows the 30 fixed bytes of a local header; the CRC compared below stands at
        // byte 14 of them.
        EXPECT_EQ(zip.substr(r.offset + 30, entries[i].name.size()), entries[i].name) << which;
        EXPECT_EQ(r.size, entries[i].data.size()) << which;
        EXPECT_EQ(r.compressed, entries[i].data.size()) << which;
        EXPECT_EQ(r.crc, test::Le(zip, r.offset + 14, 4)) << which;
        EXPECT_EQ(r.extra, "") << which << ": the zip64 field is resolved, not kept";
      }
    }
  }
}

TEST(ZipDirectory, WhatLibarchiveWrote) {
  platform::TestFolder t;
  ASSERT_TRUE(test::WriteArchive(t / "g.zip", "zip", {{"Saves/", "", test::Entry::kFolder}, {"Saves/Spül", "x"}}));
  std::optional<ZipDirectory> directory = ReadZipDirectory(t / "g.zip");
  ASSERT_TRUE(directory);
  // Only the name with a character beyond ASCII is expected to carry the UTF-8 flag.
  EXPECT_EQ(Names(*directory), (std::vector<StoredEntry>{{"Saves/", "", false}, {"Saves/Spül", "", true}}));
  EXPECT_EQ(directory->comment, "");
}

TEST(ZipDirectory, NoneInDamagedOrOtherFiles) {
  platform::TestFolder t;
  const std::string zip = test::StoredZip({{"a.adf", "one"}, {"b.adf", "two"}});
  const size_t directory_at = zip.find("PK\x01\x02");
  // The first two are shorter than the 22 bytes of an end record, and the text holds no signature.
  // The last keeps its end record, but only ten bytes of the directory whose size that record
  // gives.
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"short", "PK\x05\x06"},
      {"text", std::string(100, 'x')},
      // The end record points past what is there.
      {"cut", zip.substr(0, directory_at + 10) + zip.substr(zip.size() - 22)},
  };
  for (const auto& [name, bytes] : files) {
    test::WriteBytes(t / name, bytes);
    EXPECT_FALSE(ReadZipDirectory(t / name)) << name;
  }
  EXPECT_FALSE(ReadZipDirectory(t / "missing"));
}

}  // namespace
}  // namespace launcher
