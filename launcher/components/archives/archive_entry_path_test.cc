/*
 * Runs SafeEntryPath over two tables: names that must yield a given path, and names that must be
 * refused with an exact reason. Each failure prints the name, so the row can be found.
 */
#include "launcher/components/archives/archive_entry_path.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(SafeEntryPath, KeepsNamesInsideTheirFolder) {
  const std::pair<std::string, std::string> safe[] = {
      {"Game.adf", "Game.adf"},
      {"Disks/Disk 1.adf", "Disks/Disk 1.adf"},
      {"Disks\\Disk 2.adf", "Disks/Disk 2.adf"},
      {"./a//b/./c", "a/b/c"},
      {"Folder/", "Folder"},
      {"..hidden/x..y", "..hidden/x..y"},  // dots inside a name are just a name
      {"./", ""},
  };
  for (const auto& [name, path] : safe) {
    std::string error;
    std::optional<std::string> got = SafeEntryPath(name, &error);
    // ASSERT, not EXPECT, because the next check dereferences the optional.
    ASSERT_TRUE(got) << name << ": " << error;
    EXPECT_EQ(*got, path) << name;
  }
}

TEST(SafeEntryPath, RefusesNamesThatLeave) {
  // The NUL row passes its length, 3; built from the bare literal, the string would end after "a".
  const std::pair<std::string, std::string> refused[] = {
      {"../x", "leads out of its folder"},
      {"a/../../x", "leads out of its folder"},
      {"a\\..\\x", "leads out of its folder"},
      {"a/..", "leads out of its folder"},
      {"/etc/x", "is an absolute path"},
      {"\\Windows\\x", "is an absolute path"},
      {"C:\\x", "names a drive"},
      {"c:x", "names a drive"},
      {std::string("a\0b", 3), "holds a NUL character"},
  };
  for (const auto& [name, why] : refused) {
    // Fresh for each row, so a reason left by the row before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(SafeEntryPath(name, &error)) << name;
    EXPECT_EQ(error, why) << name;
  }
}

}  // namespace
}  // namespace launcher
