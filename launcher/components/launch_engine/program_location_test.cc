#include "launcher/components/launch_engine/program_location.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

#include "platform/test_environment.h"
#include "platform/test_folder.h"

namespace launcher {
namespace {

// C: is a folder whose name holds a blank; the launcher lives in C:\Launcher.
class ProgramLocationTest : public testing::Test {
 protected:
  // Drive letters mapped to temporary folders.
  void SetUp() override { SKIP_WITHOUT_DRIVE_MAP(); }

  ProgramLocationTest() : c_(folder_.MakeFolder("drive c")), drives_('C', c_) {
    folder_.MakeFolder("drive c/Launcher/Work Folder");
  }

  std::string Host(const std::string& relative) const { return c_ + "/" + relative; }
  std::string WriteProgram(const std::string& relative) const {
    std::string path = folder_.Write("drive c/" + relative, "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    return path;
  }

  platform::TestFolder folder_;
  std::string c_;
  platform::ScopedDrives drives_;
};

TEST_F(ProgramLocationTest, LocatesProgramsByKind) {
  struct Case {
    std::string program;
    std::string program_folder;
    std::string expected;
  };
  const Case cases[] = {
      {"/opt/emu/run", "C:\\Launcher\\", "/opt/emu/run"},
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

TEST_F(ProgramLocationTest, BareNameIsLookedUpOnPathOnly) {
  std::string on_path = WriteProgram("bin/fake-emu");
  WriteProgram("Launcher/beside-launcher");
  auto path = std::make_optional<platform::ScopedEnv>("PATH", Host("bin"));

  std::string error;
  std::optional<std::string> found = LocateProgram("fake-emu", "C:\\Launcher\\", &error);
  std::optional<std::string> beside = LocateProgram("beside-launcher", "C:\\Launcher\\", &error);
  path.reset();

  ASSERT_TRUE(found);
  EXPECT_EQ(*found, on_path);
  EXPECT_FALSE(beside);
  EXPECT_EQ(error, "the program \"beside-launcher\" was not found on PATH");
}

TEST_F(ProgramLocationTest, ProgramOnMissingDriveFails) {
  std::string error;
  EXPECT_FALSE(LocateProgram("Q:\\emu.exe", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the program \"Q:\\emu.exe\" is not on any drive");
}

TEST_F(ProgramLocationTest, WorkFolderMustExist) {
  std::string error;
  std::optional<std::string> folder = LocateWorkFolder("work folder", "C:\\Launcher\\", &error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(*folder, Host("Launcher/Work Folder"));  // case ignored as on Windows

  EXPECT_FALSE(LocateWorkFolder("Missing", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the working folder \"Missing\" does not exist");
  EXPECT_FALSE(LocateWorkFolder("Q:\\Work", "C:\\Launcher\\", &error));
  EXPECT_EQ(error, "the working folder \"Q:\\Work\" is not on any drive");
}

}  // namespace
}  // namespace launcher
