/*
 * Checks how program and folder entries are resolved, using a C: drive set up for the test. The
 * fixture makes the drive and one work folder, and its helpers turn paths on that drive into the
 * host paths the results are compared with.
 */
#include "launcher/components/launch_engine/program_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/test_drives.h"
#include "platform/test_environment.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

#ifdef _WIN32
constexpr char kExe[] = ".exe";
#else
constexpr char kExe[] = "";
#endif

// The launcher lives in C:\Launcher (on POSIX, C: is a folder whose name
// holds a blank).
class ProgramLocationTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    // Made here and not in the constructor, so that the check above comes first; the member is an
    // optional for the same reason.
    drives_.emplace();
    drives_->Use('C', platform::kDriveFixed);
    drives_->MakeFolder("C:\\Launcher\\Work Folder");
  }

  // Host path of `relative` ("/" between parts) on C:.
  std::string Host(const std::string& relative) const { return drives_->Host(platform::OnDrive('C', relative)); }
  // Writes a small program file and returns its host path. kExe gives it the ending that a search
  // by bare name needs on Windows.
  std::string WriteProgram(const std::string& relative) {
    const std::string path = drives_->Write(platform::OnDrive('C', relative + kExe), "#!/bin/sh\n");
    // On POSIX a file needs this permission to be run as a program; `add` leaves the other
    // permissions as they are.
    std::filesystem::permissions(platform::FsPath(path), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return path;
  }

  std::optional<platform::TestDrives> drives_;
};

TEST_F(ProgramLocationTest, LocatesProgramsByKind) {
  struct Case {
    std::string program;
    std::string program_folder;
    std::string expected;
  };
  // None of these programs is written to the drive, so the cases also show that a path is resolved
  // without the file existing. The second folder lacks its closing backslash, and "..\emu" must
  // climb out of Launcher.
  const Case cases[] = {
      {"Emus\\My Emu", "C:\\Launcher\\", Host("Launcher/Emus/My Emu")},
      {".\\emu", "C:\\Launcher", Host("Launcher/emu")},
      {"..\\emu", "C:\\Launcher\\", Host("emu")},
      {"C:\\Other\\emu", "C:\\Launcher\\", Host("Other/emu")},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<std::string> host = LocateProgram(c.program, c.program_folder, &error);
    ASSERT_TRUE(host) << c.program << ": " << error;
    EXPECT_EQ(*host, c.expected) << c.program;
  }
}

TEST_F(ProgramLocationTest, HostPathIsTakenAsItStands) {
  SKIP_ON_WINDOWS("host paths are Windows paths there");
  std::string error;
  EXPECT_EQ(LocateProgram("/opt/emu/run", "C:\\Launcher\\", &error), "/opt/emu/run") << error;
}

TEST_F(ProgramLocationTest, BareNameIsLookedUpOnPathOnly) {
  std::string on_path = WriteProgram("bin/fake-emu");
  // Lies in the program folder but not on PATH, so finding it would mean that bare names are
  // wrongly looked up there.
  WriteProgram("Launcher/beside-launcher");
  auto path = std::make_optional<platform::ScopedEnv>("PATH", Host("bin"));
  auto path_ext = std::make_optional<platform::ScopedEnv>("PATHEXT", ".com;.exe");

  std::string error;
  std::optional<std::string> found = LocateProgram("fake-emu", "C:\\Launcher\\", &error);
  std::optional<std::string> beside = LocateProgram("beside-launcher", "C:\\Launcher\\", &error);
  // The lookups are done, so both overrides end here, before the checks.
  path.reset();
  path_ext.reset();

  ASSERT_TRUE(found);
  EXPECT_EQ(*found, on_path);
  EXPECT_FALSE(beside);
  // The first lookup succeeded and left the string alone, so this text comes from the second.
  EXPECT_EQ(error, "the program \"beside-launcher\" was not found on PATH");
}

TEST_F(ProgramLocationTest, ProgramOnMissingDriveFails) {
  std::string error;
  EXPECT_FALSE(LocateProgram("Q:\\emu.exe", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the program \"Q:\\emu.exe\" is not on any drive");
}

TEST_F(ProgramLocationTest, WorkFolderMustExist) {
  std::string error;
  // Asked for in lower case although SetUp made "Work Folder", so letter case is covered as well.
  std::optional<std::string> folder = LocateWorkFolder("work folder", "C:\\Launcher\\", &error);
  ASSERT_TRUE(folder) << error;
#ifdef _WIN32
  EXPECT_EQ(*folder, Host("Launcher/work folder"));  // the system ignores case
#else
  EXPECT_EQ(*folder, Host("Launcher/Work Folder"));  // case ignored as on Windows
#endif

  // Two different failures: "Missing" maps to a path on C: that does not exist, while Q: cannot be
  // mapped at all.
  EXPECT_FALSE(LocateWorkFolder("Missing", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the working folder \"Missing\" does not exist");
  EXPECT_FALSE(LocateWorkFolder("Q:\\Work", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the working folder \"Q:\\Work\" is not on any drive");
}

}  // namespace
}  // namespace launcher
