/*
 * Checks the path functions against the drives, folders and environment of the running Windows
 * system. The path test moves the process-wide current folder, on which relative paths depend, and
 * CurrentFolderScope puts it back. Tests that need E: or LOCALAPPDATA skip where it is missing.
 */
#include <gtest/gtest.h>

#include "platform/drive_type.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/test_folder.h"
#include "platform/user_folders.h"
#include "platform/windows_api.h"

namespace platform {
namespace {

// Restores the current folder even when a failed ASSERT leaves the test early.
class CurrentFolderScope {
 public:
  CurrentFolderScope() : saved_(CurrentFolder()) {}
  ~CurrentFolderScope() { SetCurrentFolder(saved_); }

 private:
  std::string saved_;
};

TEST(HostPathWin32, PathsAreTheSystemsOwn) {
  TestFolder t;
  t.Write("Games\\Disks\\Beta.adf", "x");
  // Declared after t, so destroyed before it: the process has left the test folder by the time t
  // is torn down.
  CurrentFolderScope scope;
  ASSERT_TRUE(SetCurrentFolder(t / "Games"));
  EXPECT_EQ(CurrentFolder(), t / "Games\\");
  // Letter and colon only, so drive + "Disks" is drive-relative while drive + "\\Windows" is
  // rooted.
  const std::string drive = t.path().substr(0, 2);  // "C:"
  struct Case {
    std::string in;
    std::optional<std::string> want;
  } cases[] = {
      {"Disks\\Beta.adf", t / "Games\\Disks\\Beta.adf"},
      {"Disks/Beta.adf", t / "Games\\Disks\\Beta.adf"},
      {drive + "Disks", t / "Games\\Disks"},  // the drive's current folder
      {t / "Games\\.\\Disks\\..\\Disks", t / "Games\\Disks"},
      {drive + "\\..\\..\\Windows", drive + "\\Windows"},  // never above the root
      {"\\Windows", drive + "\\Windows"},
      {"C:\\Games\\New\\file.txt", "C:\\Games\\New\\file.txt"},  // missing parts kept
      {"Q:\\Games", std::nullopt},                                // no such drive
      {"\\\\server\\share\\x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(ToHostPath(k.in), k.want) << k.in;
  EXPECT_TRUE(FileExists("disks\\beta.adf"));
  EXPECT_TRUE(FolderExists("Disks"));
  EXPECT_FALSE(IsHostRoot(drive + "\\"));
  EXPECT_EQ(ToWindowsPath(t / "Games"), t / "Games");
  EXPECT_EQ(ToWindowsPath(t.path() + "/Games/Disks"), t / "Games\\Disks");
  // A missing folder still translates and fails only in SetCurrentDirectoryW; an absent drive
  // already fails in ToHostPath. Neither failure moves the current folder.
  EXPECT_FALSE(SetCurrentFolder(t / "missing"));
  EXPECT_FALSE(SetCurrentFolder("Q:\\"));
  EXPECT_EQ(CurrentFolder(), t / "Games\\");
}

// The test prefix maps E: to a removable drive and F: to a CD-ROM
// (scripts/wine-prefix); on Windows itself the letters are the machine's.
TEST(HostPathWin32, DriveTypesFromTheSystem) {
  EXPECT_EQ(DriveTypeOf('C'), kDriveFixed);
  EXPECT_EQ(DriveTypeOf('c'), kDriveFixed);
  EXPECT_EQ(DriveTypeOf('Q'), kDriveNoRootDir);
  EXPECT_EQ(DriveTypeOf('1'), kDriveNoRootDir);
  if (GetDriveTypeW(L"E:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "no E: drive here (not the test prefix)";
  EXPECT_EQ(DriveTypeOf('E'), kDriveRemovable);
  EXPECT_EQ(DriveTypeOf('F'), kDriveCdRom);
  EXPECT_EQ(ToHostPath("F:\\Game.adf"), "F:\\Game.adf");  // a drive without a disc is still a drive
}

TEST(HostPathWin32, CacheFolderIsLocalAppData) {
  wchar_t value[1024];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, 1024);
  // n is the length without the terminator, or the size needed when the buffer is too small, so
  // 1024 or more means value holds no usable text.
  if (n == 0 || n >= 1024) GTEST_SKIP() << "no LOCALAPPDATA here";
  std::optional<std::string> cache = UserCacheFolder();
  ASSERT_TRUE(cache);
  EXPECT_EQ(std::filesystem::path(*cache), std::filesystem::path(std::wstring(value, n)));
  EXPECT_TRUE(FolderExists(*cache));
}

}  // namespace
}  // namespace platform
