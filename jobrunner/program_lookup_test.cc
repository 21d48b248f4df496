#include "jobrunner/program_lookup.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "jobrunner/scratch_drive.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/test_environment.h"

namespace jobrunner {
namespace {

TEST(ProgramLookupTest, FindsProgramsWhereTheExistenceCheckLooks) {
  SKIP_WITHOUT_DRIVE_MAP();
  ScratchDrive drive;
  drive.Write("App.exe", "");
  drive.Write("Tools/Nap.exe", "");
  drive.Write("bin/App.exe", "");
  drive.Write("bin/OnPath", "");
  ASSERT_TRUE(platform::SetCurrentFolder("C:\\"));
  platform::ScopedEnv path("PATH", "relative:" + drive.Host("missing") + ":" + drive.Host("bin"));

  struct Case {
    std::string name;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"Tools\\Nap.exe", drive.Host("Tools/Nap.exe")},
      {"C:\\tools\\nap.exe", drive.Host("Tools/Nap.exe")},
      {"App.exe", drive.Host("App.exe")},  // the current folder comes first
      {"OnPath", drive.Host("bin/OnPath")},
      {"Nowhere", drive.Host("Nowhere")},
      {"Tools\\Missing", drive.Host("Tools/Missing")},
      {"/usr/bin/true", "/usr/bin/true"},
      {"D:\\App.exe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindProgram(c.name), c.host) << c.name;
}

}  // namespace
}  // namespace jobrunner
