/*
 * Checks how the launcher resolves configured folders, reads the game path list, settles its
 * temporary folder and reads the database settings. The tests run a Launcher through
 * LauncherHarness::RunStages, which opens the run log, calls the stages given and turns the end of
 * the process into an exit code. State has to be taken out through inspect, since the launcher is
 * gone when RunStages returns. A log opens with two heading lines and an orderly stop adds "Bye!",
 * so index 2 is the first line a stage wrote and size() - 2 the last.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "launcher/launcher_harness.h"
#include "launcher/runtime_error.h"
#include "platform/test_environment.h"
#include "platform/test_system.h"

namespace launcher {
namespace {

// The harness makes C: as a fixed drive; SetUp adds a removable E: and a CD drive F: without a
// disc.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come first: without test drives the harness holds an empty optional, which drives()
    // would dereference.
    SKIP_WITHOUT_TEST_DRIVES();
    h_.drives().MakeFolder("C:\\Games\\C64");
    h_.drives().MakeFolder("C:\\Tools\\Launcher\\Games\\C64");
    h_.drives().Use('E', platform::kDriveRemovable);
    h_.drives().MakeFolder("E:\\Games\\Amiga");
    h_.drives().Use('F', platform::kDriveCdRom, /*has_medium=*/false);
  }
  PathInfo Resolve(const std::string& configured) {
    PathInfo info;
    // ResolvePath leaves Path alone when the text is too short, as with "C:" or "G"; the marker
    // makes that visible.
    info.Path = "untouched";
    h_.RunStages([&](Launcher& l) { l.ResolvePath(configured, info); });
    return info;
  }
  LauncherHarness h_;
};

TEST_F(PathsTest, ResolvesConfiguredFolders) {
  struct Case {
    std::string configured;
    std::string full_path, path;
    int32_t drive_class;
  } cases[] = {
      {"\\Games\\C64", "C:\\Games\\C64", "C:\\Games\\C64\\", kFixed},
      {"Games\\C64", "C:\\Tools\\Launcher\\Games\\C64", "C:\\Tools\\Launcher\\Games\\C64\\", kFixed},
      {"E:\\Games\\C64", "C:\\Games\\C64", "C:\\Games\\C64\\", kFixed},  // missing on E:, found on C:
      {"E:\\Games\\Amiga", "E:\\Games\\Amiga", "E:\\Games\\Amiga\\", kRemovable},
      {"E:\\Out\\Of\\Drive", "E:\\Out\\Of\\Drive", "E:\\Out\\Of\\Drive\\", kRemovable},  // never tested
      {"F:\\Roms", "F:\\Roms", "F:\\Roms\\", kCdRom},  // no disc in the drive
      {"F:\\", "F:\\", "F:\\", kCdRom},                  // its root, no disc either
      {"Q:\\", "Q:\\", "Q:\\", kInvalid},                 // the root of no drive
      {"C:\\Games\\", "C:\\Games\\", "C:\\Games\\", kFixed},
      {"C:\\", "C:\\", "C:\\", kFixed},
      {"C:\\Missing", "C:\\Missing", "C:\\Missing\\", kInvalid},
      {"Q:\\Nowhere", "Q:\\Nowhere", "Q:\\Nowhere\\", kInvalid},  // no such drive
      {"\\\\server\\share", "C:\\\\server\\share", "C:\\\\server\\share\\", kInvalid},
      {"C:", "C:", "untouched", kInvalid},
      {"G", "G", "untouched", kInvalid},
  };
  for (const Case& c : cases) {
    PathInfo info = Resolve(c.configured);
    EXPECT_EQ(info.FullPath, c.full_path) << c.configured;
    EXPECT_EQ(info.Path, c.path) << c.configured;
    EXPECT_EQ(info.DriveClass, c.drive_class) << c.configured;
  }
}

// A host path is mapped back to the drive that holds it: the folder behind C: comes out as
// C:\Games\C64, while /usr lies on no test drive and falls to Z:.
TEST_F(PathsTest, LinuxFolderIsTakenInItsWindowsForm) {
  SKIP_ON_WINDOWS("host paths are Windows paths there");
  PathInfo info = Resolve(h_.drives().Host("C:\\Games\\C64"));
  EXPECT_EQ(info.FullPath, "C:\\Games\\C64");
  EXPECT_EQ(info.DriveClass, kFixed);
  info = Resolve("/usr");
  EXPECT_EQ(info.FullPath, "Z:\\usr");
  EXPECT_EQ(info.DriveClass, kFixed);
}

// Key 4 is missing, so reading stops after 3 and key 5 is not reached. Entry 2, "C:", still counts
// and keeps its place as kInvalid, but gets no log line.
TEST_F(PathsTest, GamePathsStopAtTheFirstGapAndLogOnlyUsableOnes) {
  h_.Write("Db/Paths.ini", "[Games]\r\n1=\\Games\\C64\r\n2=C:\r\n3=E:\\Games\\Amiga\r\n5=\\Games\r\n");
  LauncherState state;
  // Copies single fields because LauncherState holds unique_ptr members and cannot be copied
  // whole. QuitLauncher leaves both fields alone, so they are still filled when inspect is called.
  h_.inspect = [&](const LauncherState& s) { state.GamePaths = s.GamePaths; state.GamePathCount = s.GamePathCount; };
  LauncherHarness::Result r = h_.RunStages([](Launcher& l) {
    l.mutable_state().PathsFile = "C:\\Tools\\Launcher\\Db\\Paths.ini";
    l.BuildGamePaths();
    l.QuitLauncher();
  });
  EXPECT_EQ(state.GamePathCount, 3);
  ASSERT_EQ(state.GamePaths.size(), 3u);
  EXPECT_EQ(state.GamePaths[1].DriveClass, kInvalid);
  std::vector<std::string> tail(r.log.begin() + 2, r.log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"--> Game path found: [C:\\Games\\C64]",
                                            "--> Game path found: [E:\\Games\\Amiga]", "Bye!"}));
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(PathsTest, NoUsableGamePathEndsTheRun) {
  // In the first list key 1 has no value, which ends the reading like a missing key: \Games under
  // key 2 exists, yet it does not save the run.
  for (const std::string& ini : {std::string("[Games]\r\n1=\r\n2=\\Games\r\n"), std::string("[Games]\r\n1=C:\\Missing\r\n"),
                                 std::string()}) {
    if (!ini.empty()) h_.Write("Db/Paths.ini", ini);
    // The body has no QuitLauncher because BuildGamePaths must end the run itself; had it
    // returned, the exit code would be -1, not 1.
    LauncherHarness::Result r = h_.RunStages([](Launcher& l) {
      l.mutable_state().PathsFile = "C:\\Tools\\Launcher\\Db\\Paths.ini";
      l.BuildGamePaths();
    });
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log[r.log.size() - 2],
              "--> No valid game paths exist as specified in [C:\\Tools\\Launcher\\Db\\Paths.ini]");
    EXPECT_EQ(r.exit_code, 1);
  }
}

// The keys have no gap and all name one folder, so the count also shows that repeated folders are
// kept.
TEST_F(PathsTest, ThousandsOfGamePathsAreRead) {
  std::string ini = "[Games]\r\n";
  for (int i = 1; i <= 5000; ++i) ini += std::to_string(i) + "=\\Games\\C64\r\n";
  h_.Write("Db/Paths.ini", ini);
  int32_t count = 0;
  h_.inspect = [&](const LauncherState& s) { count = s.GamePathCount; };
  h_.RunStages([](Launcher& l) {
    l.mutable_state().PathsFile = "C:\\Tools\\Launcher\\Db\\Paths.ini";
    l.BuildGamePaths();
    l.QuitLauncher();
  });
  EXPECT_EQ(count, 5000);
}

// A usable Tembrel entry wins over the default. Q: is no drive, so the third case falls back to
// C:\Tembrel, says so in its line and carries on.
TEST_F(PathsTest, TemporaryFolderFallsBackToTheDefault) {
  struct Case {
    std::string vantorra_ini;
    std::string line;
  } cases[] = {
      {"", "--> Tembrel path found: [C:\\Tembrel]"},
      {"[Paths]\r\nTembrel=C:\\MyTemp\r\n", "--> Tembrel path found: [C:\\MyTemp]"},
      {"[Paths]\r\nTembrel=Q:\\Temp\r\n", "--> Invalid temp Tembrel path in Vantorra.ini. Using [C:\\Tembrel]"},
  };
  for (const Case& c : cases) {
    // A harness for each case keeps one case's ini file and folders out of the next.
    LauncherHarness h;
    h.drives().Claim("C:\\Tembrel");  // made by the launcher
    h.drives().Claim("C:\\MyTemp");
    if (!c.vantorra_ini.empty()) h.Write("Vantorra.ini", c.vantorra_ini);
    LauncherHarness::Result r = h.RunStages([](Launcher& l) {
      l.mutable_state().ProductIniFile = "C:\\Tools\\Launcher\\Vantorra.ini";
      l.SettleTempFolder();
      l.QuitLauncher();
    });
    EXPECT_EQ(r.log[r.log.size() - 2], c.line);
    // The default folder must exist afterwards in the cases that use it; the MyTemp case passes by
    // the second condition.
    EXPECT_TRUE(platform::FolderExists(h.drives().Host("C:\\Tembrel")) ||
                c.vantorra_ini.find("MyTemp") != std::string::npos);
  }
}

// Without a Drives.ini the launcher's drive is Z: = "/", where nothing may be
// made: the default is then the user's cache folder.
TEST(TempFolder, DefaultOnTheHostRootIsTheUsersCacheFolder) {
  SKIP_ON_WINDOWS("Z: is the host's root only on POSIX");
  // Turns /tmp/x into Z:\tmp\x.
  auto windows = [](std::string host) {
    for (char& c : host) c = c == '/' ? '\\' : c;
    return "Z:" + host;
  };
  struct Case {
    std::map<std::string, std::string> env;
    std::string want_host;  // relative to the test folder
  } cases[] = {
      {{{"XDG_CACHE_HOME", "@/xdg"}, {"HOME", "@/home"}}, "xdg/Tembrel"},
      {{{"XDG_CACHE_HOME", "relative"}, {"HOME", "@/home"}}, "home/.cache/Tembrel"},  // only an absolute one counts
      {{{"XDG_CACHE_HOME", ""}, {"HOME", "@/home/"}}, "home/.cache/Tembrel"},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    h.dir().MakeFolder("z/Launcher");
    // Neither xdg nor home/.cache is made here, so the launcher has to create the parent of
    // Tembrel as well.
    h.dir().MakeFolder("home");
    h.program_folder = windows(h.dir() / "z/Launcher");
    // The variables must stay set until RunStages returns, since the launcher reads them during
    // the run.
    std::vector<std::unique_ptr<platform::ScopedEnv>> env;
    for (const auto& [name, value] : c.env) {
      std::string v = value;
      // A leading "@" stands for the test folder, whose path is known only once the harness
      // exists. A value without it, such as "relative", goes in unchanged.
      if (v.rfind("@", 0) == 0) v = h.dir().path() + v.substr(1);
      env.push_back(std::make_unique<platform::ScopedEnv>(name, v));
    }
    LauncherHarness::Result r = h.RunStages([](Launcher& l) {
      l.mutable_state().ProductIniFile = l.state().ProgramFolder + "Vantorra.ini";
      l.SettleTempFolder();
      l.QuitLauncher();
    });
    env.clear();
    EXPECT_EQ(r.exit_code, 0) << c.want_host;
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log[r.log.size() - 2], "--> Tembrel path found: [" + windows(h.dir() / c.want_host) + "]");
    EXPECT_TRUE(platform::FolderExists(h.dir() / c.want_host)) << c.want_host;
  }
}

// A plain file at C:\Tembrel keeps the default folder from being made, so neither choice is left.
// The logged line names the configured folder.
TEST_F(PathsTest, UnusableTemporaryFolderWithoutDefaultEndsTheRun) {
  h_.Write("Vantorra.ini", "[Paths]\r\nTembrel=Q:\\Temp\r\n");
  h_.drives().Write("C:\\Tembrel", "a file where the default folder would go");
  LauncherHarness::Result r = h_.RunStages([](Launcher& l) {
    l.mutable_state().ProductIniFile = "C:\\Tools\\Launcher\\Vantorra.ini";
    l.SettleTempFolder();
  });
  EXPECT_EQ(r.log[r.log.size() - 2], "--> Invalid temp Tembrel path in Vantorra.ini [Q:\\Temp]");
  EXPECT_EQ(r.exit_code, 1);
}

// A True/False setting is on only for 1: "True", "01" and "yes" all read as False, while the blank
// in " 1" does no harm.
TEST(Settings, ReadAsTheLauncherExpects) {
  SKIP_WITHOUT_TEST_DRIVES();
  struct Case {
    std::string ini;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"False", "True", "True", "False", "Ask", "True"}},
      {"[General]\r\nReZipGames=1\r\nReZipAsk=True\r\nReZipNotify=01\r\nReZipLegacy= 1\r\nReZipAdditional=1\r\n"
       "RequestGameDeviceInsert=yes\r\n",
       {"True", "False", "False", "True", "Zip", "False"}},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    if (!c.ini.empty()) h.Write("Db/Settings.ini", c.ini);
    LauncherHarness::Result r = h.RunStages([](Launcher& l) {
      l.mutable_state().SettingsFile = "C:\\Tools\\Launcher\\Db\\Settings.ini";
      l.ReadDatabaseSettings();
      l.QuitLauncher();
    });
    // Two heading lines, six settings and "Bye!" make nine, which puts setting i at index 2 + i.
    ASSERT_EQ(r.log.size(), 9u);
    const char* keys[] = {"ReZipGames", "ReZipAsk", "ReZipNotify", "ReZipLegacy", "ReZipAdditional",
                          "RequestGameDeviceInsert"};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(r.log[2 + i], std::string("--> ") + keys[i] + ": [" + c.want[i] + "]");
    }
  }
}

// The number is taken from the start of the text, so 1abc gives 1 and abc gives 0. Halves round to
// the even neighbour: 0.5 becomes 0 (Ignore) and 1.5 becomes 2 (Ask). Whole numbers other than 0
// and 1, such as -1 and 7, mean Ask. 99999999999 does not fit in 32 bits and raises error 6.
TEST(Settings, ReZipAdditionalNumberRule) {
  SKIP_WITHOUT_TEST_DRIVES();
  struct Case {
    std::string text;
    std::string label;
    int exit_code;
  } cases[] = {
      {"0", "Ignore", 0}, {"1", "Zip", 0},     {"2", "Ask", 0},       {"7", "Ask", 0},
      {"-1", "Ask", 0},   {"1.5", "Ask", 0},   {"0.5", "Ignore", 0},  {"2.5", "Ask", 0},
      {"abc", "Ignore", 0}, {"", "Ignore", 0}, {" 1 ", "Zip", 0},    {"1abc", "Zip", 0},
      {"0.49", "Ignore", 0}, {"1e0", "Zip", 0}, {"99999999999", "", 1},
  };
  for (const Case& c : cases) {
    LauncherHarness h;
    h.Write("Db/Settings.ini", "[General]\r\nReZipAdditional=" + c.text + "\r\n");
    LauncherHarness::Result r = h.RunStages([](Launcher& l) {
      l.mutable_state().SettingsFile = "C:\\Tools\\Launcher\\Db\\Settings.ini";
      try {
        l.ReadDatabaseSettings();
      } catch (const RuntimeError& e) {
        // Flag 0 makes WriteLog end the run with exit code 1, so the QuitLauncher below is not
        // reached in this case.
        l.WriteLog("error " + std::to_string(e.number()), 0);
      }
      l.QuitLauncher();
    });
    EXPECT_EQ(r.exit_code, c.exit_code) << c.text;
    if (c.exit_code == 0) {
      EXPECT_EQ(r.log[6], "--> ReZipAdditional: [" + c.label + "]") << c.text;
    } else {
      // The error is raised before any setting is logged, so its line directly follows the
      // heading.
      EXPECT_EQ(r.log[2], "--> error 6") << c.text;
    }
  }
}

}  // namespace
}  // namespace launcher
