/*
 * Builds small archives in a temporary folder, unpacks them with the real ArchiveReader, and
 * compares both the returned entries and the files found on disk. The archives lie beside the
 * "into" folder they unpack to, so a stray write shows up in a listing of the test folder.
 * UnpackArchive expects an empty folder, so a test that unpacks several archives removes and
 * remakes "into" between them. Covered are entry order and paths, separators, refused entries,
 * names in old code pages and the limits.
 */
#include "launcher/components/archives/archive_unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "platform/code_pages.h"
#include "platform/test_folder.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using test::Entry;

constexpr uint32_t kCharacterDevice = 0020000;  // the file type bits of a unix mode

// Everything below `root`, as "path" or "path/" for folders.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // The generic form has "/" between parts on every host, so the expected lists need no Windows
    // variant.
    const std::u8string name = fs::relative(e.path(), root).generic_u8string();
    std::string p(name.begin(), name.end());
    out.push_back(e.is_directory() ? p + "/" : p);
  }
  // Directory iteration has no fixed order; sorting makes the result comparable with a literal
  // list.
  std::sort(out.begin(), out.end());
  return out;
}

// googletest builds a new fixture for each test, so each starts with its own empty "into".
class ArchiveUnpackTest : public testing::Test {
 protected:
  ArchiveUnpackTest() { t_.MakeFolder("into"); }

  UnpackResult Unpack(const std::string& file, ArchiveLimits limits = {}) {
    ArchiveReader reader;
    // ASSERT_ macros cannot be used in a function that returns a value, so a failed open is
    // recorded and the unpacking still goes on.
    EXPECT_EQ(reader.Open(t_ / file), ArchiveReader::OpenResult::kOpened) << reader.error();
    return UnpackArchive(reader, t_ / "into", limits);
  }

  platform::TestFolder t_;
};

TEST_F(ArchiveUnpackTest, NestedFoldersInArchiveOrder) {
  // The file comes before the entry of its folder "Disks/", and "Side A" has no entry at all. Both
  // must be made as parents, and the later "Disks/" must be accepted as already there.
  ASSERT_TRUE(test::WriteArchive(t_ / "g.zip", "zip",
                                 {{"./", "", Entry::kFolder},
                                  {"Disks/Side A/Disk 1.adf", "one"},
                                  {"Disks/", "", Entry::kFolder},
                                  {"Empty/", "", Entry::kFolder},
                                  {"Game.adf", ""}}));
  UnpackResult r = Unpack("g.zip");
  ASSERT_TRUE(r.ok) << r.error;
  // Five entries are stored and "./" is dropped. "Disks/Side A" is on disk but not in the list,
  // since only entries of the archive are reported.
  ASSERT_EQ(r.entries.size(), 4u) << "the unnamed root folder is no entry";
  EXPECT_EQ(r.entries[0].path, "Disks/Side A/Disk 1.adf");
  EXPECT_EQ(r.entries[0].size, 3u);
  EXPECT_TRUE(r.entries[1].folder);
  EXPECT_EQ(r.entries[1].name, "Disks/");
  EXPECT_EQ(r.entries[1].path, "Disks");
  EXPECT_EQ(Tree(t_ / "into"),
            (std::vector<std::string>{"Disks/", "Disks/Side A/", "Disks/Side A/Disk 1.adf", "Empty/", "Game.adf"}));
  EXPECT_EQ(platform::ReadHostFile(t_ / "into/Disks/Side A/Disk 1.adf"), "one");
}

TEST_F(ArchiveUnpackTest, SevenZipAndLhaWithWindowsSeparators) {
  // On Linux a backslash is an ordinary character in a file name, so without conversion this would
  // be one file named "Disks\Game.adf".
  ASSERT_TRUE(test::WriteArchive(t_ / "g.7z", "7zip", {{"Disks\\Game.adf", "seven"}}));
  UnpackResult r = Unpack("g.7z");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(platform::ReadHostFile(t_ / "into/Disks/Game.adf"), "seven");

  fs::remove_all(t_ / "into");
  t_.MakeFolder("into");
  test::WriteBytes(t_ / "g.lha", test::LhaArchive({{"GAME.ADF", "lha game"}, {"SAVES\\SLOT1", "save"}}));
  r = Unpack("g.lha");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Tree(t_ / "into"), (std::vector<std::string>{"GAME.ADF", "SAVES/", "SAVES/SLOT1"}));
  EXPECT_EQ(platform::ReadHostFile(t_ / "into/SAVES/SLOT1"), "save");
}

TEST_F(ArchiveUnpackTest, HostileEntriesWriteNothingOutside) {
  ASSERT_TRUE(test::WriteArchive(t_ / "plain.zip", "zip", {{"ok.adf", "fine"}, {"odd", "x"}}));
  const std::string plain = platform::ReadHostFile(t_ / "plain.zip");
  ASSERT_TRUE(test::WriteArchive(t_ / "fifo.7z", "7zip", {{"ok.adf", "fine"}, {"odd", "", Entry::kFifo}}));
  // Takes the bytes of plain.zip and gives "odd" the mode 0020644, a character device, leaving the
  // first entry an ordinary file.
  test::WriteBytes(t_ / "device.zip", test::WithZipMode(plain, "odd", kCharacterDevice | 0644));
  ASSERT_TRUE(test::WriteArchive(t_ / "up.zip", "zip", {{"ok.adf", "fine"}, {"../escaped", "bad"}}));
  // One step down into "a" and two up end one level above the unpack folder.
  ASSERT_TRUE(test::WriteArchive(t_ / "deep-up.7z", "7zip", {{"a\\..\\..\\escaped", "bad"}}));
  // The absolute target lies inside the test folder, so a write there would be seen by the checks
  // below.
  ASSERT_TRUE(test::WriteArchive(t_ / "absolute.zip", "zip", {{t_ / "escaped", "bad"}}));
  // The link points at the test folder: if it were made, "link/escaped" would be written through
  // it, beside "into".
  ASSERT_TRUE(
      test::WriteArchive(t_ / "link.zip", "zip", {{"link", t_.path(), Entry::kSymlink}, {"link/escaped", "x"}}));
  // Both names come to the path "a.adf", so comparing the stored names would miss the duplicate.
  ASSERT_TRUE(test::WriteArchive(t_ / "twice.zip", "zip", {{"a.adf", "1"}, {"./a.adf", "2"}}));
  // "a" is unpacked as a file first; "a/b" then needs a folder of that name, which MakeParents
  // cannot give it.
  ASSERT_TRUE(test::WriteArchive(t_ / "clash.zip", "zip", {{"a", "file"}, {"a/b", "below a file"}}));
  ASSERT_TRUE(test::WriteArchive(t_ / "locked.zip", "zip", {{"a.adf", "secret"}}, "password"));
  // libarchive cuts the name at the NUL; as "a" it would unpack beside "a.adf".
  // Not "nul.zip": NUL is a device name on Windows.
  test::WriteBytes(t_ / "nul-in-name.zip", test::StoredZip({{"a.adf", "fine"}, {std::string("a\0.adf", 6), "cut"}}));
  const std::pair<const char*, std::string> cases[] = {
      {"up.zip", "holds the entry \"../escaped\", which leads out of its folder"},
      {"deep-up.7z", "holds the entry \"a\\..\\..\\escaped\", which leads out of its folder"},
#ifdef _WIN32  // a host path starts with its drive there
      {"absolute.zip", "holds the entry \"" + t_ / "escaped" + "\", which names a drive"},
#else
      {"absolute.zip", "holds the entry \"" + t_ / "escaped" + "\", which is an absolute path"},
#endif
      {"link.zip", "holds the entry \"link\", which is a symbolic link"},
      {"fifo.7z", "holds the entry \"odd\", which is a device or other special file"},
      {"device.zip", "holds the entry \"odd\", which is a device or other special file"},
      {"twice.zip", "holds \"a.adf\" more than once"},
      {"clash.zip", "cannot be unpacked: \"a\" is both a file and a folder"},
      {"locked.zip", "holds the entry \"a.adf\", which is encrypted"},
      {"nul-in-name.zip", "holds the entry \"a\\x00.adf\", which holds a NUL character"},
  };
  // Taken once all the archives exist, with "into" still empty, so it counts as a single item
  // here.
  const std::vector<std::string> before = Tree(t_.path());
  for (const auto& [file, error] : cases) {
    UnpackResult r = Unpack(file);
    EXPECT_FALSE(r.ok) << file;
    EXPECT_EQ(r.error, error) << file;
    fs::remove_all(t_ / "into");
    // With "into" gone, exactly one item fewer must remain. Entries such as "ok.adf", unpacked
    // before the refusal, went with it.
    EXPECT_EQ(Tree(t_.path()).size(), before.size() - 1) << file << " wrote beside the unpack folder";
    t_.MakeFolder("into");
  }
  EXPECT_FALSE(fs::exists(t_ / "escaped"));
}

// Linux names are bytes: a name in an old code page unpacks as stored, so
// the emulator finds the file under the name the game uses. Windows names
// are Unicode: there it is read in the OEM code page, as the system's own
// zip tools read it, never as a byte a character.
TEST_F(ArchiveUnpackTest, NamesInOldCodePagesUnpackAsStored) {
  if (platform::SystemOemCodePage() != 437) GTEST_SKIP() << "the names below are read in code page 437";
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, "b" and
  // "e" would be read as part of it.
  const std::string cp437 = "\x81" "ber.sav";                  // "Über" on DOS
  const std::string shift_jis = "\x83Q\x81[\x83\x80.dat";  // "ゲーム" in Japan
  const std::string german = "H\x94he \x84.txt";
  test::WriteBytes(t_ / "g.zip", test::StoredZip({{"SAVES/", ""},
                                                  {"SAVES/" + cp437, "cp437"},
                                                  {shift_jis, "sjis"},
                                                  {"Spu\xCC\x88l.txt", "decomposed", true},
                                                  {"DISKS\\GAME.ADF", "disk"},
                                                  {german, "german"}}));
  UnpackResult r = Unpack("g.zip");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.entries.size(), 6u);
  // `name` keeps the stored bytes on every host; only `path` may differ, as the checks below show.
  EXPECT_EQ(r.entries[1].name, "SAVES/" + cp437);
  EXPECT_EQ(r.entries[4].name, "DISKS\\GAME.ADF") << "as stored, though libarchive turns it to /";
  EXPECT_EQ(r.entries[4].path, "DISKS/GAME.ADF");
  EXPECT_EQ(r.entries[5].name, german);
  const std::string cp437_file = test::OldZipNameOnDisk(cp437, "über.sav");
  const std::string german_file = test::OldZipNameOnDisk(german, "Höhe ä.txt");
  EXPECT_EQ(r.entries[1].path, "SAVES/" + cp437_file);
  EXPECT_EQ(r.entries[5].path, german_file);
  // "Spu\xCC\x88l.txt" spells its ü as "u" and a combining mark (U+0308), and must come out with
  // the same bytes, not composed into one character.
  std::vector<std::string> want = {"DISKS/",
                                   "DISKS/GAME.ADF",
                                   "SAVES/",
                                   "SAVES/" + cp437_file,
                                   "Spu\xCC\x88l.txt",
                                   german_file,
                                   test::OldZipNameOnDisk(shift_jis, "âQü[âÇ.dat")};
  // Sorted here as Tree sorts, because the place of the old names depends on the form they take on
  // this host.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Tree(t_ / "into"), want);
  EXPECT_EQ(platform::ReadHostFile(t_ / "into/SAVES/" + cp437_file), "cp437");
  EXPECT_EQ(platform::ReadHostFile(t_ / ("into/" + german_file)), "german");
}

TEST_F(ArchiveUnpackTest, BombsStopAtTheBounds) {
  // 3 MB of zeros packs into a few kilobytes.
  ASSERT_TRUE(test::WriteArchive(t_ / "big.zip", "zip", {{"zeros", std::string(3 << 20, '\0')}}));
  // Each file is 716800 bytes, under the 1048576 allowed, but together they are 1433600, so the
  // unpacking must stop at "b".
  ASSERT_TRUE(test::WriteArchive(t_ / "spread.7z", "7zip",
                                 {{"a", std::string(700 << 10, '\0')}, {"b", std::string(700 << 10, '\0')}}));
  std::vector<Entry> many;
  for (int i = 0; i < 6; ++i) many.push_back({std::string("f").append(std::to_string(i)), "x"});
  ASSERT_TRUE(test::WriteArchive(t_ / "many.zip", "zip", many));
  const std::string too_big = "unpacks to more than 1 MB (the limit is [Archives] MaxUnpackedMB in Emulators.ini)";
  struct Case {
    const char* file;
    // Filled by position below: megabytes first, then entries, so {1, 5} is 1 MB and five entries.
    ArchiveLimits limits;
    std::string error;
  } cases[] = {
      {"big.zip", {1, 100}, too_big},
      {"spread.7z", {1, 100}, too_big},  // neither file alone is too big
      {"many.zip", {1, 5}, "holds more than 5 entries (the limit is [Archives] MaxEntries in Emulators.ini)"},
  };
  for (const Case& c : cases) {
    UnpackResult r = Unpack(c.file, c.limits);
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_EQ(r.error, c.error) << c.file;
    // What was unpacked before the stop stays on disk, so the sum need not be zero, but it must
    // keep within the 1 MB.
    uintmax_t written = 0;
    for (const auto& e : fs::recursive_directory_iterator(t_ / "into")) {
      if (e.is_regular_file()) written += e.file_size();
    }
    EXPECT_LE(written, uintmax_t{1} << 20) << c.file;
    fs::remove_all(t_ / "into");
    t_.MakeFolder("into");
  }
  // The limit itself is allowed: six entries pass with a limit of six, where five refused them
  // above.
  EXPECT_TRUE(Unpack("many.zip", {1, 6}).ok);
}

}  // namespace
}  // namespace launcher
