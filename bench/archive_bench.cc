// The archive benchmark: unpacking a large zip archive and writing one
// changed file back into it, each without a progress box and with one that
// is shown from the start and reads the counters as often as the desktop box
// does. Rounds alternate the two so that load on a shared machine falls on
// both alike; prints the median wall and CPU time (all threads of the
// process, the box's included) of each and what the box costs. On a busy
// machine the CPU time is the fairer measure. Then the same write-back into a
// stored and a deflated zip made by the `zip` program, each next to `zip`
// adding the same changed file to a copy of that archive, with the ratio.
//   archive_bench [--megabytes N] [--rounds N (of writing back; four times as many of unpacking)]
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/process_timing.h"
#include "launcher/components/archives/test_archives.h"
#include "launcher/components/archives/unpacked_game.h"
#include "platform/progress_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Shown at once, polled like the desktop box.
class PollingDialog : public platform::Dialog {
 public:
  platform::DialogAnswer Show(const platform::MessageBox& box) override { return box.default_answer; }
  void ShowProgress(const platform::ProgressBox&, platform::WorkProgress& work) override {
    while (!work.WaitFinished(std::chrono::milliseconds(150))) {
      text_ = platform::ProgressAmount(work.done(), work.expected());
      ++polls_;
    }
  }
  std::chrono::milliseconds ProgressDelay() const override { return std::chrono::milliseconds(0); }
  long polls() const { return polls_; }

 private:
  std::string text_;
  long polls_ = 0;
};

// Never shows a box: the work runs as it would without one.
class QuietDialog : public platform::Dialog {
 public:
  platform::DialogAnswer Show(const platform::MessageBox& box) override { return box.default_answer; }
  std::chrono::milliseconds ProgressDelay() const override { return std::chrono::hours(1); }
};

// Text that deflates to about a third, like a game's data more or less.
std::string Data(size_t size, unsigned seed) {
  static const char* const kWords[] = {"level ", "sprite ", "sound ", "0x3f ", "score\n", "tile ", "map ", "!"};
  std::string data;
  data.reserve(size + 16);
  unsigned x = seed;
  while (data.size() < size) {
    x = x * 1103515245u + 12345u;
    data += kWords[(x >> 16) % 8];
    data += static_cast<char>('a' + (x >> 8) % 26);
  }
  data.resize(size);
  return data;
}

// Wall and CPU seconds since construction.
class Timer {
 public:
  Timer() : wall_(Clock::now()), cpu_(Cpu()) {}
  std::pair<double, double> Elapsed() const {
    return {std::chrono::duration<double>(Clock::now() - wall_).count(), Cpu() - cpu_};
  }

 private:
  static double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  Clock::time_point wall_;
  double cpu_;
};

struct Times {
  std::vector<double> wall, cpu;
  void Add(const Timer& timer) {
    const auto [w, c] = timer.Elapsed();
    wall.push_back(w);
    cpu.push_back(c);
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = 256;
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--megabytes")) megabytes = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::string root = (fs::temp_directory_path() / "archive-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  fs::create_directories(root + "/Games");
  fs::create_directories(root + "/Temp");
  const std::string archive = root + "/Games/Big.zip";
  std::vector<launcher::test::Entry> entries;
  for (unsigned i = 0; i < 4; ++i) {
    entries.push_back({"Disk" + std::to_string(i) + ".adf", Data(megabytes * 1024 * 1024 / 4, i)});
  }
  entries.push_back({"Save.dat", "save 0"});
  if (!launcher::test::WriteArchive(archive, "zip", entries)) {
    std::fprintf(stderr, "archive_bench: cannot write %s\n", archive.c_str());
    return 1;
  }
  entries.clear();

  auto unpack = [&](platform::Dialog* progress) {
    launcher::GameRequest request;
    request.file = launcher::FindGameFile(archive).value_or("");
    request.display = "C:\\Games\\Big.zip";
    request.temp_folder = root + "/Temp";
    request.temp_display = "C:\\Temp";
    launcher::UnpackOutcome outcome = launcher::UnpackedGame::Unpack(request, {}, progress);
    if (!outcome.game) {
      std::fprintf(stderr, "archive_bench: %s\n", outcome.error.c_str());
      exit(1);
    }
    return std::move(outcome.game);
  };
  Times unpack_plain, unpack_box, write_plain, write_box;
  long polls = 0;
  launcher::ReZipSettings settings;
  settings.games = launcher::kTrue;
  // Unpacking is quick beside writing back: more rounds of it alone.
  for (int round = 0; round < 4 * rounds; ++round) {
    for (bool box : {round % 2 == 0, round % 2 != 0}) {
      PollingDialog polling;
      Timer unpacking;
      unpack(box ? &polling : nullptr);
      (box ? unpack_box : unpack_plain).Add(unpacking);
      polls += polling.polls();
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (bool box : {round % 2 == 0, round % 2 != 0}) {
      PollingDialog polling;
      QuietDialog quiet;
      platform::Dialog* dialog = box ? static_cast<platform::Dialog*>(&polling) : &quiet;
      std::unique_ptr<launcher::UnpackedGame> game = unpack(nullptr);
      std::ofstream(game->folder() + "/Save.dat", std::ios::binary) << "save " << round * 2 + box;
      Timer writing;
      const std::string error = game->WriteBack(settings, *dialog);
      (box ? write_box : write_plain).Add(writing);
      if (!error.empty()) {
        std::fprintf(stderr, "archive_bench: %s\n", error.c_str());
        return 1;
      }
      polls += polling.polls();
    }
  }

  // The `zip` program's archives: sizes and checksums in the local headers.
  const std::string zip_program = "/usr/bin/zip";
  const std::string sources = root + "/Sources";
  fs::create_directories(sources);
  std::vector<std::string> zip_args = {"-q", "-X", "-r"};
  for (unsigned i = 0; i < 4; ++i) {
    const std::string name = "Disk" + std::to_string(i) + ".adf";
    std::ofstream(sources + "/" + name, std::ios::binary) << Data(megabytes * 1024 * 1024 / 4, i);
    zip_args.push_back(name);
  }
  std::ofstream(sources + "/Save.dat", std::ios::binary) << "save 0";
  zip_args.push_back("Save.dat");
  struct ZipCase {
    const char* name;
    const char* level;
    std::string archive;
    Times ours, zip;
  };
  ZipCase cases[] = {{"stored", "-0", root + "/Games/Stored.zip", {}, {}},
                     {"deflated", "-6", root + "/Games/Deflated.zip", {}, {}}};
  for (ZipCase& c : cases) {
    std::vector<std::string> args = zip_args;
    args.insert(args.begin() + 1, c.level);
    args.insert(args.begin() + 2, c.archive);
    if (bench::RunOnce({zip_program, args, sources, {}}, 600000).exit_code != 0) {
      std::fprintf(stderr, "archive_bench: %s cannot make %s (install it: scripts/install-deps bench)\n",
                   zip_program.c_str(), c.archive.c_str());
      return 1;
    }
  }
  fs::remove_all(sources);
  for (int round = 0; round < rounds; ++round) {
    for (ZipCase& c : cases) {
      const std::string pristine = c.archive + ".pristine";
      fs::copy_file(c.archive, pristine, fs::copy_options::overwrite_existing);
      launcher::GameRequest request;
      request.file = launcher::FindGameFile(c.archive).value_or("");
      request.display = "C:\\Games\\Big.zip";
      request.temp_folder = root + "/Temp";
      request.temp_display = "C:\\Temp";
      launcher::UnpackOutcome outcome = launcher::UnpackedGame::Unpack(request, {});
      if (!outcome.game) {
        std::fprintf(stderr, "archive_bench: %s\n", outcome.error.c_str());
        return 1;
      }
      std::ofstream(outcome.game->folder() + "/Save.dat", std::ios::binary) << "save " << round + 1;
      QuietDialog quiet;
      Timer writing;
      const std::string error = outcome.game->WriteBack(settings, quiet);
      c.ours.Add(writing);
      if (!error.empty()) {
        std::fprintf(stderr, "archive_bench: %s\n", error.c_str());
        return 1;
      }
      // The same change by `zip`, into the archive as it was.
      fs::rename(pristine, c.archive);
      const bench::Sample by_zip =
          bench::RunOnce({zip_program, {"-q", "-X", c.archive, "Save.dat"}, outcome.game->folder(), {}}, 600000);
      if (by_zip.exit_code != 0) {
        std::fprintf(stderr, "archive_bench: zip failed (%d)\n", by_zip.exit_code);
        return 1;
      }
      c.zip.wall.push_back(by_zip.wall_ms / 1000);
      c.zip.cpu.push_back(by_zip.cpu_ms / 1000);
    }
  }
  fs::remove_all(root);

  std::printf("%zu MB zip archive (4 files and a save), %d rounds of unpacking and %d of writing back, medians; %ld "
              "polls of the box in all\n\n",
              megabytes, 4 * rounds, rounds, polls);
  std::printf("| work | wall s without box | with box | cost | CPU s without box | with box | cost |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  const std::tuple<const char*, const Times*, const Times*> rows[] = {
      {"unpack", &unpack_plain, &unpack_box}, {"write back one file", &write_plain, &write_box}};
  for (const auto& [name, plain, box] : rows) {
    const double wall[] = {Median(plain->wall), Median(box->wall)};
    const double cpu[] = {Median(plain->cpu), Median(box->cpu)};
    std::printf("| %s | %.3f | %.3f | %+.1f%% | %.3f | %.3f | %+.1f%% |\n", name, wall[0], wall[1],
                (wall[1] / wall[0] - 1) * 100, cpu[0], cpu[1], (cpu[1] / cpu[0] - 1) * 100);
  }
  std::printf("\nWriting one changed file back into the %zu MB zip made by `zip`, next to `zip` adding it (%d rounds, "
              "medians; ours syncs the new archive before it replaces the old, `zip` does not):\n\n",
              megabytes, rounds);
  std::printf("| zip archive | wall s | CPU s | `zip` wall s | `zip` CPU s | x `zip` wall | x `zip` CPU |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const ZipCase& c : cases) {
    const double wall = Median(c.ours.wall), cpu = Median(c.ours.cpu);
    const double zip_wall = Median(c.zip.wall), zip_cpu = Median(c.zip.cpu);
    std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f |\n", c.name, wall, cpu, zip_wall, zip_cpu,
                wall / zip_wall, cpu / zip_cpu);
  }
  return 0;
}
