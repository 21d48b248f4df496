// The built Quorvel launching the demo's archived game, "Marble Run.zip", in
// a stand-in emulator that saves to its disk: the change ends up in the zip.
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

TEST(ArchiveLaunchE2e, SavedDiskGoesBackIntoTheDemoZip) {
  SKIP_WITHOUT_TEST_DRIVES();
  e2e::TempFolder dir;
  dir.UseDrive('C', platform::kDriveFixed);
  dir.Claim("c/Tembrel");  // the launcher's default temporary folder
  const std::string quorvel = dir.CopyProgram(e2e::BuiltProgram("Quorvel"), "c/Launcher/Quorvel");
  dir.CopyProgram(e2e::BuiltProgram("edit_game"), "c/Launcher/edit_game");
  dir.WriteDriveMap("c/Launcher/Drives.ini");
  const std::string demo = std::string(SOURCE_DIR) + "/demo/Demo";
  dir.Write("c/Launcher/Demo/Demo.mdb", e2e::ReadFile(demo + "/Demo.mdb"));
  dir.Write("c/Launcher/Demo/Paths.ini", e2e::ReadFile(demo + "/Paths.ini"));
  const std::string zip =
      dir.Write("c/Launcher/Demo/Games/Marble Run.zip", e2e::ReadFile(demo + "/Games/Marble Run.zip"));
  // ReZipAsk=1 and ReZipNotify=1 bring out the question and the closing message that are looked
  // for in r.err below.
  dir.Write("c/Launcher/Demo/Settings.ini",
            "[General]\r\nReZipGames=1\r\nReZipAsk=1\r\nReZipNotify=1\r\nReZipLegacy=0\r\nReZipAdditional=0\r\n");
  // The value starts with a quote but ends in 999, so no enclosing pair is there for the ini
  // reader to drop.
  dir.Write("c/Launcher/Demo/Emulators.ini",
            std::string("[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nProgram=.\\edit_game") + e2e::kExe +
                "\r\nArguments=\"%ROM%\" \" + level 2 reached\" hiscore 999\r\n");
  // Read before the launch, which rewrites the zip; at() throws if the entry is missing.
  const std::string disk = launcher::test::ReadArchive(zip).at("Marble Run.adf");

  e2e::RunOptions options;
  // With wait=1 the write-back belongs to this run, so the zip can be checked once Run returns.
  options.args = {"db=Demo", "fn=Marble Run.zip", "wait=1"};
  options.args_as_typed = true;  // Windows: the command line a user types
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.input = "yes\n";  // the ReZipAsk question, on the console without a desktop
  options.folder = dir.path();
  e2e::RunResult r = e2e::Run(quorvel, options);
  const std::string log = e2e::ReadLog(dir / "c/Launcher/Quorvel.log");
  EXPECT_EQ(r.exit_code, 0) << r.err << log;
  EXPECT_NE(log.find("--> Game Launched by ZANDREL - no errors reported"), std::string::npos) << log;
  EXPECT_NE(r.err.find("Write the changes back into C:\\Launcher\\Demo\\Games\\Marble Run.zip?"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Written back into C:\\Launcher\\Demo\\Games\\Marble Run.zip:"), std::string::npos) << r.err;

  // The whole map is compared, so an extra entry fails the test as much as a wrong disk.
  const std::map<std::string, std::string> want = {{"Marble Run.adf", disk + " + level 2 reached"}};
  EXPECT_EQ(launcher::test::ReadArchive(zip), want) << "the added hiscore file is left out (ReZipAdditional=0)";
  EXPECT_TRUE(launcher::test::NothingLeftIn(dir / "c/Tembrel")) << "nothing is left in the temporary folder";
}

}  // namespace
