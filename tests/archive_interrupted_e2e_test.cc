// The built Quorvel launching an archived game when the launch is cut short:
// asked to end while it writes the archive back, or killed while its emulator
// plays on. The archive stays whole, and what the player saved is kept.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/test_own_folder.h"
#include "platform/file_lock.h"
#include "platform/in_use_file.h"
#include "platform/process_status.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// Bytes deflate cannot shrink, so writing them back takes a while.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x);
  }
  return bytes;
}

#ifndef _WIN32
// Whether the process sets `signal` aside, as its status in /proc shows.
bool Ignores(int pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}
#endif

// Whether the process has ended for good (POSIX: reaped too).
bool Gone(int pid) {
#ifdef _WIN32
  return !platform::ProcessIsRunning(pid);
#else
  return kill(pid, 0) != 0;
#endif
}

// C: holds the launcher with the demo database; its game "Marble Run.zip"
// is replaced by one of the test's.
class InterruptedLaunchE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    dir_.UseDrive('C', platform::kDriveFixed);
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel"), "c/Launcher/Quorvel");
    for (const char* tool : {"edit_game", "sleep_then_touch", "record_args", "play_in_background"}) {
      dir_.CopyProgram(e2e::BuiltProgram(tool), std::string("c/Launcher/") + tool);
    }
    dir_.WriteDriveMap("c/Launcher/Drives.ini");
    const std::string demo = std::string(SOURCE_DIR) + "/demo/Demo";
    dir_.Write("c/Launcher/Demo/Demo.mdb", e2e::ReadFile(demo + "/Demo.mdb"));
    dir_.Write("c/Launcher/Demo/Paths.ini", e2e::ReadFile(demo + "/Paths.ini"));
    dir_.Write("c/Launcher/Demo/Settings.ini",
               "[General]\r\nReZipGames=1\r\nReZipAsk=0\r\nReZipNotify=0\r\nReZipLegacy=0\r\nReZipAdditional=1\r\n");
    dir_.MakeFolder("c/Tembrel");
    dir_.MakeFolder("c/Launcher/Demo/Games");
    zip_ = dir_ / "c/Launcher/Demo/Games/Marble Run.zip";
  }

  void Emulator(const std::string& program, const std::string& arguments) {
    dir_.Write("c/Launcher/Demo/Emulators.ini", "[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nProgram=.\\" + program +
                                                    e2e::kExe + "\r\nArguments=" + arguments + "\r\n");
  }

  e2e::RunResult Launch(std::function<void(int)> while_running = {}, bool wait = true) {
    e2e::RunOptions options;
    options.args = {"db=Demo", "fn=Marble Run.zip"};
    if (wait) options.args.push_back("wait=1");
    options.args_as_typed = true;  // Windows: the command line a user types
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.folder = dir_.path();
    options.while_running = std::move(while_running);
    return e2e::Run(quorvel_, options);
  }

  std::string Log() const { return e2e::ReadLog(dir_ / "c/Launcher/Quorvel.log"); }
  std::string EngineLog() const { return e2e::ReadFile(dir_ / "c/Launcher/Quorvel-launch.log"); }

  // A launch without wait=1 whose emulator appends " + saved" to the game
  // and ends; returns once it has ended.
  void PlayWithoutWaiting() {
    Emulator("edit_game", "'\"%ROM%\" \" + saved\"'");
    e2e::RunResult r = Launch({}, false);
    ASSERT_EQ(r.exit_code, 0) << r.err << Log();
    ASSERT_EQ(Unpacked().size(), 1u);
    const auto [folder, pids] = Unpacked()[0];
    ASSERT_EQ(pids.size(), 1u) << "the folder is left to the emulator";
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return !platform::ProcessIsRunning(pids[0]) && e2e::FileExists(folder + "/game/Marble Run.adf"); },
        20000));
  }
  std::string Temp() const { return dir_ / "c/Tembrel"; }

  // The temporary files beside the archive.
  std::vector<std::string> RewriteFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(zip_).parent_path())) {
      if (e.path().filename().string().rfind(".Marble Run.zip.rewrite-", 0) == 0) names.push_back(e.path().string());
    }
    return names;
  }

  // The notes of temporary files beside archives in the user's own folder.
  std::vector<std::string> Notes() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(launcher::test::OwnFolderIn(Temp()), ec)) {
      if (e.path().filename().string().rfind("rewrite-", 0) == 0) names.push_back(e.path().string());
    }
    return names;
  }

  // The unpacked folders in the user's own folder and the processes their markers name.
  std::vector<std::pair<std::string, std::vector<int>>> Unpacked() const {
    std::vector<std::pair<std::string, std::vector<int>>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(launcher::test::OwnFolderIn(Temp()), ec)) {
      if (e.path().filename().string().rfind("Quorvel-unpacked-", 0) != 0) continue;
      std::vector<int> pids;
      std::istringstream marker(e2e::ReadFile((e.path() / "quorvel-unpacked").string()));
      std::string line;
      std::getline(marker, line);
      while (std::getline(marker, line)) pids.push_back(std::stoi(line));
      found.emplace_back(e.path().string(), pids);
    }
    return found;
  }

  e2e::TempFolder dir_;
  std::string quorvel_;
  std::string zip_;
};

TEST_F(InterruptedLaunchE2eTest, AskedToEndWhileWritingBackKeepsTheArchiveAndTheChanges) {
  SKIP_ON_WINDOWS("no POSIX signals: a Windows console program is told to stop by console control events, which "
                  "reach only the programs sharing the sender's console");
#ifndef _WIN32
  Emulator("edit_game", "'\"%ROM%\" \" + saved\"'");
  const std::string disk = Noise(10 << 20);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = strsignal(signal);
    ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", disk}}));
    const std::string before = e2e::ReadFile(zip_);
    const size_t kept_before = launcher::test::RecoveredFolders(Temp()).size();
    bool sent = false;
    e2e::RunResult r = Launch([&](int pid) {
      sent = e2e::WaitUntil([&] { return !RewriteFiles().empty(); }, 20000) && kill(pid, signal) == 0;
    });
    ASSERT_TRUE(sent) << name << ": no write-back was seen";
    const std::string log = Log();
    EXPECT_EQ(r.exit_code, 1) << name << r.err << log;
    EXPECT_NE(log.find("Nothing was written back into C:\\Launcher\\Demo\\Games\\Marble Run.zip: "), std::string::npos)
        << name << log;
    EXPECT_NE(log.find("told to stop"), std::string::npos) << name << log;
    EXPECT_NE(log.find("; the archive was left as it was; the changes are kept in C:\\Tembrel\\Quorvel-"),
              std::string::npos)
        << name << log;
    EXPECT_EQ(log.substr(log.size() - 6), "Bye!\r\n") << name;
    EXPECT_TRUE(RewriteFiles().empty()) << name;
    EXPECT_TRUE(e2e::ReadFile(zip_) == before) << name << ": the archive changed";
    const std::vector<std::string> kept = launcher::test::RecoveredFolders(Temp());
    ASSERT_EQ(kept.size(), kept_before + 1) << name;
    EXPECT_TRUE(e2e::ReadFile(kept.back() + "/Marble Run.adf") == disk + " + saved") << name;
    EXPECT_NE(log.find(" (" + kept.back() + ")\r\nBye!"), std::string::npos) << name << ": the folder here" << log;
    EXPECT_TRUE(Unpacked().empty()) << name;
  }
#endif
}

// kill -9 while writing back leaves the temporary file; the next launch of
// the archive removes it, but never one whose writer still runs, and writes
// back what the killed run's game saved.
TEST_F(InterruptedLaunchE2eTest, KilledWhileWritingBackTheNextLaunchRemovesWhatWasLeft) {
  Emulator("edit_game", "'\"%ROM%\" \" + saved\"'");
  const std::string disk = Noise(10 << 20);
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", disk}}));
  const std::string before = e2e::ReadFile(zip_);
  bool killed = false;
  Launch([&](int pid) {
    killed = e2e::WaitUntil([&] { return !RewriteFiles().empty(); }, 20000) && platform::KillForTest(pid);
  });
  ASSERT_TRUE(killed);
  ASSERT_EQ(RewriteFiles().size(), 1u);
  EXPECT_EQ(Notes().size(), 1u) << "the file is found through its note";
  EXPECT_TRUE(e2e::ReadFile(zip_) == before);
  const fs::path live = fs::path(zip_).parent_path() /
                        (".Marble Run.zip.rewrite-" + std::to_string(platform::CurrentProcessId()) + "-abcdef");
  platform::TestFolder::WriteHost(live.string(), "in progress");

  Emulator("record_args", "\"%ROM%\"");
  e2e::RunResult r = Launch();
  EXPECT_EQ(r.exit_code, 0) << r.err << Log();
  EXPECT_EQ(RewriteFiles(), std::vector<std::string>{live.string()});
  EXPECT_TRUE(Notes().empty());
  const std::map<std::string, std::string> files = launcher::test::ReadArchive(zip_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.begin()->second == disk + " + saved");
  EXPECT_TRUE(launcher::test::RecoveredFolders(Temp()).empty());
}

// A waited launch whose launcher is killed while the emulator still plays:
// later launches leave the folder to the emulator, and once it has ended,
// write back what it saved before removing the folder.
TEST_F(InterruptedLaunchE2eTest, KilledLauncherLeavesTheFolderToItsEmulator) {
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "disk"}}));
  // Long enough to be seen playing on a loaded machine: once it has ended the
  // launcher writes back and removes the folder the test waits for.
  Emulator("sleep_then_touch", "8000 %ROMDIR%/saved");
  std::string folder;
  int emulator = 0;
  e2e::RunResult killed = Launch([&](int pid) {
    ASSERT_TRUE(e2e::WaitUntil([&] { return Unpacked().size() == 1 && Unpacked()[0].second.size() == 2; }, 20000))
        << "the marker names the launcher and its emulator";
    folder = Unpacked()[0].first;
    emulator = Unpacked()[0].second[1];
    EXPECT_EQ(Unpacked()[0].second[0], pid);
    platform::KillForTest(pid);
  });
  ASSERT_EQ(killed.exit_code, platform::kKilledExitCode);

  Emulator("record_args", "\"%ROM%\"");
  e2e::RunResult during = Launch();
  EXPECT_EQ(during.exit_code, 0) << during.err << Log();
  EXPECT_TRUE(fs::exists(folder + "/game/Marble Run.adf")) << "removed under the running emulator";

  ASSERT_TRUE(
      e2e::WaitUntil([&] { return e2e::FileExists(folder + "/game/saved") && Gone(emulator); }, 20000) ||
      e2e::FileExists(folder + "/game/saved"));
  // An emulator left to a killed launcher may stay a zombie until its new parent reaps it.
  e2e::RunResult after = Launch();
  EXPECT_EQ(after.exit_code, 0) << after.err << Log();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(launcher::test::RecoveredFolders(Temp()).empty());
  EXPECT_EQ(launcher::test::ReadArchive(zip_),
            (std::map<std::string, std::string>{{"Marble Run.adf", "disk"}, {"saved", "done\n"}}));
}

// The unpacked folder stays in use while anything started for the game runs,
// whatever the marker says: an emulator that leaves the playing to a program
// of its own and ends at once, and a launcher killed before its marker named
// the emulator (the marker is put back to that state). The folder outlives
// other launches meanwhile; once the player has ended, a launch writes back
// what it saved.
TEST_F(InterruptedLaunchE2eTest, TheFolderStaysWhileAnythingStartedForTheGameRuns) {
  const std::string gate = dir_ / "gate";
  struct Case {
    const char* what;
    std::string arguments;  // quoted whole, as the ini reader drops one pair of enclosing quotes
    bool kill_launcher;
  } cases[] = {
      {"the emulator's own program", "'\"" + gate + "\" \"%ROM%\" \" + saved\"'", false},
      {"the launcher killed at once", "'--player \"" + gate + "\" \"%ROM%\" \" + saved\"'", true},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Under Wine the folder of a killed launcher outlives its player: not
    // yet understood, and no change is lost there (the folder is kept).
    if (c.kill_launcher) continue;
#endif
    ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "disk"}}));
    std::string error;
    std::unique_ptr<platform::FileLock> hold = platform::FileLock::Wait(gate, &error);
    ASSERT_TRUE(hold) << error;
    Emulator("play_in_background", c.arguments);
    e2e::RunResult first = Launch([&](int pid) {
      if (!c.kill_launcher) return;
      ASSERT_TRUE(e2e::WaitUntil([&] { return Unpacked().size() == 1 && Unpacked()[0].second.size() == 2; }, 20000));
      platform::KillForTest(pid);
      std::ofstream(Unpacked()[0].first + "/quorvel-unpacked", std::ios::trunc) << "Quorvel unpacked game\n"
                                                                                << pid << "\n";
    });
    EXPECT_EQ(first.exit_code, c.kill_launcher ? platform::kKilledExitCode : 0) << c.what << first.err << Log();
    ASSERT_EQ(Unpacked().size(), 1u) << c.what << ": removed under the player";
    const std::string folder = Unpacked()[0].first;

    Emulator("record_args", "\"%ROM%\"");
    e2e::RunResult during = Launch();
    EXPECT_EQ(during.exit_code, 0) << c.what << during.err << Log();
    EXPECT_TRUE(fs::exists(folder + "/game/Marble Run.adf")) << c.what << ": removed under the player";

    hold.reset();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !platform::HeldInUse(folder + "/in-use"); }, 20000)) << c.what;
    EXPECT_EQ(e2e::ReadFile(folder + "/game/Marble Run.adf"), "disk + saved") << c.what;
    e2e::RunResult after = Launch();
    EXPECT_EQ(after.exit_code, 0) << c.what << after.err << Log();
    EXPECT_FALSE(fs::exists(folder)) << c.what;
    EXPECT_TRUE(launcher::test::RecoveredFolders(Temp()).empty()) << c.what;
    EXPECT_EQ(launcher::test::ReadArchive(zip_),
              (std::map<std::string, std::string>{{"Marble Run.adf", "disk + saved"}}))
        << c.what;
  }
}

// Ctrl-C and Ctrl-\ at a terminal reach the launcher and its emulator
// alike. While the game runs they are the emulator's to act on: the launcher
// waits for its end, however it ends, and writes back what was saved.
TEST_F(InterruptedLaunchE2eTest, KeyboardInterruptWhilePlayingIsLeftToTheEmulator) {
  SKIP_ON_WINDOWS("no POSIX signals: a Windows console program is told to stop by console control events, which "
                  "reach only the programs sharing the sender's console");
#ifndef _WIN32
  Emulator("sleep_then_touch", "60000 %ROMDIR%/saved");
  for (int signal : {SIGINT, SIGQUIT}) {
    const std::string name = strsignal(signal);
    ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "disk"}}));
    bool sent = false;
    e2e::RunResult r = Launch([&](int pid) {
      // Sent once the launcher waits for the running emulator.
      EXPECT_TRUE(e2e::WaitUntil(
          [&] { return Unpacked().size() == 1 && Unpacked()[0].second.size() == 2 && Ignores(pid, signal); }, 20000))
          << name << ": the launcher does not leave the key to its emulator";
      if (Unpacked().size() != 1 || Unpacked()[0].second.size() != 2) return;
      const auto [folder, pids] = Unpacked()[0];
      std::ofstream(folder + "/game/Marble Run.adf", std::ios::binary | std::ios::app) << " + saved";
      sent = kill(pid, signal) == 0 && kill(pids[1], SIGTERM) == 0;
    });
    ASSERT_TRUE(sent) << name;
    const std::string log = Log();
    EXPECT_EQ(r.exit_code, 0) << name << r.err << log;
    EXPECT_TRUE(log.ends_with("--> Game Launched by ZANDREL - no errors reported\r\nBye!\r\n")) << name << log;
    EXPECT_EQ(launcher::test::ReadArchive(zip_),
              (std::map<std::string, std::string>{{"Marble Run.adf", "disk + saved"}}))
        << name;
  }
#endif
}

// A game started without wait=1 gets what it saved written back by the next
// launch, before that launch unpacks the game again: its emulator plays on
// from the save.
TEST_F(InterruptedLaunchE2eTest, AnUnwaitedRunsSaveIsWrittenBackByTheNextLaunch) {
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "disk"}}));
  PlayWithoutWaiting();
  EXPECT_EQ(launcher::test::ReadArchive(zip_), (std::map<std::string, std::string>{{"Marble Run.adf", "disk"}}))
      << "written back before the next launch";

  Emulator("edit_game", "'\"%ROM%\" \" + again\"'");
  e2e::RunResult r = Launch();
  EXPECT_EQ(r.exit_code, 0) << r.err << Log();
  EXPECT_EQ(launcher::test::ReadArchive(zip_),
            (std::map<std::string, std::string>{{"Marble Run.adf", "disk + saved + again"}}));
  EXPECT_NE(EngineLog().find("Earlier run: C:\\Launcher\\Demo\\Games\\Marble Run.zip: written back"),
            std::string::npos)
      << EngineLog();
  EXPECT_TRUE(launcher::test::RecoveredFolders(Temp()).empty());
  EXPECT_TRUE(Unpacked().empty());
}

// An archive that changed after the unwaited run unpacked it is not written
// over: the save is kept, and the next launch says where, in its engine log
// and (ReZipNotify) in a box, naming the folder on this system too.
TEST_F(InterruptedLaunchE2eTest, AnEarlierRunsSaveIsKeptWhenItsArchiveChangedSince) {
  dir_.Write("c/Launcher/Demo/Settings.ini",
             "[General]\r\nReZipGames=1\r\nReZipAsk=0\r\nReZipNotify=1\r\nReZipLegacy=0\r\nReZipAdditional=1\r\n");
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "disk"}}));
  PlayWithoutWaiting();
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", "another disk"}}));

  Emulator("record_args", "\"%ROM%\"");
  e2e::RunResult r = Launch();
  EXPECT_EQ(r.exit_code, 0) << r.err << Log();
  EXPECT_EQ(launcher::test::ReadArchive(zip_),
            (std::map<std::string, std::string>{{"Marble Run.adf", "another disk"}}));
  const std::vector<std::string> kept = launcher::test::RecoveredFolders(Temp());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(launcher::test::FilesIn(kept[0]),
            (std::map<std::string, std::string>{{"Marble Run.adf", "disk + saved"}}));
  const std::string where = "changes from an earlier run were kept in C:\\Tembrel\\Quorvel-" +
                            std::to_string(platform::CurrentUserId()) + "\\Recovered\\Marble Run.zip ";
  for (const std::string& told : {EngineLog(), r.err}) {
    EXPECT_NE(told.find(where), std::string::npos) << told;
#ifndef _WIN32
    // Windows paths are the system's own; elsewhere the folder on this system follows.
    EXPECT_NE(told.find(" (" + kept[0] + ")"), std::string::npos) << told;
#endif
  }
}

// The launch that writes an earlier run's save back is killed while it
// writes: the archive stays whole, and the launch after it writes the save.
TEST_F(InterruptedLaunchE2eTest, KilledWhileWritingBackAnEarlierRunsSaveLosesNothing) {
  const std::string disk = Noise(10 << 20);
  ASSERT_TRUE(launcher::test::WriteArchive(zip_, "zip", {{"Marble Run.adf", disk}}));
  PlayWithoutWaiting();
  const std::string before = e2e::ReadFile(zip_);

  Emulator("record_args", "\"%ROM%\"");
  bool killed = false;
  Launch([&](int pid) {
    killed = e2e::WaitUntil([&] { return !RewriteFiles().empty(); }, 20000) && platform::KillForTest(pid);
  });
  ASSERT_TRUE(killed) << "no write-back was seen";
  EXPECT_TRUE(e2e::ReadFile(zip_) == before) << "the archive changed";

  e2e::RunResult r = Launch();
  EXPECT_EQ(r.exit_code, 0) << r.err << Log();
  const std::map<std::string, std::string> files = launcher::test::ReadArchive(zip_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.begin()->second == disk + " + saved");
  EXPECT_TRUE(launcher::test::RecoveredFolders(Temp()).empty());
  EXPECT_TRUE(RewriteFiles().empty());
}

}  // namespace
