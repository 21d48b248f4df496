#include "launcher/components/archives/file_to_run.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

// Folders interleave the files: they never count for FilenameIndex.
const std::vector<UnpackedEntry> kEntries = {
    {"Disks/", "Disks", true, 0},
    {"Disks/Disk 1.adf", "Disks/Disk 1.adf", false, 1},
    {"Readme.txt", "Readme.txt", false, 1},
    {"Extra/", "Extra", true, 0},
    {"Extra/Readme.txt", "Extra/Readme.txt", false, 1},
    {"Disks/Disk 2.ADF", "Disks/Disk 2.ADF", false, 1},
};

TEST(ChooseFileToRun, ByNameIndexOrFirst) {
  struct Case {
    std::string file_to_run;
    int32_t index;
    std::string chosen;
  } cases[] = {
      {"disk 2.adf", 0, "Disks/Disk 2.ADF"},         // name anywhere, case ignored; beats the index
      {"DISKS\\disk 1.ADF", 3, "Disks/Disk 1.adf"},  // with a folder part, "\" or "/"
      {"/Disks/Disk 1.adf", 0, "Disks/Disk 1.adf"},
      {"readme.txt", 0, "Readme.txt"},  // the whole path wins over a deeper match
      {"extra/readme.txt", 0, "Extra/Readme.txt"},
      {"", 0, "Disks/Disk 1.adf"},
      {"", 2, "Extra/Readme.txt"},  // the third file, folders not counted
      {"", 3, "Disks/Disk 2.ADF"},
      {"", 4, "Disks/Disk 1.adf"},  // out of range: the first file
      {"", -1, "Disks/Disk 1.adf"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<size_t> chosen = ChooseFileToRun(kEntries, c.file_to_run, c.index, &error);
    ASSERT_TRUE(chosen) << c.file_to_run << " " << c.index << ": " << error;
    EXPECT_EQ(kEntries[*chosen].path, c.chosen) << c.file_to_run << " " << c.index;
  }
}

TEST(ChooseFileToRun, NamesIgnoreCaseInEveryScript) {
  const std::vector<UnpackedEntry> entries = {
      {"ИГРА/Readme.txt", "ИГРА/Readme.txt", false, 1},
      {"ИГРА/ΔΙΣΚΟΣ Ǆ.ADF", "ИГРА/ΔΙΣΚΟΣ Ǆ.ADF", false, 1},
  };
  const std::pair<const char*, std::optional<size_t>> cases[] = {
      {"игра/δισκος ǆ.adf", 1},
      {"δισκος ǅ.adf", 1},
  };
  for (const auto& [name, want] : cases) {
    std::string error;
    EXPECT_EQ(ChooseFileToRun(entries, name, 0, &error), want) << name;
  }
}

TEST(ChooseFileToRun, NamesWhatIsMissing) {
  std::string error;
  EXPECT_FALSE(ChooseFileToRun(kEntries, "Disk 3.adf", 0, &error));
  EXPECT_EQ(error, "does not hold the file to run \"Disk 3.adf\"");
  // A folder part must match: the name alone is not looked for elsewhere.
  EXPECT_FALSE(ChooseFileToRun(kEntries, "Other\\Disk 1.adf", 0, &error));
  EXPECT_FALSE(ChooseFileToRun(kEntries, "Disks", 0, &error)) << "a folder is not a file to run";

  EXPECT_FALSE(ChooseFileToRun({{"Empty/", "Empty", true, 0}}, "", 0, &error));
  EXPECT_EQ(error, "holds no files");
}

}  // namespace
}  // namespace launcher
