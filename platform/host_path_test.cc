#include "platform/host_path.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/test_folder.h"

namespace platform {
namespace {

class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("c/Games/Disks/Beta.ADF", "x");
    dir_.Write("c/Games/\xc3\x9cml.adf", "u");  // Üml.adf
    dir_.MakeFolder("e");
    DriveMap map;
    map.Map('C', dir_ / "c", kDriveFixed);
    map.Map('E', dir_ / "e/", kDriveRemovable);
    drives_.emplace(map);
  }
  TestFolder dir_;
  std::optional<ScopedDrives> drives_;
};

TEST_F(HostPathTest, TranslatesWindowsPaths) {
  const std::string c = dir_ / "c";
  struct Case {
    std::string in;
    std::optional<std::string> want;
  } cases[] = {
      {"C:\\Games\\Disks\\Beta.ADF", c + "/Games/Disks/Beta.ADF"},
      {"c:/games/DISKS/beta.adf", c + "/Games/Disks/Beta.ADF"},  // case-insensitive fallback
      {"C:\\Games\\\xc3\xbcml.ADF", c + "/Games/\xc3\x9cml.adf"},    // Latin letters fold too
      {"C:\\Games\\New\\file.txt", c + "/Games/New/file.txt"},    // missing parts kept as written
      {"C:\\..\\..\\etc\\passwd", c + "/etc/passwd"},              // never above the drive root
      {"C:\\Games\\.\\Disks\\..\\Disks", c + "/Games/Disks"},
      {"C:", c},
      {"E:\\", dir_ / "e"},
      {"Q:\\Games", std::nullopt},  // unmapped letter
      {"\\\\server\\share\\x", std::nullopt},
      {"/etc/hostname", "/etc/hostname"},  // host paths stand as they are
      {"", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(ToHostPath(k.in), k.want) << k.in;
}

TEST_F(HostPathTest, RelativeAndRootedPathsFollowTheCurrentFolder) {
  std::string saved = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder("C:\\Games"));
  EXPECT_EQ(CurrentFolder(), "C:\\Games\\");
  EXPECT_EQ(ToHostPath("Disks\\Beta.adf"), dir_ / "c/Games/Disks/Beta.ADF");
  EXPECT_EQ(ToHostPath("\\Games"), dir_ / "c/Games");
  EXPECT_TRUE(FileExists("disks\\beta.adf"));
  EXPECT_TRUE(FolderExists("Disks"));
  EXPECT_FALSE(FileExists("Disks"));
  SetCurrentFolder(saved);
}

TEST_F(HostPathTest, HostPathsReadBackInWindowsForm) {
  EXPECT_EQ(ToWindowsPath(dir_ / "c/Games"), "C:\\Games");
  EXPECT_EQ(ToWindowsPath(dir_ / "c"), "C:\\");
  EXPECT_EQ(ToWindowsPath(dir_ / "e/x"), "E:\\x");
  EXPECT_EQ(ToWindowsPath("/usr/bin"), "Z:\\usr\\bin");
  EXPECT_EQ(ToWindowsPath(dir_ / "cc"), "Z:" + [&] {
    std::string s = dir_ / "cc";
    for (char& ch : s) ch = ch == '/' ? '\\' : ch;
    return s;
  }());
}

TEST_F(HostPathTest, ProbeGivesWindowsCodes) {
  EXPECT_EQ(ProbeFile("C:\\Games\\Disks\\Beta.adf"), 0);
  EXPECT_EQ(ProbeFile("C:\\Games\\Disks\\Missing.adf"), 2);
  EXPECT_EQ(ProbeFile("C:\\NoFolder\\Missing.adf"), 3);
  EXPECT_EQ(ProbeFile("Q:\\x"), 3);
  EXPECT_EQ(ProbeFile("C:\\Games"), 5);
  EXPECT_EQ(ProbeFile("sh"), 0);  // bare names are found on PATH
}

TEST(DriveMapTest, LoadsDrivesIni) {
  TestFolder dir;
  dir.MakeFolder("games");
  std::string ini = dir.Write("Drives.ini",
                              "[Drives]\r\nC=" + dir / "games" + ",fixed\r\nE=" + dir / "cd" +
                                  ",cdrom\r\nF=" + dir / "games" + "\r\nG=relative\\path\r\n");
  DriveMap map = DriveMap::Load(ini);
  EXPECT_EQ(map.HostFolder('C'), dir / "games");
  EXPECT_EQ(map.DriveTypeOf('C'), kDriveFixed);
  EXPECT_EQ(map.DriveTypeOf('e'), kDriveCdRom);  // declared: no medium needed
  EXPECT_NE(map.DriveTypeOf('F'), kDriveNoRootDir);  // from the mount
  EXPECT_EQ(map.DriveTypeOf('G'), kDriveNoRootDir);  // not a host folder: ignored
  EXPECT_EQ(map.DriveTypeOf('Q'), kDriveNoRootDir);
  EXPECT_EQ(map.HostFolder('Z'), "/");
  EXPECT_EQ(DriveMap::Load(dir / "missing.ini").DriveTypeOf('C'), kDriveNoRootDir);
}

TEST(DriveMapTest, ReadsTheKindFromTheMount) {
  EXPECT_EQ(DriveTypeFromMount("/nonexistent-folder"), kDriveNoRootDir);
  EXPECT_EQ(DriveTypeFromMount("/proc"), kDriveFixed);
  if (FolderExists("/dev/shm")) {
    EXPECT_EQ(DriveTypeFromMount("/dev/shm"), kDriveRamDisk);
  }
}

}  // namespace
}  // namespace platform
