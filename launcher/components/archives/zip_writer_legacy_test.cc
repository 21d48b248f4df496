/*
 * Writes four entries through the legacy sink and checks the finished file in two ways. The
 * archive is first unpacked and compared by name and content, then its raw bytes are read at the
 * fixed offsets of the zip headers. Each entry goes through Begin, Write and End; Finish and Close
 * must follow before the file is read.
 */
#include "launcher/components/archives/zip_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "launcher/components/archives/test_archives.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

// Goes from the highest byte down, so the bytes 14 00 give 0x14, which is 20. The cast keeps bytes
// above 0x7F from being sign-extended. At most four bytes fit, and the caller keeps the range
// inside the string.
uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(LegacyZipSink, PlainestZipThatReadsBack) {
  platform::TestFolder t;
  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(t / "legacy.zip", &error);
  ASSERT_TRUE(out) << error;
  std::unique_ptr<ArchiveSink> sink = OpenLegacyZipSink(out.get());
  const std::string big(200000, 'z');
  struct Item {
    SinkEntry entry;
    std::string data;
  };
  auto make_item = [](const char* name, bool folder, const std::string& data, int64_t modified, uint32_t permissions) {
    Item i;
    i.entry.name = name;
    i.entry.folder = folder;
    i.entry.size = data.size();
    i.entry.modified = modified;
    i.entry.permissions = permissions;
    i.data = data;
    return i;
  };
  // The backslashes are expected back as forward slashes. The list also covers a time of 0, a name
  // outside ASCII and a file with no data.
  const std::vector<Item> items = {
      make_item("Disks\\", true, "", 1500000000, 0755),
      make_item("Disks\\Game.adf", false, big, 1500000000, 0644),
      make_item("Ünïcödé.sav", false, "saved", 0, 0644),
      make_item("empty", false, "", 1500000000, 0644),
  };
  for (const Item& item : items) {
    ASSERT_TRUE(sink->Begin(item.entry, &error)) << error;
    // The 200000 bytes go in as 28 pieces of 7000 and a last one of 4000. Entries without data get
    // no Write at all.
    for (size_t at = 0; at < item.data.size(); at += 7000) {
      ASSERT_TRUE(sink->Write(item.data.data() + at, std::min<size_t>(7000, item.data.size() - at), &error));
    }
    ASSERT_TRUE(sink->End(&error)) << error;
  }
  ASSERT_TRUE(sink->Finish("", &error)) << error;
  ASSERT_TRUE(out->Close(&error));

  std::string format;
  const std::map<std::string, std::string> want = {
      {"Disks/", ""}, {"Disks/Game.adf", big}, {"Ünïcödé.sav", "saved"}, {"empty", ""}};
  EXPECT_EQ(test::ReadArchive(t / "legacy.zip", &format), want);
  EXPECT_EQ(format.rfind("ZIP", 0), 0u) << format;

  // Every header: version 2.0, no data descriptor, no extra field; deflate for files.
  const std::string zip = platform::ReadHostFile(t / "legacy.zip");
  EXPECT_EQ(zip.find("PK\x06\x06"), std::string::npos) << "no zip64 end record";
  int locals = 0, centrals = 0;
  // Stepping 4 past each hit keeps find from returning the same signature again.
  for (size_t at = 0; (at = zip.find("PK\x03\x04", at)) != std::string::npos; at += 4, ++locals) {
    EXPECT_EQ(Le(zip, at + 4, 2), 20u);
    EXPECT_EQ(Le(zip, at + 6, 2) & 0x8, 0u) << "sizes stand in the local header";
    EXPECT_EQ(Le(zip, at + 28, 2), 0u) << "extra field";
  }
  for (size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; at += 4, ++centrals) {
    const std::string name = zip.substr(at + 46, Le(zip, at + 28, 2));
    EXPECT_EQ(Le(zip, at + 4, 2), 20u) << name << ": made by MS-DOS, 2.0";
    // Folders are stored (0) and files deflated (8), the empty file included.
    EXPECT_EQ(Le(zip, at + 10, 2), name.back() == '/' ? 0u : 8u) << name;
    EXPECT_EQ(Le(zip, at + 30, 2), 0u) << name << ": extra field";
    EXPECT_EQ(Le(zip, at + 38, 4), name.back() == '/' ? 0x10u : 0u) << name << ": DOS attributes only";
    EXPECT_EQ((Le(zip, at + 8, 2) & 0x800) != 0, name == "Ünïcödé.sav") << name << ": UTF-8 flag";
  }
  EXPECT_EQ(locals, 4);
  // With an empty comment the end record is exactly its fixed 22 bytes, so it can be located from
  // the end of the file.
  EXPECT_EQ(centrals, 4);
  // The end record finds the directory exactly: strict readers do not search.
  const size_t end = zip.size() - 22;
  ASSERT_EQ(zip.substr(end, 4), "PK\x05\x06");
  EXPECT_EQ(Le(zip, end + 10, 2), 4u);
  EXPECT_EQ(zip.substr(Le(zip, end + 16, 4), 4), "PK\x01\x02");
  // Directory offset plus directory size must land on the end record, so nothing lies between the
  // two.
  EXPECT_EQ(Le(zip, end + 16, 4) + Le(zip, end + 12, 4), end);
}

}  // namespace
}  // namespace launcher
