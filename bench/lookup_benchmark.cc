// Micro-benchmarks of the game lookup on the 20,002-game fixture: opening the
// database, the launcher's file-name queries (first to fourth), loading the
// record by id, the LIKE matcher on its own, and decoding Jet 4 text. With
// --games200k=<file> (bench/run writes it) the file-name lookups run on that
// database too, and each database's worst lookup is set against reading its
// file once, as `cat file > /dev/null` does.
//   lookup_benchmark [--games200k=<file>] [Google Benchmark's options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_database_engine.h"
#include "launcher/components/jet/jet_text.h"
#include "launcher/components/jet/like_pattern.h"
#include "launcher/launcher.h"
#include "platform/file_stream.h"

namespace {

const std::string kBig = std::string(FIXTURES_DIR) + "/big.mdb";

const char kRecordColumns[] =
    "SELECT GA_Id, Comment, Control, Filename, FileToRun, FilenameIndex, FA, V_Comment, PlayersTo, PlayersFrom, "
    "V_PalNTSC, Zandrel, V_TrueDriveEmu FROM Games WHERE GA_Id = ";

std::unique_ptr<launcher::Database> OpenWithConfig(launcher::JetDatabaseEngine& engine,
                                                   const std::string& path = kBig) {
  std::unique_ptr<launcher::Database> db = engine.OpenDatabase(path);
  std::unique_ptr<launcher::Recordset> config = db->OpenRecordset("Config", launcher::kOpenSnapshot);
  benchmark::DoNotOptimize(config->Field("MajorVersion"));
  return db;
}

// The launcher's four queries in turn; the id found, or nullopt.
std::optional<int64_t> FindByFilename(launcher::Database& db, const std::string& fn) {
  const std::string escaped = launcher::EscapeLikeText(fn);
  const std::string queries[] = {
      "SELECT GA_Id FROM Games WHERE Filename = \"" + fn + "\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\" + escaped + "\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"" + escaped + ".*\"",
      "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\" + escaped + ".*\"",
  };
  for (const std::string& q : queries) {
    std::unique_ptr<launcher::Recordset> rs = db.OpenRecordset(q, launcher::kOpenSnapshot);
    if (!rs->Eof()) return rs->Field("GA_Id").AsInteger();
  }
  return std::nullopt;
}

void LoadRecord(launcher::Database& db, int64_t id) {
  std::unique_ptr<launcher::Recordset> rs =
      db.OpenRecordset(kRecordColumns + std::to_string(id), launcher::kOpenSnapshot);
  for (const char* f : {"Zandrel", "FileName", "FA", "FileToRun", "FilenameIndex", "Comment", "PlayersFrom",
                        "PlayersTo", "V_PalNTSC", "Control", "V_TrueDriveEmu", "V_Comment"}) {
    benchmark::DoNotOptimize(rs->Field(f));
  }
}

void BM_OpenDatabase(benchmark::State& state) {
  launcher::JetDatabaseEngine engine;
  for (auto _ : state) benchmark::DoNotOptimize(OpenWithConfig(engine));
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

void BM_LaunchById(benchmark::State& state) {
  launcher::JetDatabaseEngine engine;
  for (auto _ : state) {
    std::unique_ptr<launcher::Database> db = OpenWithConfig(engine);
    LoadRecord(*db, 20002);
  }
}
BENCHMARK(BM_LaunchById)->Unit(benchmark::kMillisecond);

// The name each case looks up, and which query finds it.
const std::vector<std::pair<const char*, const char*>> kNames = {
    {"Needle.adf", "query 1"},
    {"Haystack.adf", "query 2"},
    {"Needle", "query 3"},
    {"Haystack", "query 4"},
    {"Missing.adf", "none"},
};

void LaunchByFilename(benchmark::State& state, const std::string& path) {
  const auto& [name, label] = kNames[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::string(name) + ", " + label);
  launcher::JetDatabaseEngine engine;
  for (auto _ : state) {
    std::unique_ptr<launcher::Database> db = OpenWithConfig(engine, path);
    if (std::optional<int64_t> id = FindByFilename(*db, name)) LoadRecord(*db, *id);
  }
}

// The floor of a scan: the file read once from start to end, in pieces of
// 128 KB into one buffer, as `cat` reads it.
void ReadFileOnce(benchmark::State& state, const std::string& path) {
  constexpr size_t kPiece = 128 * 1024;
  std::unique_ptr<char[]> buffer(new char[kPiece]);
  for (auto _ : state) {
    std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path, nullptr);
    if (!file) {
      state.SkipWithError("cannot open the database");
      break;
    }
    uint64_t offset = 0;
    for (int64_t n; (n = file->ReadAt(offset, buffer.get(), kPiece)) > 0;) offset += static_cast<uint64_t>(n);
    benchmark::DoNotOptimize(buffer.get());
  }
}

struct GamesDatabase {
  std::string label;  // in the benchmarks' names
  std::string path;
};

std::vector<GamesDatabase> databases = {{"20000games", kBig}};

void RegisterPerDatabase() {
  for (const GamesDatabase& db : databases) {
    benchmark::RegisterBenchmark(("BM_ReadFileOnce/" + db.label).c_str(), ReadFileOnce, db.path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LaunchByFilename/" + db.label).c_str(), LaunchByFilename, db.path)
        ->DenseRange(0, static_cast<int>(kNames.size()) - 1)
        ->Unit(benchmark::kMillisecond);
  }
}

// Keeps every run's CPU time per iteration for the summary.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        cpu_ms_[run.benchmark_name()] = run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Each database's floor, its worst file-name lookup and their ratio.
  void PrintSummary() const {
    std::printf("\nFile-name lookup against reading the file once (CPU ms per iteration):\n");
    std::printf("%-12s %12s %14s %10s\n", "database", "read once", "worst lookup", "x floor");
    for (const GamesDatabase& db : databases) {
      const auto floor = cpu_ms_.find("BM_ReadFileOnce/" + db.label);
      double worst = 0;
      for (size_t i = 0; i < kNames.size(); ++i) {
        const auto run = cpu_ms_.find("BM_LaunchByFilename/" + db.label + "/" + std::to_string(i));
        if (run != cpu_ms_.end()) worst = std::max(worst, run->second);
      }
      if (floor == cpu_ms_.end() || floor->second <= 0 || worst <= 0) continue;
      std::printf("%-12s %12.3f %14.3f %10.2f\n", db.label.c_str(), floor->second, worst, worst / floor->second);
    }
  }

 private:
  std::map<std::string, double> cpu_ms_;
};

// The stored names of the table, read once.
const std::vector<std::string>& Filenames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 20000; ++i) {
      const int k = i - 1;
      static const char* const folders[] = {"Disks\\", "Set A\\", ""};
      static const char* const extensions[] = {".adf", ".d64", ".zip"};
      static const char* const publishers[] = {"Publisher", "Northwind Soft", "Pixel Forge", "Tin Can Games"};
      char buf[128];
      std::snprintf(buf, sizeof buf, "%sG%05d (%d)(%s)[a]%s", folders[k % 3], i, 1990 + k % 10,
                    publishers[(k / 9) % 4], extensions[(k / 3) % 3]);
      out.emplace_back(buf);
    }
    out.emplace_back("Needle.adf");
    out.emplace_back("Sub\\Haystack.adf");
    return out;
  }();
  return names;
}

const std::vector<const char*> kPatterns = {
    "*\\Haystack.adf",
    "Haystack.*",
    "*\\G19999 (1998)(Pixel Forge)[[]a].*",
    "*[!a-z]G1####*",
};

void BM_LikeOverTable(benchmark::State& state) {
  const char* text = kPatterns[static_cast<size_t>(state.range(0))];
  state.SetLabel(text);
  const std::optional<launcher::LikePattern> pattern = launcher::LikePattern::Compile(text);
  const std::vector<std::string>& names = Filenames();
  for (auto _ : state) {
    size_t hits = 0;
    for (const std::string& n : names) hits += pattern->Matches(n);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_LikeOverTable)->DenseRange(0, static_cast<int>(kPatterns.size()) - 1);

// Many stars over a long text that never matches: the matcher's worst case.
// The last character is not ASCII, so no quick check of the text's end
// turns it away.
void BM_LikeWorstCase(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  const std::optional<launcher::LikePattern> pattern = launcher::LikePattern::Compile("*a*a*a*a*a*a*a*a*\u00e9");
  for (auto _ : state) benchmark::DoNotOptimize(pattern->Matches(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LikeWorstCase)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

// Jet 4 text as Access stores it: "compressed" after FF FE, one byte per
// character from U+0001 to U+00FF, two for the others, a zero byte between.
std::string CompressedJet4Text(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  bool one_byte = true;
  for (char16_t c : text) {
    const bool small = c > 0 && c < 0x100;
    if (small != one_byte) {
      out += '\0';
      one_byte = small;
    }
    out += static_cast<char>(c & 0xFF);
    if (!one_byte) out += static_cast<char>(c >> 8);
  }
  return out;
}

// 200 memos of 2,000 characters: 0, Chinese with a space now and then
// (compressed, switching at each space); 1, the same as plain UTF-16; 2,
// ASCII file names (compressed).
void BM_DecodeJet4Text(benchmark::State& state) {
  const int64_t kind = state.range(0);
  state.SetLabel(kind == 0 ? "Chinese memos, compressed" : kind == 1 ? "Chinese memos, UTF-16" : "ASCII, compressed");
  uint32_t seed = 1;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::vector<std::string> memos;
  size_t bytes = 0;
  for (int m = 0; m < 200; ++m) {
    std::u16string text;
    for (int i = 0; i < 2000; ++i) {
      char16_t c = static_cast<char16_t>('a' + (next() >> 16) % 26);
      // No unit whose low byte is zero: Access would not store one in the two-byte form.
      if (kind != 2) c = (next() >> 16) % 12 == 0 ? u' ' : static_cast<char16_t>(0x4E01 + (next() >> 16) % 0x4FFE);
      if ((c & 0xFF) == 0) ++c;
      text += c;
    }
    memos.push_back(kind == 1 ? std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size())
                              : CompressedJet4Text(text));
    bytes += memos.back().size();
  }
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const std::string& memo : memos) launcher::AppendJet4Text(memo, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DecodeJet4Text)->DenseRange(0, 2);

}  // namespace

int main(int argc, char** argv) {
  // Our own option first, before Google Benchmark sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    constexpr const char kOption[] = "--games200k=";
    if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0) {
      databases.push_back({"200000games", argv[i] + sizeof kOption - 1});
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  RegisterPerDatabase();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  recorder.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
