/*
 * Puts programs of known names on a scratch drive C: and checks which host path each name gives,
 * for names that are found, missing or on an unmapped drive.
 */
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
  SKIP_WITHOUT_TEST_DRIVES();
  ScratchDrive drive;
  drive.Write("App.exe", "");
  drive.Write("Tools/Nap.exe", "");
  drive.Write("bin/App.exe", "");
  drive.Write("bin/OnPath.exe", "");
  // Relative and bare names resolve against the root from here on, so this comes before the
  // lookups.
  ASSERT_TRUE(platform::SetCurrentFolder("C:\\"));
#ifdef _WIN32
  const std::string list = ";";
#else
  const std::string list = ":";
#endif
  // A relative entry and a missing folder stand before bin, so OnPath.exe is found only if the
  // search gets past both.
  platform::ScopedEnv path("PATH", "relative" + list + drive.Host("missing") + list + drive.Host("bin"));

  struct Case {
    std::string name;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"Tools\\Nap.exe", drive.Host("Tools/Nap.exe")},
      {"App.exe", drive.Host("App.exe")},  // the current folder comes first
      {"OnPath.exe", drive.Host("bin/OnPath.exe")},
      {"Nowhere", drive.Host("Nowhere")},
      {"Tools\\Missing", drive.Host("Tools/Missing")},
      {"D:\\App.exe", std::nullopt},
  };
  // "Nowhere" still gives a path in the root, while D: has no host path at all.
  for (const Case& c : cases) EXPECT_EQ(FindProgram(c.name), c.host) << c.name;
#ifndef _WIN32
  // Windows paths are taken without regard to case through the drive map;
  // host paths stand as they are.
  EXPECT_EQ(FindProgram("C:\\tools\\nap.exe"), drive.Host("Tools/Nap.exe"));
  EXPECT_EQ(FindProgram("/usr/bin/true"), "/usr/bin/true");
#endif
}

}  // namespace
}  // namespace jobrunner
