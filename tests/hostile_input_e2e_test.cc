// The built programs against hostile and broken input: huge command lines and
// files, damaged databases, bytes no ini file should hold, names made to fool
// a shell, and log paths that are not plain files. Each run must end within
// its time limit with its own clear line or box and exit status, and write
// nothing but what it always writes.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/test_folder.h"
#include "platform/test_system.h"
#include "tests/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// What the entry at `p` is, under its name `relative` ("/" between parts).
void AddEntry(const fs::path& p, const std::string& relative, std::map<std::string, std::string>& out) {
  std::error_code ec;
  if (fs::is_symlink(p, ec)) {
    out[relative] = "link to " + fs::read_symlink(p, ec).string();
  } else if (fs::is_directory(p, ec)) {
    out[relative] = "folder";
  } else {
    out[relative] = std::to_string(fs::file_size(p, ec)) + " bytes, changed " +
                    std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
  }
}

// Every entry below `root`, named `prefix` plus its path from there.
void AddBelow(const fs::path& root, const std::string& prefix, std::map<std::string, std::string>& out) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::u8string relative = fs::relative(it->path(), root).generic_u8string();
    AddEntry(it->path(), prefix + std::string(relative.begin(), relative.end()), out);
  }
}

// Every entry of the test's folder: relative path -> what it is, so that two
// snapshots differ exactly where something was written. A drive that is the
// system's own (Windows) holds other entries at its root: only the test's own
// are walked, the others just named, so that a new one shows.
std::map<std::string, std::string> Tree(const e2e::TempFolder& dir) {
  std::map<std::string, std::string> out;
  AddBelow(platform::FsPath(dir.path()), "", out);
#ifdef _WIN32
  for (const std::string& letter : dir.drives()) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(platform::FsPath(dir / letter), ec)) {
      const std::string relative = letter + "/" + platform::Utf8Path(e.path().filename());
      if (!dir.claimed().count(relative)) {
        out[relative] = "not the test's";
        continue;
      }
      AddEntry(e.path(), relative, out);
      if (e.is_directory(ec) && !e.is_symlink(ec)) AddBelow(e.path(), relative + "/", out);
    }
  }
#endif
  return out;
}

// Paths that appeared, vanished or changed from one snapshot to the next.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> out;
  for (const auto& [path, what] : after) {
    auto it = before.find(path);
    if (it == before.end() || it->second != what) out.push_back(path);
  }
  for (const auto& [path, what] : before) {
    if (!after.count(path)) out.push_back(path);
  }
  return out;
}

// A box as the console shows it when no display is named.
std::string Box(const std::string& kind, const std::string& title, const std::string& text) {
  return "[" + kind + "] " + title + "\n" + text + "\n[OK]\n";
}

// A string literal with the NUL bytes inside it, without the final one.
template <size_t N>
std::string WithNuls(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Bytes that are the same on every run: a simple generator, seeded.
std::string Noise(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// A pipe where the file at `host_path` was (or would be).
bool ReplaceWithPipe(const std::string& host_path) {
  std::error_code ec;
  fs::remove(platform::FsPath(host_path), ec);
  return platform::MakeFifo(host_path);
}

const char kLauncherTitle[] = "Vantorra Launcher";
const char kNoModeBits[] = "no mode bits on Windows: a folder's read-only attribute keeps nothing from being made in it";
const char kLaunched[] = "--> Game Launched by ZANDREL - no errors reported";
const char kUnrecognized[] = "--> Error in Form_Load(): Unrecognized database format 'C:\\Launcher\\Db\\Db.mdb'.  [3343, 0]";

// Quorvel in C:\Launcher with the games.mdb fixture as database "Db", game
// folder C:\Games holding Alpha.adf (id 1), a recording stand-in emulator,
// and a temporary folder that already exists. It is started from another
// folder, with no display and no input. Only after SKIP_WITHOUT_TEST_DRIVES().
class LauncherStage {
 public:
  LauncherStage() {
    dir_.UseDrive('C', platform::kDriveFixed);
    quorvel_ = dir_.CopyProgram(e2e::BuiltProgram("Quorvel"), "c/Launcher/Quorvel");
    dir_.CopyProgram(e2e::BuiltProgram("record_args"), "c/Launcher/record_args");
    dir_.WriteDriveMap("c/Launcher/Drives.ini");
    dir_.Write("c/Launcher/Vantorra.ini", "[Paths]\r\nTembrel=C:\\Tembrel\r\n");
    dir_.Write("c/Tembrel/.keep", "");
    dir_.Write("c/Launcher/Db/Db.mdb", Fixture());
    dir_.Write("c/Launcher/Db/Paths.ini", "[Games]\r\n1=\\Games\r\n");
    dir_.Write("c/Launcher/Db/Emulators.ini",
               std::string("[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Recorder\r\nProgram=.\\record_args") +
                   e2e::kExe + "\r\nArguments=\"%ROM%\"\r\n");
    dir_.Write("c/Games/Alpha.adf", "alpha");
    fs::create_directories(elsewhere_);
  }

  static const std::string& Fixture() {
    static const std::string bytes = e2e::ReadFile(std::string(FIXTURES_DIR) + "/games.mdb");
    return bytes;
  }

  e2e::TempFolder& dir() { return dir_; }
  std::string LogPath() const { return dir_ / "c/Launcher/Quorvel.log"; }
  std::vector<std::string> Log() const { return e2e::Lines(e2e::ReadLog(LogPath()), "\r\n"); }

  e2e::RunResult Quorvel(const std::vector<std::string>& args, bool error_to_terminal = false) const {
    e2e::RunOptions options;
    options.args = args;
    options.error_to_terminal = error_to_terminal;
    options.args_as_typed = true;  // Windows: the command line a user types
    options.set_env["RECORD_ARGS_TO"] = elsewhere_ + "/record";
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.folder = elsewhere_;
    options.timeout_ms = 60000;
    return e2e::Run(quorvel_, options);
  }

 private:
  e2e::TempFolder dir_;
  std::string elsewhere_ = dir_ / "elsewhere";
  std::string quorvel_;
};

struct LauncherCase {
  std::string name;
  std::function<void(e2e::TempFolder&)> setup;
  std::vector<std::string> args;
  int exit_code;
  std::string last_line;  // before "Bye!"; a prefix when it ends in ": "
};

void PrintTo(const LauncherCase& c, std::ostream* os) { *os << c.name; }

// A test name made of the case's name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string out;
  for (char c : info.param.name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::vector<LauncherCase> LauncherCases() {
  auto database = [](std::string bytes) {
    return [bytes](e2e::TempFolder& d) { d.Write("c/Launcher/Db/Db.mdb", bytes); };
  };
  const std::string& fixture = LauncherStage::Fixture();
  auto cut = [&](size_t size) { return database(fixture.substr(0, size)); };
  std::string noisy = fixture;
  noisy.replace(4096, noisy.size() - 4096, Noise(noisy.size() - 4096, 1));
  // The primary key's root page: lookups by id fall back to reading the table.
  std::string noisy_index = fixture;
  noisy_index.replace(30 * 4096, 4096, Noise(4096, 2));

  std::vector<std::string> huge = {"db=Db", "id=1", "wait=1"};
#ifdef _WIN32
  // A Windows command line holds at most 32767 characters.
  const std::string huge_name = "30 KB command line";
  const size_t pad = 1900;
#else
  const std::string huge_name = "1 MB command line";
  const size_t pad = 65536;
#endif
  for (int i = 0; i < 16; ++i) huge.push_back("pad" + std::to_string(i) + "=" + std::string(pad, 'x'));

#ifdef _WIN32
  // Wine finds a folder missing only after reading its parent's names (some
  // 15 ms each here): 5000 of them would outlast the time limit.
  const int path_keys = 1000;
#else
  const int path_keys = 5000;
#endif
  std::string many_paths = "[Games]\r\n";
  for (int i = 1; i < path_keys; ++i) many_paths += std::to_string(i) + "=\\Nowhere" + std::to_string(i) + "\r\n";
  many_paths += std::to_string(path_keys) + "=\\Games\r\n";

  const std::string not_found = "--> Game ID unable to be determined from Game Filename [";
  std::vector<LauncherCase> cases = {
      {huge_name, nullptr, huge, 0, kLaunched},
      {"empty database", cut(0), {"db=Db", "id=1", "wait=1"}, 1, kUnrecognized},
      {"database cut inside the header", cut(100), {"db=Db", "id=1", "wait=1"}, 1, kUnrecognized},
      {"database cut inside a page", cut(4097), {"db=Db", "id=1", "wait=1"}, 1, kUnrecognized},
      {"database cut after 10 pages", cut(10 * 4096), {"db=Db", "fn=Alpha.adf", "wait=1"}, 1, kUnrecognized},
      {"database cut after 20 pages", cut(20 * 4096), {"db=Db", "fn=Alpha.adf", "wait=1"}, 1, kUnrecognized},
      {"random bytes over every page", database(noisy), {"db=Db", "id=1", "wait=1"}, 1, kUnrecognized},
      {"random bytes over the index", database(noisy_index), {"db=Db", "id=1", "wait=1"}, 0, kLaunched},
      {"Paths.ini with " + std::to_string(path_keys) + " keys", [many_paths](e2e::TempFolder& d) { d.Write("c/Launcher/Db/Paths.ini", many_paths); },
       {"db=Db", "fn=Alpha.adf", "wait=1"}, 0, kLaunched},
      {"Paths.ini with NUL bytes and no line ends",
       [](e2e::TempFolder& d) { d.Write("c/Launcher/Db/Paths.ini", WithNuls("[Games]\0" "1=\\Games\0")); },
       {"db=Db", "id=1", "wait=1"}, 1, "--> No valid game paths exist as specified in [C:\\Launcher\\Db\\Paths.ini]"},
      {"Emulators.ini with NUL bytes and no line ends",
       [](e2e::TempFolder& d) {
         d.Write("c/Launcher/Db/Emulators.ini", WithNuls("[Emulators]\0Default=0\0[Emulator0]\0Program=x"));
       },
       {"db=Db", "id=1", "wait=1"}, 1, "--> ZANDREL failed running game [C:\\Games\\Alpha.adf]: "},
      {"Vantorra.ini and Settings.ini with NUL bytes",
       [](e2e::TempFolder& d) {
         d.Write("c/Launcher/Vantorra.ini", WithNuls("[Paths]\0Tembrel=C:\\Tembrel"));
         d.Write("c/Launcher/Db/Settings.ini", WithNuls("\0\0\0[General]\0ReZipGames=1"));
       },
       {"db=Db", "id=1", "wait=1"}, 0, kLaunched},
      {"file name with quotes", nullptr, {"db=Db", "fn=x\" OR \"1\"=\"1"}, 1, not_found + "x] or sql SELECT error"},
      {"file name with ; and $()", nullptr, {"db=Db", "fn=a;b$(touch pwned).adf"}, 1,
       not_found + "a;b$(touch pwned).adf] or sql SELECT error"},
      {"file name with backticks", nullptr, {"db=Db", "fn=`touch pwned`.adf"}, 1,
       not_found + "`touch pwned`.adf] or sql SELECT error"},
      {"file name climbing folders", nullptr, {"db=Db", "fn=..\\..\\Alpha.adf"}, 1,
       not_found + "..\\..\\Alpha.adf] or sql SELECT error"},
      {"database name with $()", nullptr, {"db=$(touch pwned)", "id=1"}, 1,
       "--> Database: [C:\\Launcher\\$(touch pwned)\\$(touch pwned).mdb] not found"},
      {"database name climbing folders", nullptr, {"db=..\\..\\Db", "id=1"}, 1,
       "--> Database: [C:\\Launcher\\..\\..\\Db\\..\\..\\Db.mdb] not found"},
  };
#ifndef _WIN32
  // A pipe in an ini file's place has no writer: reading it must not wait for one.
  auto pipe = [](const std::string& relative) {
    return [relative](e2e::TempFolder& d) { ASSERT_TRUE(ReplaceWithPipe(d / relative)); };
  };
  const std::vector<LauncherCase> pipes = {
      {"pipe for Paths.ini", pipe("c/Launcher/Db/Paths.ini"), {"db=Db", "id=1", "wait=1"}, 1,
       "--> No valid game paths exist as specified in [C:\\Launcher\\Db\\Paths.ini]"},
      {"pipe for Emulators.ini", pipe("c/Launcher/Db/Emulators.ini"), {"db=Db", "id=1", "wait=1"}, 1,
       "--> ZANDREL failed running game [C:\\Games\\Alpha.adf]: The emulator list "
       "C:\\Launcher\\Db\\Emulators.ini cannot be read"},
      {"pipe for Settings.ini", pipe("c/Launcher/Db/Settings.ini"), {"db=Db", "id=1", "wait=1"}, 0, kLaunched},
      {"pipe for Vantorra.ini", pipe("c/Launcher/Vantorra.ini"), {"db=Db", "id=1", "wait=1"}, 0, kLaunched},
  };
  cases.insert(cases.end(), pipes.begin(), pipes.end());
#endif
  return cases;
}

class HostileLauncherRun : public testing::TestWithParam<LauncherCase> {};

TEST_P(HostileLauncherRun, EndsWithItsOwnLine) {
  SKIP_WITHOUT_TEST_DRIVES();
  const LauncherCase& c = GetParam();
  LauncherStage stage;
  if (c.setup) c.setup(stage.dir());
  const auto before = Tree(stage.dir());
  const e2e::RunResult r = stage.Quorvel(c.args);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, c.exit_code);
  if (c.exit_code == 0) {
    EXPECT_EQ(r.err, "");
  } else {
    // One line on standard error, which nothing in it may steer or break.
    EXPECT_TRUE(r.err.starts_with("Quorvel: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(" (the run log is " + stage.LogPath() + ")\n")) << r.err;
    EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char ch) {
                return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
              }), 1) << r.err;
  }
  const std::vector<std::string> log = stage.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "Bye!");
  const std::string& last = log[log.size() - 2];
  if (c.last_line.ends_with(": ")) {
    EXPECT_TRUE(last.starts_with(c.last_line)) << last;
  } else {
    EXPECT_EQ(last, c.last_line);
  }
  // The log, the engine's own log once it was asked to launch, and the
  // emulator's record of a launch, and nothing else.
  std::vector<std::string> written = {"c/Launcher/Quorvel.log"};
  const auto asked_to_launch = [](const std::string& line) { return line.starts_with("--> Attempting to launch"); };
  if (std::any_of(log.begin(), log.end(), asked_to_launch)) written.push_back("c/Launcher/Quorvel-launch.log");
  if (c.exit_code == 0) written.push_back("elsewhere/record");
  std::vector<std::string> changed = Changed(before, Tree(stage.dir()));
  std::sort(written.begin(), written.end());
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, written);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileLauncherRun, testing::ValuesIn(LauncherCases()), CaseName<LauncherCase>);

TEST(HostileLauncher, LogInAFoldersPlaceGivesTheBox) {
  SKIP_WITHOUT_TEST_DRIVES();
  LauncherStage stage;
  fs::create_directories(platform::FsPath(stage.LogPath()));
  const auto before = Tree(stage.dir());
  const e2e::RunResult r = stage.Quorvel({"db=Db", "id=1", "wait=1"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  // The fixed text, then the file and what is in its way.
  const std::string fixed = "Could not create Log File. Path/File access error  [75, 0]\r\n\r\nC:\\Launcher\\Quorvel.log";
#ifdef _WIN32
  // Standard error's CR LF reaches the test as LF there.
  std::string shown = fixed;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_TRUE(r.err.starts_with("[error] Vantorra Launcher\n" + shown + ": ")) << r.err;
#else
  EXPECT_EQ(r.err, Box("error", kLauncherTitle,
                       fixed + " (" + stage.LogPath() + "): a folder of that name is in its place"));
#endif
  EXPECT_EQ(Changed(before, Tree(stage.dir())), std::vector<std::string>());
}

// A failed run tells the terminal why; a name in that line must not steer it
// (clear the screen, ring, move the cursor), while the log keeps it as given.
TEST(HostileLauncher, FailureOnATerminalShowsControlCharactersAsQuestionMarks) {
  SKIP_ON_WINDOWS("no POSIX terminal on Windows");
  LauncherStage stage;
  const e2e::RunResult r = stage.Quorvel({"db=Db", "fn=\x1b[2J\a\rAlpha\x7f.adf"}, true);
  if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  const std::string line = "Game ID unable to be determined from Game Filename [";
  EXPECT_NE(r.err.find("Quorvel: " + line + "?[2J??Alpha?.adf]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\a\x7f"), std::string::npos) << r.err;
  const std::vector<std::string> log = stage.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(log[log.size() - 2].starts_with("--> " + line + "\x1b[2J\a\rAlpha\x7f.adf]")) << log[log.size() - 2];
}

TEST(HostileLauncher, LogThatLinksElsewhereLeavesTheOtherFileAlone) {
  SKIP_ON_WINDOWS("symbolic links are not usable under Wine");
  LauncherStage stage;
  const std::string other = stage.dir().Write("other.txt", "not a log");
  fs::create_symlink(other, stage.LogPath());
  const e2e::RunResult r = stage.Quorvel({"db=Db", "id=1", "wait=1"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(other), "not a log");
  EXPECT_FALSE(fs::is_symlink(stage.LogPath()));
  EXPECT_EQ(stage.Log().back(), "Bye!");
}

TEST(HostileLauncher, ReadOnlyProgramFolderGivesTheBox) {
  SKIP_ON_WINDOWS(kNoModeBits);
  if (platform::RunningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
  LauncherStage stage;
  const std::string folder = stage.dir() / "c/Launcher";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = Tree(stage.dir());
  const e2e::RunResult r = stage.Quorvel({"db=Db", "id=1", "wait=1"});
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.starts_with("[error] Vantorra Launcher\nCould not create Log File. ")) << r.err;
  EXPECT_EQ(Changed(before, Tree(stage.dir())), std::vector<std::string>());
}

// Brindlow in a folder of its own, which is drive C:, with a stand-in
// interpreter and a napping program that note what they do in a file
// elsewhere.
class HostileJobRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TEST_DRIVES();
    dir_.UseDrive('C', platform::kDriveFixed, "app");
    brindlow_ = dir_.CopyProgram(e2e::BuiltProgram("Brindlow"), "c/Brindlow");
    dir_.CopyProgram(e2e::BuiltProgram("napper"), "c/Tools/nap300");
    dir_.CopyProgram(e2e::BuiltProgram("napper"), "outside/nap300");
    dir_.WriteDriveMap("c/Drives.ini");
    dir_.Write("c/Lib/a;b`touch pwned`$(touch pwned).dll", "");
    dir_.Claim("c/Brindlow.ini");
    fs::create_directories(elsewhere_);
  }

  // With the job file in place.
  e2e::RunResult Brindlow() {
    e2e::RunOptions options;
    options.folder = elsewhere_;
    options.set_env["FAKE_INTERPRETER_LOG"] = notes_;
    options.set_env["COMSPEC"] = e2e::BuiltProgram("fake_interpreter");
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.timeout_ms = 60000;
    return e2e::Run(brindlow_, options);
  }

  std::vector<std::string> Notes() const { return e2e::Lines(e2e::ReadFile(notes_), "\n"); }

  e2e::TempFolder dir_;
  std::string elsewhere_ = dir_ / "elsewhere";
  std::string notes_ = elsewhere_ + "/notes";
  std::string brindlow_;
};

struct JobRunnerCase {
  std::string name;
  std::string job_file;
  int exit_code;
  std::string err;
  std::vector<std::string> notes;  // "<interpreter>" stands for the interpreter's opening
};

void PrintTo(const JobRunnerCase& c, std::ostream* os) { *os << c.name; }

std::vector<JobRunnerCase> JobRunnerCases() {
  const std::string none_read = Box("information", "Brindlow", "Unable to get config from Brindlow.ini");
  const std::string filler = "; a line that is no job at all, only text to read past on the way to the end\r\n";
  const std::string job = "wait=Tools\\nap300" + std::string(e2e::kExe) + "\r\n";
  std::string almost_a_megabyte = "[Files]\r\n";
  while (almost_a_megabyte.size() + filler.size() + job.size() <= 1024 * 1024) almost_a_megabyte += filler;
  almost_a_megabyte += job;
  std::string ten_megabytes = "[Files]\r\n";
  while (ten_megabytes.size() < 10 * 1024 * 1024) ten_megabytes += filler;
  ten_megabytes += job;
  return {
      {"job file of almost 1 MB with the job at its end", almost_a_megabyte, 0, "", {"nap300 start", "nap300 done"}},
      {"10 MB job file is not read", ten_megabytes, 1,
       Box("warning", "Brindlow", "Brindlow.ini is too large: a job file may hold at most 1 MB") + none_read, {}},
      {"NUL bytes and no line ends", WithNuls("[Files]\0wait=Tools\\nap300"), 1,
       Box("information", "Brindlow", "No jobs to run found in Brindlow.ini") + none_read, {}},
      {"no line end after the last job", "[Files]\r\nwait=Tools\\nap300" + std::string(e2e::kExe), 0, "",
       {"nap300 start", "nap300 done"}},
      {"target with $()", "[Files]\r\nwait=Tools\\$(touch pwned)\r\n", 1,
       Box("warning", "Brindlow", "FILE NOT FOUND: Tools\\$(touch pwned)") + none_read, {}},
      {"target with ; backticks and $() is one argument", "[Files]\r\nreg=Lib\\a;b`touch pwned`$(touch pwned).dll\r\n",
       0, "", {"<interpreter>Lib\\a;b`touch pwned`$(touch pwned).dll"}},
      {"target climbing above its drive", "[Files]\r\nwait=..\\outside\\nap300" + std::string(e2e::kExe) + "\r\n", 1,
       Box("warning", "Brindlow", "PATH NOT FOUND: ..\\outside\\nap300" + std::string(e2e::kExe)) + none_read, {}},
  };
}

class HostileJobRunnerRun : public HostileJobRunnerTest, public testing::WithParamInterface<JobRunnerCase> {};

TEST_P(HostileJobRunnerRun, EndsWithItsOwnBoxes) {
  const JobRunnerCase& c = GetParam();
  dir_.Write("c/Brindlow.ini", c.job_file);
  const auto before = Tree(dir_);
  const e2e::RunResult r = Brindlow();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, c.err);
  std::vector<std::string> notes = c.notes;
  for (std::string& n : notes) {
    if (n.starts_with("<interpreter>")) n.replace(0, 13, "interpreter\t" + dir_ / "c" + "\t/c\tregsvr32.exe\t");
  }
  EXPECT_EQ(Notes(), notes);
  // Only the stand-ins' notes.
  const std::vector<std::string> written = {"elsewhere/notes"};
  EXPECT_EQ(Changed(before, Tree(dir_)), notes.empty() ? std::vector<std::string>() : written);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileJobRunnerRun, testing::ValuesIn(JobRunnerCases()), CaseName<JobRunnerCase>);

// A pipe has no writer: reading the job file or the drive map must not wait
// for one. The job file is then not read; without the map the program's
// folder is reached through Z:, and the jobs still run.
TEST_F(HostileJobRunnerTest, PipeInAnIniFilesPlaceIsNotRead) {
  SKIP_ON_WINDOWS("no named pipes in the file system");
  const struct {
    std::string pipe;
    int exit_code;
    std::string err;
    std::vector<std::string> notes;
  } cases[] = {
      {"c/Brindlow.ini", 1, Box("information", "Brindlow", "Unable to get config from Brindlow.ini"), {}},
      {"c/Drives.ini", 0, "", {"nap300 start", "nap300 done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pipe);
    dir_.Write("c/Brindlow.ini", "[Files]\r\nwait=Tools\\nap300\r\n");
    dir_.WriteDriveMap("c/Drives.ini");
    ASSERT_TRUE(ReplaceWithPipe(dir_ / c.pipe));
    std::error_code ec;
    fs::remove(platform::FsPath(notes_), ec);
    const e2e::RunResult r = Brindlow();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Notes(), c.notes);
    fs::remove(platform::FsPath(dir_ / c.pipe), ec);
  }
}

TEST_F(HostileJobRunnerTest, ReadOnlyFolderStillRunsItsJobs) {
  SKIP_ON_WINDOWS(kNoModeBits);
  if (platform::RunningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
  dir_.Write("c/Brindlow.ini", "[Files]\r\nwait=Tools\\nap300\r\n");
  const std::string folder = dir_ / "c";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const e2e::RunResult r = Brindlow();
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"nap300 start", "nap300 done"}));
}

}  // namespace
