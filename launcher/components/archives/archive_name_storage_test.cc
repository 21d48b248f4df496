#include "launcher/components/archives/archive_name_storage.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(ArchiveNameStorage, WhichAddedNamesCanBeWrittenBack) {
  const std::string latin1 = "Sp\xE9l.sav";  // not UTF-8
  struct Case {
    ArchiveFormat format;
    bool legacy;
    std::string path;
    bool storable;
  } cases[] = {
      {ArchiveFormat::kZip, false, "Saves/Slot 1.sav", true},
      {ArchiveFormat::kZip, false, "Saves/Spül.sav", true},
      {ArchiveFormat::kZip, false, latin1, true},  // stored as bytes, without the UTF-8 flag
      {ArchiveFormat::kSevenZip, false, "Saves/Spül.sav", true},
      {ArchiveFormat::kSevenZip, false, latin1, false},             // 7z keeps UTF-16
      {ArchiveFormat::kSevenZip, false, "\xED\xA0\x80.sav", false},  // an encoded surrogate
      {ArchiveFormat::kSevenZip, true, latin1, true},                // becomes a zip
      {ArchiveFormat::kLha, false, "save.dat", false},               // not writable at all
      {ArchiveFormat::kLha, true, latin1, true},
      {ArchiveFormat::kRar, false, "save.dat", false},
      // Names that would unpack elsewhere, or not at all, next time.
      {ArchiveFormat::kZip, false, "a\\b.sav", false},
      {ArchiveFormat::kSevenZip, false, "a\\b.sav", false},
      {ArchiveFormat::kZip, true, "C:save", false},
      {ArchiveFormat::kZip, false, "", false},
      {ArchiveFormat::kZip, false, std::string(0xFFFF, 'a'), true},
      {ArchiveFormat::kZip, true, std::string(0x10000, 'a'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanStoreAddedName(c.format, c.legacy, c.path), c.storable)
        << ArchiveFormatName(c.format) << (c.legacy ? " legacy " : " ") << PrintableName(c.path.substr(0, 20));
  }
}

TEST(ArchiveNameStorage, FlagsAndPrintableForms) {
  EXPECT_FALSE(ZipNameIsUtf8("Game.adf"));
  EXPECT_TRUE(ZipNameIsUtf8("Spül.sav"));
  EXPECT_FALSE(ZipNameIsUtf8("Sp\xFCl.sav"));
  EXPECT_FALSE(ZipNameIsUtf8("\xC3"));  // cut short

  const std::pair<std::string, std::string> printable[] = {
      {"Spül.sav", "Spül.sav"},
      {"Sp\xFCl.sav", "Sp\\xFCl.sav"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there", "tab\\x09here"},
      {"\xC3\xC3\xBC", "\\xC3\xC3\xBC"},  // a stray lead byte, then a whole character
  };
  for (const auto& [name, shown] : printable) EXPECT_EQ(PrintableName(name), shown);
}

}  // namespace
}  // namespace launcher
