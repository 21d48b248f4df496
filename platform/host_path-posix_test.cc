#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/folder_listings.h"
#include "platform/test_folder.h"

namespace platform {
namespace {

class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("c/Games/Disks/Beta.ADF", "x");
    dir_.Write("c/Games/\xc3\x9cml.adf", "u");  // Üml.adf
    dir_.Write("c/Games/ИГРА.ADF", "cyrillic");
    dir_.Write("c/Games/ΨΥΧΗ.ADF", "greek");
    dir_.Write("c/Games/ǄẀ.ADF", "latin extended");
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
      {"C:\\Games\\игра.adf", c + "/Games/ИГРА.ADF"},                // and every other script's
      {"C:\\Games\\ψυχη.adf", c + "/Games/ΨΥΧΗ.ADF"},
      {"C:\\Games\\ǆẁ.adf", c + "/Games/ǄẀ.ADF"},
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

// A name found only in another case costs one listing of its folder, however
// often it is asked for; the name found is checked again each time, and a
// name not found is looked for again.
TEST_F(HostPathTest, ANameInAnotherCaseListsItsFolderOnce) {
  const std::string games = dir_ / "c/Games";
  const std::string disks = games + "/Disks";
  const uint64_t before = FolderListingsOf(games);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ToHostPath("C:\\Games\\DISKS\\beta.adf"), disks + "/Beta.ADF");
  EXPECT_EQ(FolderListingsOf(disks), 1u);
  EXPECT_EQ(FolderListingsOf(games), before + 1);
  EXPECT_EQ(ToHostPath("C:\\Games\\Disks\\Beta.ADF"), disks + "/Beta.ADF");
  EXPECT_EQ(FolderListingsOf(disks), 1u) << "the exact name lists nothing";

  std::filesystem::rename(disks + "/Beta.ADF", disks + "/BETA.adf");
  EXPECT_EQ(ToHostPath("C:\\Games\\Disks\\beta.adf"), disks + "/BETA.adf");
  EXPECT_EQ(ToHostPath("C:\\Games\\Disks\\gamma.adf"), disks + "/gamma.adf");
  dir_.Write("c/Games/Disks/Gamma.ADF", "inserted later");
  EXPECT_EQ(ToHostPath("C:\\Games\\Disks\\gamma.adf"), disks + "/Gamma.ADF");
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

TEST_F(HostPathTest, DriveRelativePathsStartFromThatDrivesCurrentFolder) {
  std::string saved = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder("C:\\Games"));
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"C:Disks\\Beta.adf", dir_ / "c/Games/Disks/Beta.ADF"},  // current drive: current folder
      {"c:disks", dir_ / "c/Games/Disks"},
      {"C:..\\Games", dir_ / "c/Games"},
      {"C:\\Games", dir_ / "c/Games"},                           // rooted: unchanged
      {"C:", dir_ / "c"},
      {"E:Tools\\x", dir_ / "e/Tools/x"},                        // another drive: its root
  };
  for (const Case& k : cases) EXPECT_EQ(ToHostPath(k.in), k.want) << k.in;
  EXPECT_TRUE(FileExists("C:Disks\\Beta.adf"));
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

TEST(DriveMapTest, ReadsTheCodePageOfWindowsFiles) {
  TestFolder dir;
  EXPECT_EQ(DriveMap::Load(dir.Write("a.ini", "[Settings]\r\nCodePage=1250\r\n")).code_page(), 1250);
  EXPECT_EQ(DriveMap::Load(dir.Write("b.ini", "[Drives]\r\nC=/\r\n")).code_page(), 0);
}

// A mount table and block-device folder of the test's own, so the answer
// never depends on how the host is mounted.
TEST(DriveMapTest, ReadsTheKindFromTheMount) {
  TestFolder dir;
  for (const char* f : {"cd/sub", "net", "ram", "usb stick", "disk"}) dir.MakeFolder(f);
  const std::string table = dir.Write("mountinfo",
      "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "36 22 11:0 / " + dir / "cd" + " ro master:1 - iso9660 /dev/sr0 ro\n"
      "37 22 0:51 / " + dir / "net" + " rw - nfs4 server:/export rw\n"
      "38 22 0:52 / " + dir / "ram" + " rw shared:7 - tmpfs tmpfs rw\n"
      "39 22 8:17 / " + dir / "usb\\040stick" + " rw - vfat /dev/sdb1 rw\n");
  struct stat st;
  ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
  const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  dir.Write("sys-removable/" + device + "/removable", "1\n");
  dir.Write("sys-fixed/" + device + "/removable", "0\n");
  const MountSources removable{table, dir / "sys-removable"};
  const MountSources fixed{table, dir / "sys-fixed"};

  struct Case {
    std::string folder;
    const MountSources& sources;
    int want;
  } cases[] = {
      {dir / "cd", fixed, kDriveCdRom},
      {dir / "cd/sub", fixed, kDriveCdRom},  // the longest mount point wins
      {dir / "net", fixed, kDriveRemote},
      {dir / "ram", removable, kDriveRamDisk},
      {dir / "usb stick", removable, kDriveRemovable},  // escaped blank in the table
      {dir / "usb stick", fixed, kDriveFixed},
      {dir / "disk", fixed, kDriveFixed},
      {dir / "missing", fixed, kDriveNoRootDir},
      {dir / "mountinfo", fixed, kDriveNoRootDir},  // a file is no drive folder
  };
  for (const Case& c : cases) EXPECT_EQ(DriveTypeFromMount(c.folder, c.sources), c.want) << c.folder;
}

// The system's own table is answered from the folder's file system where its
// kind decides: the same answer the table gives, for whatever this machine
// mounts at the test's folder, the root and the shared-memory folder.
TEST(DriveMapTest, TheFileSystemsKindAgreesWithTheMountTable) {
  TestFolder dir;
  const MountSources system;
  std::ifstream in(system.mount_table, std::ios::binary);
  if (!in) GTEST_SKIP() << "no " << system.mount_table;
  const std::string table = dir.Write("mountinfo", std::string(std::istreambuf_iterator<char>(in), {}));
  const MountSources copy{table, system.block_devices};
  for (const std::string& folder : {dir.path(), std::string("/"), std::string("/dev/shm")}) {
    if (!std::filesystem::is_directory(folder)) continue;
    EXPECT_EQ(DriveTypeFromMount(folder, system), DriveTypeFromMount(folder, copy)) << folder;
  }
}

// The system reports the program's and the current folder with links
// resolved; a drive mapped through a link must still hold them.
TEST(DriveMapTest, ADriveMappedThroughALinkHoldsItsRealFolder) {
  TestFolder dir;
  dir.MakeFolder("real/c/Launcher");
  dir.MakeFolder("d");
  std::filesystem::create_directory_symlink(dir / "real/c", dir / "clink");
  std::filesystem::create_directory_symlink(dir / "real", dir / "d/inside");
  DriveMap map;
  map.Map('C', dir / "clink", kDriveFixed);
  map.Map('D', dir / "d", kDriveFixed);
  ScopedDrives drives(map);

  EXPECT_EQ(ToWindowsPath(dir / "real/c/Launcher"), "C:\\Launcher");
  EXPECT_EQ(ToWindowsPath(dir / "real/c"), "C:\\");
  EXPECT_EQ(ToWindowsPath(dir / "clink/Launcher"), "C:\\Launcher");  // as the user wrote it
  EXPECT_EQ(ToWindowsPath(dir / "d/inside/c"), "D:\\inside\\c");  // spelled through D:, kept so
  EXPECT_EQ(ToHostPath("C:\\Launcher"), dir / "clink/Launcher");

  const std::string saved = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder("C:\\Launcher"));
  EXPECT_EQ(CurrentFolder(), "C:\\Launcher\\");
  SetCurrentFolder(saved);
}

}  // namespace
}  // namespace platform
