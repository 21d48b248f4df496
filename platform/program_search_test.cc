/*
 * Checks the search rules with plain strings and a made-up set of files, so both PATH forms run on
 * either system and no real folder is read.
 */
#include "platform/program_search.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

using Names = std::vector<std::string>;

TEST(ProgramSearch, BareNamesAndAbsolutePaths) {
  struct Case {
    std::string path;
    bool bare;
    bool absolute;
  } cases[] = {
      {"", false, false},
      {"emu.exe", true, false},
      {"two words", true, false},
      {"Tools\\emu.exe", false, false},
      {"Tools/emu", false, false},
      {"C:emu.exe", false, true},
      {"C:\\emu.exe", false, true},
      {"\\emu.exe", false, true},
      {"/usr/bin/emu", false, true},
      {"\\\\server\\share\\emu.exe", false, true},
  };
  // The path is printed on failure, to tell which row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(IsBareName(c.path), c.bare) << c.path;
    EXPECT_EQ(IsAbsoluteWindowsPath(c.path), c.absolute) << c.path;
  }
}

TEST(ProgramSearch, PathFoldersInBothForms) {
  // The doubled and the trailing ":" make empty entries, which go; "relative" stays, since
  // PathFolders doesn't judge folders.
  EXPECT_EQ(PathFolders("/usr/bin::relative:/bin:", ':'), (Names{"/usr/bin", "relative", "/bin"}));
  // With ":" a quote is an ordinary character of the name.
  EXPECT_EQ(PathFolders("/odd\"name:/x", ':'), (Names{"/odd\"name", "/x"}));
  EXPECT_EQ(PathFolders("C:\\Windows;;\"C:\\My Tools\";C:\\a;\"C:\\x;y\"", ';'),
            (Names{"C:\\Windows", "C:\\My Tools", "C:\\a", "C:\\x;y"}));
  EXPECT_EQ(PathFolders("", ':'), Names{});
}

TEST(ProgramSearch, FindsFolderByFolderThenNameByName) {
  const Names folders = {"/a", "/b/", "/c"};
  const auto exists = [](const std::set<std::string>& files) {
    // The returned test keeps its own copy of the set.
    return [files](const std::string& path) { return files.count(path) > 0; };
  };
  // "/b/" already ends in a slash, so the candidate is "/b/x", not "/b//x".
  EXPECT_EQ(FindInFolders(folders, {"x"}, '/', exists({"/b/x", "/c/x"})), "/b/x");
  // The folder outranks the name: "/a/x.exe" is tried before "/c/x.com", though "x.com" comes
  // first in the names.
  EXPECT_EQ(FindInFolders(folders, {"x.com", "x.exe"}, '/', exists({"/a/x.exe", "/c/x.com"})), "/a/x.exe");
  EXPECT_EQ(FindInFolders(folders, {"x"}, '/', exists({"/x", "/a/y"})), std::nullopt);
  EXPECT_EQ(FindInFolders({"C:\\Tools"}, {"emu.exe"}, '\\', exists({"C:\\Tools\\emu.exe"})), "C:\\Tools\\emu.exe");
}

}  // namespace
}  // namespace platform
