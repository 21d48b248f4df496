// The launch benchmark: the built programs as a frontend starts them, side by
// side in one run. Stages a program folder with Quorvel, the 20,002-game
// database and a do-nothing emulator, then times lookups by id and by file
// name against starting the do-nothing program directly (the floor) and one
// mdb-export of the table; the launch by id with the game among 2, 20,000
// and 100,000 files, with the system calls each makes; and the CPU Brindlow
// spends waiting 3 s for a sleeping program. Prints a table with ratios and how each target fares.
//   launch_bench --bin <build dir> --fixtures <fixtures dir> [--rounds N] [--wait-runs N]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/process_timing.h"
#include "platform/files.h"
#include "platform/program_search.h"
#include "platform/test_folder.h"

namespace {

namespace fs = std::filesystem;

// One limit for each run here, from the empty program to a launch under strace and the 3 s wait,
// so it has to stay well above the slowest of them.
constexpr int kTimeoutMs = 60000;

// The two folders have no default and must be given; the counts fall back to these values.
struct Options {
  std::string bin;
  std::string fixtures;
  int rounds = 30;
  int wait_runs = 2;
};

// Reads name and value pairs; an unknown name gives nullopt, which main turns into the usage text
// and exit code 2.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--bin") {
      o.bin = value;
    } else if (name == "--fixtures") {
      o.fixtures = value;
    } else if (name == "--rounds") {
      // Text that is no number reads as 0 and becomes 1, so each case has at least one sample for
      // its median.
      o.rounds = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--wait-runs") {
      // Zero is allowed here: main then leaves out the Brindlow part.
      o.wait_runs = std::max(0, std::atoi(value.c_str()));
    } else {
      return std::nullopt;
    }
  }
  // An even argc means an option without its value: with argc 6 the loop reads the pairs at 1 and
  // 3 and stops, leaving argument 5 unread.
  if (argc % 2 == 0 || o.bin.empty() || o.fixtures.empty()) return std::nullopt;
  return o;
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before a program is started on it.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Gives an empty string when the file cannot be opened, so Check can print a log that was never
// written.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permissions replace the whole mode: the copy can be read, written and run by its owner
// whatever mode the source had.
void CopyProgram(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all);
}

// One row of the table: a command, the exit code that counts as success and the samples gathered
// for it.
struct Case {
  Case(std::string label, bench::Command command, int expected_exit = 0)
      : label(std::move(label)), command(std::move(command)), expected_exit(expected_exit) {}

  std::string label;
  bench::Command command;
  int expected_exit;
  // Filled one per round, in the order of the rounds; the run made by Check is not among them.
  std::vector<bench::Sample> samples;

  // Builds a new list on each call, which leaves the samples themselves in their order whatever is
  // done to the result.
  std::vector<double> Wall() const {
    std::vector<double> out;
    for (const bench::Sample& s : samples) out.push_back(s.wall_ms);
    return out;
  }
  std::vector<double> Cpu() const {
    std::vector<double> out;
    for (const bench::Sample& s : samples) out.push_back(s.cpu_ms);
    return out;
  }
};

// The program folder a frontend would start Quorvel in.
void StageLauncher(const Options& o, const std::string& bin, const fs::path& stage) {
  // The stage has to be a fresh folder: the programs overwrite older copies, but copying the
  // database throws if Big.mdb is already there.
  CopyProgram(fs::path(bin) / "Quorvel", stage / "Quorvel");
  CopyProgram(fs::path(o.bin) / "idle_program", stage / "idle_program");
  fs::create_directories(stage / "Big");
  fs::copy_file(fs::path(o.fixtures) / "big.mdb", stage / "Big/Big.mdb");
  WriteText(stage / "Big/Paths.ini", "[Games]\r\n1=Games\r\n");
  WriteText(stage / "Big/Emulators.ini",
            "[Emulators]\r\nDefault=0\r\n[Emulator0]\r\nName=Idle\r\nProgram=.\\idle_program\r\n"
            "Arguments=\"%ROM%\"\r\n");
  WriteText(stage / "Vantorra.ini", "[Paths]\r\nTembrel=Tembrel\r\n");
  fs::create_directories(stage / "Tembrel");
  // One game file directly in Games and two in a folder below it, so that launches can be tried at
  // both depths; Crowd later fills the lower one.
  WriteText(stage / "Games/Needle.adf", "needle");
  WriteText(stage / "Games/Sub/Haystack.adf", "haystack");
  WriteText(stage / "Games/Sub/Other.adf", "other");
}

// A whole system's collection in one folder: `count` files beside the game,
// the two staged ones included.
void Crowd(const fs::path& stage, int count) {
  // Counting starts at 2 for the two files StageLauncher put there: a count of 20,000 writes
  // Filler 2 to Filler 19999, which is 19,998 files and makes 20,000 in all.
  for (int i = 2; i < count; ++i) WriteText(stage / ("Games/Sub/Filler " + std::to_string(i) + ".adf"), "");
}

// The system calls one launch makes, all of them and those on the game's
// folder, counted by strace with descriptors shown as paths.
struct CallCount {
  long all = 0;
  long on_game_folder = 0;
};

// Runs the command once more under strace and counts the lines of its log. The command must have
// its folder set, as the game folder's path is built from it. Gives nullopt if the traced run ends
// with anything but 0, so it suits only cases expected to succeed.
std::optional<CallCount> CountCalls(const std::string& strace, const bench::Command& command, const fs::path& log) {
  bench::Command traced{strace, {"-f", "-y", "-qq", "-o", log.string(), command.program}, command.folder, {}};
  // The program's own arguments must come after its name, which ends strace's list; put earlier
  // they would be read as options of strace.
  traced.args.insert(traced.args.end(), command.args.begin(), command.args.end());
  if (bench::RunOnce(traced, kTimeoutMs).exit_code != 0) return std::nullopt;
  const std::string game_folder = (fs::path(command.folder) / "Games").string();
  CallCount count;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Notes about exits and signals are no system calls.
    if (line.find("+++ exited") != std::string::npos || line.find("--- SIG") != std::string::npos) continue;
    ++count.all;
    // The emulator runs in the game's folder: its relative calls name it too.
    const size_t cwd = line.find("AT_FDCWD<");
    // Drops the working directory strace adds, up to the closing bracket:
    // AT_FDCWD</stage/Games/Sub>, "/etc/passwd" keeps only the second path and is not counted. A
    // call that names the game folder in its own path still is.
    if (cwd != std::string::npos) line.erase(cwd, line.find('>', cwd) - cwd);
    if (line.find(game_folder) != std::string::npos) ++count.on_game_folder;
  }
  return count;
}

// One run of each case before timing: a benchmark of failing runs would
// measure nothing.
bool Check(Case& c, const fs::path& log) {
  // This sample is thrown away; the run also warms the file caches, so the first timed round does
  // not pay for reading the programs from disk.
  const bench::Sample s = bench::RunOnce(c.command, kTimeoutMs);
  if (s.exit_code != c.expected_exit) {
    std::fprintf(stderr, "launch_bench: %s ended with %d, expected %d\n", c.label.c_str(), s.exit_code,
                 c.expected_exit);
    if (!log.empty()) std::fprintf(stderr, "%s", ReadText(log).c_str());
    return false;
  }
  return true;
}

// The ratios use median wall time: 3.0 ms over a floor of 1.5 ms prints 2.0. A floor of 0 prints
// 0.0, and an export time of 0, meaning mdb-export was not run, prints a dash.
void PrintRow(const Case& c, double floor_ms, double export_ms) {
  const double wall = bench::Median(c.Wall());
  std::printf("| %-50s | %8.2f | %8.2f | %7.2f | %8.1f |", c.label.c_str(), wall, bench::Minimum(c.Wall()),
              bench::Median(c.Cpu()), floor_ms > 0 ? wall / floor_ms : 0.0);
  if (export_ms > 0) {
    std::printf(" %9.3f |\n", wall / export_ms);
  } else {
    std::printf(" %9s |\n", "-");
  }
}

// The launcher's cases of one build; the index of the first of them.
struct LauncherRows {
  // Positions rather than pointers, since the vector may move its cases as more are added. The
  // lookups from first_lookup to last_lookup must stay next to each other, for PrintTargets walks
  // that range.
  size_t startup, by_id, first_lookup, last_lookup;
};

// Stages the folder at once but runs nothing; the commands wait in the list for main.
LauncherRows AddLauncherCases(const Options& o, const std::string& bin, const fs::path& stage,
                              std::vector<Case>& cases) {
  StageLauncher(o, bin, stage);
  const std::string quorvel = (stage / "Quorvel").string();
  LauncherRows rows;
  rows.startup = cases.size();
  // The missing database makes exit code 1 the expected result, and the run stops before any
  // lookup; PrintTargets takes its time as the start-up share.
  cases.emplace_back("Quorvel start-up only (database missing)",
                     bench::Command{quorvel, {"db=Nope", "id=1"}, stage, {}}, 1);
  // The launch by id is also the first of the lookups. With two floors ahead in the list, start-up
  // is case 2, by id 3 and the last lookup 5.
  rows.by_id = rows.first_lookup = cases.size();
  cases.emplace_back("Quorvel id=20002 (primary key)",
                     bench::Command{quorvel, {"db=Big", "id=20002", "wait=1"}, stage, {}});
  cases.emplace_back("Quorvel fn=Needle.adf (query 1)",
                     bench::Command{quorvel, {"db=Big", "fn=Needle.adf", "wait=1"}, stage, {}});
  rows.last_lookup = cases.size();
  cases.emplace_back("Quorvel fn=Haystack.adf (query 2)",
                     bench::Command{quorvel, {"db=Big", "fn=Haystack.adf", "wait=1"}, stage, {}});
  return rows;
}

// Judges medians against fixed limits and only prints the verdicts; a missed target does not
// change the exit code.
void PrintTargets(const std::vector<Case>& cases, const LauncherRows& rows, double floor_ms, double export_ms,
                  double wait_floor_cpu_ms) {
  double worst = 0, worst_lookup = 0;
  const double startup = bench::Median(cases[rows.startup].Wall());
  // With medians of 2.0 ms for start-up and 3.0, 3.3 and 3.6 for the lookups, worst becomes 3.6
  // and worst_lookup 1.6.
  for (size_t k = rows.first_lookup; k <= rows.last_lookup; ++k) {
    worst = std::max(worst, bench::Median(cases[k].Wall()));
    worst_lookup = std::max(worst_lookup, bench::Median(cases[k].Wall()) - startup);
  }
  const double by_id = bench::Median(cases[rows.by_id].Wall());
  std::printf("\nTargets:\n");
  // Without mdb-export the time is 0, and both lines that divide by it are left out.
  if (export_ms > 0) {
    std::printf("  worst launch / mdb-export             = %.3f    (target < 0.100: %s)\n", worst / export_ms,
                worst / export_ms < 0.1 ? "met" : "NOT met");
    std::printf("  worst launch less start-up / export   = %.3f    (the lookup's own share)\n",
                worst_lookup / export_ms);
  }
  std::printf("  launch by id - floor                  = %.2f ms (target <= 2 ms: %s)\n", by_id - floor_ms,
              by_id - floor_ms <= 2 ? "met" : "NOT met");
  // The range behind worst includes the launch by id, so this ratio cannot fall below 1; medians
  // of 3.6 and 3.0 give 1.20, which meets the target.
  std::printf("  worst by name / by id                 = %.2f    (target <= 1.3: %s)\n", worst / by_id,
              worst / by_id <= 1.3 ? "met" : "NOT met");
  // CPU time counts waited-for children, so the emulator's share is in both figures; taking off
  // the floor that starts and waits leaves what the launcher itself adds.
  const double id_cpu = bench::Median(cases[rows.by_id].Cpu()) - wait_floor_cpu_ms;
  std::printf("  by id CPU - start-and-wait CPU        = %.2f ms (target <= 1.5 ms: %s)\n", id_cpu,
              id_cpu <= 1.5 ? "met" : "NOT met");
}

// A folder size and the position of its launch in the list of cases.
struct Crowded {
  int files;
  size_t row;
};

// The game among many: time against the launch among 2, and the system
// calls each makes, which must not grow with the folder.
void PrintCrowded(const std::vector<Case>& cases, const LauncherRows& rows, const std::vector<Crowded>& crowded,
                  const fs::path& log) {
  const Case& base = cases[rows.by_id];
  const std::optional<std::string> strace =
      platform::FindOnPath({"strace"}, [](const std::string& candidate) { return platform::FileExists(candidate); });
  std::printf("\nGame folder size (launch by id; system calls counted by strace, one run):\n");
  // A ratio of 0 marks the base row, which has nothing to be compared with. The strace run comes
  // after all timed rounds, so its slowdown is in no sample.
  auto row = [&](const std::string& label, const Case& c, double ratio) {
    std::printf("  %-22s wall %7.2f ms, CPU %6.2f ms", label.c_str(), bench::Median(c.Wall()), bench::Median(c.Cpu()));
    if (ratio > 0) std::printf(", %.2fx the 2-file CPU (target <= 1.10: %s)", ratio, ratio <= 1.10 ? "met" : "NOT met");
    if (strace) {
      // If the traced run fails, the row keeps its times and ends without counts.
      if (const std::optional<CallCount> calls = CountCalls(*strace, c.command, log)) {
        std::printf("; %ld calls, %ld on the game folder", calls->all, calls->on_game_folder);
      }
    }
    std::printf("\n");
  };
  row("2 files", base, 0);
  for (const Crowded& c : crowded) {
    // Compares CPU rather than wall time: 3.3 ms against 3.0 for two files is 1.10 and just meets
    // the target.
    row(std::to_string(c.files) + " files", cases[c.row], bench::Median(cases[c.row].Cpu()) / bench::Median(base.Cpu()));
  }
  if (!strace) std::printf("  (strace not found: Debian package strace)\n");
}

// CPU Brindlow spends waiting 3 s for a sleeping program, less the sleeper's own.
int MeasureWaiting(const Options& o, const std::string& bin, const fs::path& folder) {
  CopyProgram(fs::path(bin) / "Brindlow", folder / "Brindlow");
  CopyProgram(fs::path(o.bin) / "napper", folder / "nap3000");
  WriteText(folder / "Brindlow.ini", "[Files]\r\nwait=nap3000\r\n");
  // Both commands get the same variable, so the sleeper does the same work alone as it does under
  // Brindlow.
  const std::string note = "FAKE_INTERPRETER_LOG=" + (folder / "naps.log").string();
  Case waiting("Brindlow waiting for nap3000", {(folder / "Brindlow").string(), {}, folder.string(), {note}});
  Case sleeper("nap3000 alone", {(folder / "nap3000").string(), {}, folder.string(), {note}});
  // The two take turns, so that a change in the machine's load touches both.
  for (int i = 0; i < o.wait_runs; ++i) {
    waiting.samples.push_back(bench::RunOnce(waiting.command, kTimeoutMs));
    sleeper.samples.push_back(bench::RunOnce(sleeper.command, kTimeoutMs));
  }
  for (const bench::Sample& s : waiting.samples) {
    if (s.exit_code != 0) {
      std::fprintf(stderr, "launch_bench: Brindlow ended with %d\n", s.exit_code);
      return 1;
    }
  }
  const double total = bench::Median(waiting.Cpu());
  // Brindlow's CPU time includes the child it waited for: 9.0 ms in all less 1.5 for the sleeper
  // alone leaves 7.5, the figure held against the target.
  const double own = total - bench::Median(sleeper.Cpu());
  std::printf("  Brindlow waiting 3 s: wall %.0f ms; CPU %.1f ms, %.1f ms of it the sleeper's"
              " (target < 20 ms: %s)\n",
              bench::Median(waiting.Wall()), own, total - own, own < 20 ? "met" : "NOT met");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> parsed = ParseOptions(argc, argv);
  if (!parsed) {
    std::fprintf(stderr,
                 "usage: launch_bench --bin <build dir> --fixtures <fixtures dir> [--rounds N] [--wait-runs N]\n");
    return 2;
  }
  const Options& o = *parsed;
  const platform::TestFolder folder;
  const fs::path temp_path = folder.path();

  // The order matters: the direct floor must be first and mdb-export, if found, last, because
  // their medians are later read from the two ends of the list.
  std::vector<Case> cases;
  // Only the path is stored here; the program is copied to it before the first run.
  cases.emplace_back("floor: do-nothing program started directly",
                     bench::Command{(temp_path / "idle_program").string(), {}, "", {}});
  CopyProgram(fs::path(o.bin) / "idle_program", temp_path / "idle_program");
  CopyProgram(fs::path(o.bin) / "start_and_wait", temp_path / "start_and_wait");
  const size_t wait_floor = cases.size();
  cases.emplace_back("floor: starts the do-nothing program and waits",
                     bench::Command{(temp_path / "start_and_wait").string(),
                                    {(temp_path / "idle_program").string()}, "", {}});
  const LauncherRows rows = AddLauncherCases(o, o.bin, temp_path / "launcher", cases);
  // The same launch with the game among 20,000 and 100,000 others: it
  // should cost what the launch among 2 costs.
  std::vector<Crowded> crowded;
  // Each size gets a complete stage of its own, so the launches differ in the number of files and
  // not in programs or settings.
  for (int files : {20000, 100000}) {
    const fs::path stage = temp_path / ("crowded-" + std::to_string(files));
    StageLauncher(o, o.bin, stage);
    Crowd(stage, files);
    crowded.push_back({files, cases.size()});
    cases.emplace_back("Quorvel id=20002, game folder of " + std::to_string(files) + " files",
                       bench::Command{(stage / "Quorvel").string(), {"db=Big", "id=20002", "wait=1"}, stage, {}});
  }
  const std::optional<std::string> mdb_export =
      platform::FindOnPath({"mdb-export"}, [](const std::string& candidate) { return platform::FileExists(candidate); });
  if (mdb_export) {
    cases.emplace_back("mdb-export big.mdb Games (reference)",
                       bench::Command{*mdb_export, {(fs::path(o.fixtures) / "big.mdb").string(), "Games"}, "", {}});
  }

  for (Case& c : cases) {
    // The floors and mdb-export have no folder and so no log to show; a launch that fails prints
    // the Quorvel.log of its own stage.
    const fs::path log = c.command.folder.empty() ? fs::path() : fs::path(c.command.folder) / "Quorvel.log";
    if (!Check(c, log)) return 1;
  }
  // Rounds interleave the cases, so a burst of load on a shared machine
  // falls on all of them alike.
  for (int round = 0; round < o.rounds; ++round) {
    for (size_t k = 0; k < cases.size(); ++k) {
      // Each round starts one case further on, so none keeps the first place: with nine cases,
      // round 1 runs 1 to 8 and then 0.
      Case& c = cases[(k + static_cast<size_t>(round)) % cases.size()];
      c.samples.push_back(bench::RunOnce(c.command, kTimeoutMs));
    }
  }

  const double floor_ms = bench::Median(cases[0].Wall());
  // Relies on mdb-export having been added last; 0 stands for its absence in PrintRow and
  // PrintTargets.
  const double export_ms = mdb_export ? bench::Median(cases.back().Wall()) : 0;
  std::printf("Launch, median of %d interleaved rounds (CPU = user + system, with waited-for children)\n\n",
              o.rounds);
  std::printf("| %-50s | %8s | %8s | %7s | %8s | %9s |\n", "case", "wall ms", "min ms", "CPU ms", "x floor",
              "/ export");
  // Each rule is two wider than its column, for the spaces beside the bars.
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(52, '-').c_str(), std::string(10, '-').c_str(),
              std::string(10, '-').c_str(), std::string(9, '-').c_str(), std::string(10, '-').c_str(),
              std::string(11, '-').c_str());
  for (const Case& c : cases) PrintRow(c, floor_ms, export_ms);
  if (!mdb_export) std::printf("\n(mdb-export not found: Debian package mdbtools)\n");

  PrintTargets(cases, rows, floor_ms, export_ms, bench::Median(cases[wait_floor].Cpu()));
  PrintCrowded(cases, rows, crowded, temp_path / "strace.log");
  if (o.wait_runs > 0) {
    std::printf("\nBrindlow, median of %d runs:\n", o.wait_runs);
    if (MeasureWaiting(o, o.bin, temp_path / "runner") != 0) return 1;
  }
  return 0;
}
