#include "jobrunner/program_lookup.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "jobrunner/scratch_drive.h"
#include "platform/host_path.h"
#include "platform/program.h"

namespace jobrunner {
namespace {

TEST(ProgramLookupTest, FindsProgramsWhereTheExistenceCheckLooks) {
  ScratchDrive drive;
  drive.Write("App.exe", "");
  drive.Write("Tools/Nap.exe", "");
  drive.Write("bin/App.exe", "");
  drive.Write("bin/OnPath", "");
  ASSERT_TRUE(platform::SetCurrentFolder("C:\\"));
  std::string saved_path = platform::GetEnv("PATH");
  setenv("PATH", ("relative:" + drive.Host("missing") + ":" + drive.Host("bin")).c_str(), 1);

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
  setenv("PATH", saved_path.c_str(), 1);
}

}  // namespace
}  // namespace jobrunner
