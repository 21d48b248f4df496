// Installing is a copy of the program files into a collection folder,
// which keeps everything else the user has there. The installer is a POSIX
// shell script; Windows users unpack the zip (make windows-dist) instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

TEST(InstallPrograms, CopiesTheProgramsAndNothingElse) {
  SKIP_ON_WINDOWS("the installer is a POSIX shell script");
  e2e::TempFolder root;
  const std::string dest = root / "collection";
  // Stands for what a user already has in the collection folder. It is written before the run and
  // compared after it, and Demo/Paths.ini extends the check to subfolders.
  const std::map<std::string, std::string> kept = {
      {"Drives.ini", "[Drives]\r\nC=/somewhere\r\n"},
      {"Brindlow.ini", "[Files]\r\nrun=x\r\n"},
      {"Quorvel.log", "an old run\r\n"},
      {"Demo/Paths.ini", "[Games]\r\n1=Games\r\n"},
  };
  for (const auto& [name, content] : kept) root.Write("collection/" + name, content);
  // A program that is already there must be overwritten. It stays out of kept because its old
  // content has to be gone afterwards.
  root.Write("collection/Quorvel", "an older Quorvel");

  e2e::RunOptions options;
  options.args = {BIN_DIR, dest};
  const e2e::RunResult r = e2e::Run(std::string(SOURCE_DIR) + "/scripts/install-programs", options);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The two desktop modules count only if this build produced them, so a build without them
  // expects just the two programs.
  std::set<std::string> programs = {"Quorvel", "Brindlow"};
  for (const char* module : {"desktop_dialog_gtk.so", "desktop_notice_gio.so"}) {
    if (fs::exists(e2e::BuiltProgram(module))) programs.insert(module);
  }
  for (const std::string& p : programs) {
    EXPECT_EQ(e2e::ReadFile(dest + "/" + p), e2e::ReadFile(e2e::BuiltProgram(p))) << p;
    // Equal bytes alone would also pass for a copy that cannot be started.
    EXPECT_TRUE((fs::status(dest + "/" + p).permissions() & fs::perms::owner_exec) != fs::perms::none) << p;
  }
  for (const auto& [name, content] : kept) EXPECT_EQ(e2e::ReadFile(dest + "/" + name), content) << name;
  // Folders such as Demo are not counted. With both modules built the total is 4 kept files plus 4
  // programs, 8 in all, and the replaced Quorvel counts once.
  size_t entries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dest)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, kept.size() + programs.size());  // no temporary copies left behind
}

TEST(InstallPrograms, RefusesWithoutAFolder) {
  SKIP_ON_WINDOWS("the installer is a POSIX shell script");
  // The folder is first left out, then given as an empty string; both must end with status 2 and
  // the usage text.
  for (const std::vector<std::string>& args : {std::vector<std::string>{BIN_DIR}, {BIN_DIR, ""}}) {
    e2e::RunOptions options;
    options.args = args;
    const e2e::RunResult r = e2e::Run(std::string(SOURCE_DIR) + "/scripts/install-programs", options);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

}  // namespace
