/*
 * Tests the zip writer at two levels. The fixture's tests unpack a game archive, change files in
 * the unpacked folder and write it back, then compare the result with the archive's earlier bytes.
 * The other tests drive ZipWriter directly: Copy or Begin, Write and End for each entry, then
 * Finish, then Close on the file, and only then VerifyZip. VerifyZip needs the same writer object,
 * because its list of written entries says what the file must hold.
 */
#include "launcher/components/archives/zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/scripted_dialog.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

const ReZipSettings kWriteBack = {kTrue, kTrue, kFalse, kReZipZip, kFalse};

// Text that deflates, and differs from entry to entry.
std::string Text(size_t size, unsigned seed) {
  // A linear congruential sequence picks numbers from 0 to 96, so one seed gives the same text on
  // every run. The unsigned arithmetic wraps by definition. The last word may overshoot the size,
  // hence the cut at the end.
  std::string text;
  for (unsigned x = seed; text.size() < size;) {
    x = x * 1103515245u + 12345u;
    text += "tile " + std::to_string((x >> 16) % 97) + (x & 0x100 ? "\n" : " ");
  }
  return text.substr(0, size);
}

// Each entry's bytes as stored (local header, data, descriptor), by name.
std::map<std::string, std::string> StoredBytes(const std::string& path) {
  std::map<std::string, std::string> out;
  const std::optional<ZipDirectory> directory = ReadZipDirectory(path);
  if (!directory) return out;
  const std::string zip = platform::ReadHostFile(path);
  // An entry is taken to end where the next one starts, and the last where the directory starts.
  // This holds only while the directory lists the entries in file order, without gaps between
  // them.
  for (size_t i = 0; i < directory->entries.size(); ++i) {
    const uint64_t at = directory->entries[i].record.offset;
    const uint64_t end =
        i + 1 < directory->entries.size() ? directory->entries[i + 1].record.offset : directory->directory_at;
    out[directory->entries[i].name] = zip.substr(at, end - at);
  }
  return out;
}

// Each test puts its archive at Games/Game.zip and calls Unpack, which unpacks under Temp. The
// folder is fresh for each test but shared by the rounds of a loop within one.
class ZipWriteBackTest : public testing::Test {
 protected:
  ZipWriteBackTest() {
    t_.MakeFolder("Games");
    t_.MakeFolder("Temp");
  }

  // Uses EXPECT because gtest's ASSERT macros work only in functions returning void. The caller
  // therefore has to check the pointer before using it.
  std::unique_ptr<UnpackedGame> Unpack() {
    UnpackOutcome outcome = test::UnpackForTest(t_ / "Games/Game.zip", t_ / "Temp");
    EXPECT_TRUE(outcome.game) << outcome.error;
    return std::move(outcome.game);
  }

  platform::TestFolder t_;
};

// The untouched entries come across byte for byte, whatever form they were
// stored in; the changed and the added one are compressed anew; names keep
// their bytes and flags, and the comment stays.
TEST_F(ZipWriteBackTest, UnchangedEntriesAreCopiedAsStored) {
  const std::string disk = Text(300000, 1);
  const std::string comment = "Have fun \x81";
  // The literal with \x81 is split because a hex escape takes in every hex digit after it, and the
  // b and e of the name would become part of it.
  const std::vector<test::StoredEntry> stored = {
      {"Game.adf", disk},
      {"DISKS/", ""},
      {"DISKS/\x81" "ber.adf", Text(5000, 2)},  // code page 437, no flag
      {"Spül.txt", "utf-8", true},
      {"Save", "s1"},
  };
  struct Form {
    const char* name;
    std::string zip;
  };
  ASSERT_TRUE(test::WriteArchive(t_ / "libarchive.zip", "zip",
                                 {{"Game.adf", disk}, {"DISKS/", "", test::Entry::kFolder}, {"Save", "s1"}}));
  // The same checks run over four layouts. The first is deflated and has only three entries; the
  // others hold all of the stored list, differing in descriptors and zip64 fields.
  const Form forms[] = {
      {"deflated with descriptors", test::WithZipComment(platform::ReadHostFile(t_ / "libarchive.zip"), comment)},
      {"stored", test::StoredZip(stored, comment)},
      {"stored with descriptors", test::StoredZip(stored, comment, {false, false, true})},
      {"stored, zip64", test::StoredZip(stored, comment, {false, true, false})},
  };
  for (const Form& form : forms) {
    test::WriteBytes(t_ / "Games/Game.zip", form.zip);
    // Taken now, since the write-back replaces the file.
    const std::map<std::string, std::string> before = StoredBytes(t_ / "Games/Game.zip");
    std::map<std::string, std::string> want = test::ReadArchive(t_ / "Games/Game.zip");
    // (ZipDirectoryNames reads no zip64 end record; the names are those of the plain form.)
    const bool zip64 = form.zip.find("PK\x06\x06") != std::string::npos;
    std::vector<test::StoredEntry> names = test::ZipDirectoryNames(zip64 ? test::StoredZip(stored, comment) : form.zip);
    std::unique_ptr<UnpackedGame> game = Unpack();
    ASSERT_TRUE(game) << form.name;
    // The new content is as long as the old, so the change to Save cannot be noticed by size
    // alone.
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    platform::TestFolder::WriteHost(game->folder() + "/DISKS/New", "n");
    platform::ScriptedDialog dialog;
    ASSERT_EQ(game->WriteBack(kWriteBack, dialog), "") << form.name;

    const std::string zip = platform::ReadHostFile(t_ / "Games/Game.zip");
    // The bytes are searched for anywhere in the new file, because an entry may move when others
    // change size. Save is left out, as its old bytes are meant to go.
    for (const auto& [name, bytes] : before) {
      if (name == "Save") continue;
      EXPECT_NE(zip.find(bytes), std::string::npos) << form.name << ": " << name << " was not copied as stored";
    }
    want["Save"] = "s2";
    want["DISKS/New"] = "n";
    EXPECT_EQ(test::ReadArchive(t_ / "Games/Game.zip"), want) << form.name;
    // The lists are compared in order: the changed Save keeps its place and the added entry comes
    // last.
    names.push_back({"DISKS/New", ""});
    std::string kept;
    EXPECT_EQ(test::ZipDirectoryNames(zip, &kept), names) << form.name;
    EXPECT_EQ(kept, comment) << form.name;
  }
}

// An unchanged entry that does not agree with itself or with what was
// unpacked (damaged on the disk since, behind the same date) is never copied
// into an archive that then passes as verified: nothing is written back, and
// the copy itself refuses it too.
TEST_F(ZipWriteBackTest, ADamagedUnchangedEntryIsRefused) {
  const std::string disk = "disk data";
  const std::vector<test::StoredEntry> stored = {{"Game.adf", disk}, {"Save", "s1"}};
  const std::string zip = test::StoredZip(stored, "", {false, false, true});
  // The local header is 30 fixed bytes plus the 8 of "Game.adf", so the data starts at 38. With 9
  // bytes of data the descriptor starts at 47: signature, then the CRC at 51, the stored size at
  // 55 and the unpacked size at 59.
  const size_t data_at = 30 + 8;
  const size_t descriptor_at = data_at + disk.size();
  const size_t record_at = zip.find("PK\x01\x02");
  // Read before any damage is done, so it stays the true CRC that Copy is given below.
  const uint32_t crc = static_cast<uint32_t>(test::Le(zip, descriptor_at + 4, 4));
  // Each offset hits one field of Game.adf alone. The first directory record is its record, with
  // the CRC 16 bytes in.
  const std::pair<const char*, size_t> damages[] = {
      {"its data", data_at + 2},
      {"its local header's name", 30},
      {"its local header's method", 8},
      {"its descriptor's CRC", descriptor_at + 4},
      {"its descriptor's size", descriptor_at + 12},
      {"its directory record's CRC", record_at + 16},
  };
  for (const auto& [what, at] : damages) {
    std::string damaged = zip;
    // Flipping a bit always changes the byte and keeps the file's length: the G of the name
    // becomes g, and method 0 becomes 32.
    damaged[at] ^= 0x20;

    test::WriteBytes(t_ / "Games/Game.zip", zip);
    std::unique_ptr<UnpackedGame> game = Unpack();
    ASSERT_TRUE(game) << what;
    // Save has to change, or there would be nothing to write back.
    platform::TestFolder::WriteHost(game->folder() + "/Save", "s2");
    // The time is noted before the damaged bytes go in and put back afterwards, so neither date
    // nor length gives the swap away and only checking the content can.
    const fs::file_time_type unpacked_at = fs::last_write_time(t_ / "Games/Game.zip");
    test::WriteBytes(t_ / "Games/Game.zip", damaged);
    fs::last_write_time(t_ / "Games/Game.zip", unpacked_at);
    platform::ScriptedDialog dialog;
    const std::string result = game->WriteBack(kWriteBack, dialog);
    EXPECT_EQ(result.rfind("Nothing was written back", 0), 0u) << what << ": " << result;
    EXPECT_EQ(platform::ReadHostFile(t_ / "Games/Game.zip"), damaged) << what;

    // The copy on its own, as the directory reads it.
    std::string error;
    // Read from the damaged file, so a damaged record reaches Copy as it stands, while the size
    // and CRC passed along are those of the good data.
    const std::optional<ZipDirectory> directory = ReadZipDirectory(t_ / "Games/Game.zip");
    ASSERT_TRUE(directory) << what;
    std::unique_ptr<platform::InputFile> old = platform::InputFile::Open(t_ / "Games/Game.zip", &error);
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(t_ / "copy.zip", &error);
    ASSERT_TRUE(old && out) << error;
    ZipWriter writer(out.get(), false);
    EXPECT_FALSE(writer.Copy(*old, "Game.adf", directory->entries.at(0).record, disk.size(), crc, nullptr, &error))
        << what;
    EXPECT_EQ(error.rfind("\"Game.adf\" is damaged in the archive: ", 0), 0u) << what << ": " << error;
    // The file is closed before it is removed, and the next round creates copy.zip anew.
    out.reset();
    fs::remove(t_ / "copy.zip");
  }
}

// The read-back is what makes the new archive safe to put in place: it must
// catch a byte gone wrong in a copied entry and in one compressed anew.
TEST(ZipWriter, VerifyCatchesAnyByteGoneWrong) {
  platform::TestFolder t;
  const std::string disk = Text(200000, 3);
  test::WriteBytes(t / "old.zip", test::StoredZip({{"Game.adf", disk}}, "", {false, false, true}));
  const std::optional<ZipDirectory> old_directory = ReadZipDirectory(t / "old.zip");
  ASSERT_TRUE(old_directory);
  const ZipStoredName& game = old_directory->entries.at(0);
  const uint32_t crc = game.record.crc;

  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(t / "new.zip", &error);
  ASSERT_TRUE(out) << error;
  std::unique_ptr<platform::InputFile> old = platform::InputFile::Open(t / "old.zip", &error);
  ASSERT_TRUE(old) << error;
  ZipWriter writer(out.get(), false);
  // Entry 0 of the writer's list is this copy and entry 1 the one compressed below; the offsets to
  // damage are taken from them.
  ASSERT_TRUE(writer.Copy(*old, "Game.adf", game.record, disk.size(), crc, nullptr, &error)) << error;
  const std::string save = Text(100000, 4);
  SinkEntry entry{"Save", std::nullopt, false, save.size(), 1500000000, 0644};
  // The chain stops at the first call that fails, so error holds that call's message.
  ASSERT_TRUE(writer.Begin(entry, &error) && writer.Write(save.data(), save.size(), &error) && writer.End(&error))
      << error;
  ASSERT_TRUE(writer.Finish("comment", &error)) << error;
  ASSERT_TRUE(out->Close(&error)) << error;
  ASSERT_TRUE(VerifyZip(t / "new.zip", writer, "comment", nullptr, &error)) << error;
  EXPECT_EQ(test::ReadArchive(t / "new.zip"), (std::map<std::string, std::string>{{"Game.adf", disk}, {"Save", save}}));
  // The file is the same and only the expected comment differs, so the comment must be part of
  // what is compared.
  EXPECT_FALSE(VerifyZip(t / "new.zip", writer, "another comment", nullptr, &error));

  const std::string good = platform::ReadHostFile(t / "new.zip");
  const ZipWritten& copied = writer.written().at(0);
  const ZipWritten& anew = writer.written().at(1);
  // Together these reach every part of a copied entry, the header and data of a new one, and the
  // directory. Byte 10 of the copied header belongs to its time, which unpacking the data would
  // not show as wrong. The search from the back finds the last directory record, that of Save.
  const std::pair<const char*, uint64_t> places[] = {
      {"copied header", copied.record.offset + 10},
      {"copied data", copied.data_at + 1000},
      {"copied descriptor", copied.end - 1},
      {"new header", anew.record.offset + 14},
      {"new data", anew.data_at + 100},
      {"directory", good.rfind("PK\x01\x02") + 20},
  };
  for (const auto& [what, at] : places) {
    std::string bad = good;
    bad[at] ^= 0x01;
    test::WriteBytes(t / "new.zip", bad);
    // Cleared so that the message checked below comes from this round.
    error.clear();
    EXPECT_FALSE(VerifyZip(t / "new.zip", writer, "comment", nullptr, &error)) << what;
    EXPECT_NE(error.find("does not read back as written"), std::string::npos) << what << ": " << error;
  }
}

// Past 65535 entries the counts go into zip64 end records, which the
// directory reader and libarchive both follow.
TEST(ZipWriter, MoreEntriesThanTheEndRecordCounts) {
  platform::TestFolder t;
  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(t / "many.zip", &error);
  ASSERT_TRUE(out) << error;
  ZipWriter writer(out.get(), false);
  // One more than 65535, the largest number the 16-bit count of the end record can hold.
  constexpr size_t kEntries = 65536;
  for (size_t i = 0; i < kEntries; ++i) {
    // No time: a local time for each would cost more than the rest.
    SinkEntry entry{"d" + std::to_string(i), std::nullopt, true, 0, 0, 0755};
    // Folders carry no data, so End follows Begin directly.
    ASSERT_TRUE(writer.Begin(entry, &error) && writer.End(&error)) << error;
  }
  ASSERT_TRUE(writer.Finish("", &error)) << error;
  ASSERT_TRUE(out->Close(&error)) << error;
  const std::string zip = platform::ReadHostFile(t / "many.zip");
  EXPECT_NE(zip.find("PK\x06\x06"), std::string::npos);
  ASSERT_TRUE(VerifyZip(t / "many.zip", writer, "", nullptr, &error)) << error;
  // The result is a map, which would merge equal names; the numbered names keep its size equal to
  // the entry count.
  EXPECT_EQ(test::ReadArchive(t / "many.zip").size(), kEntries);
}

}  // namespace
}  // namespace launcher
