// Fuzzes opening and querying a Jet database file: the input is the file.
// It is opened and sent the queries the launcher sends, every value read;
// an unusable file must end in the engine's own errors, never in a crash, a
// hang or a read outside what the file holds. Then libmdb reads the same file
// in a child process; where it survives, every table both readers read whole
// must read alike. Mutations keep files of whole pages (see the custom
// mutator), since only those get past the first check.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "launcher/components/jet/jet_database_engine.h"
#include "launcher/runtime_error.h"
#include "tests/jet_oracle/jet_oracle.h"

namespace {

// The bytes as a file without touching the disk.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("fuzz.mdb", MFD_CLOEXEC)) {
    size_t done = 0;
    while (fd_ >= 0 && done < size) {
      const ssize_t n = write(fd_, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

const char* const kSources[] = {
    "Config",
    "Games",
    "SELECT GA_Id FROM Games WHERE Filename = \"Alpha.adf\"",
    "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\Beta.adf\"",
    "SELECT GA_Id FROM Games WHERE Filename LIKE \"Gamma.*\"",
    "SELECT GA_Id FROM Games WHERE Filename LIKE \"*\\Deep.*\"",
    "SELECT * FROM Games WHERE GA_Id = 10",
    "SELECT * FROM Games WHERE GA_Id = 2147483647",
    "SELECT GA_Id, Name FROM Games WHERE Name = \"Alpha\"",
};

const char* const kFields[] = {"GA_Id",       "Name",      "Filename",  "FileToRun",    "FilenameIndex",
                               "FA",          "Comment",   "V_Comment", "PlayersFrom",  "PlayersTo",
                               "V_PalNTSC",   "Control",   "Zandrel",   "V_TrueDriveEmu", "MajorVersion",
                               "MinorVersion", "OfficialUpdate"};

constexpr size_t kPage = 4096;

// libmdb's tables by name and page, each described as one text; nullopt when
// libmdb crashed, hung or failed on the way. It runs in a child, so that its
// known faults stay there.
std::optional<std::map<std::string, std::string>> LibmdbTables(const std::string& path) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(pipe_fds[0]);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL}) std::signal(sig, [](int) { _exit(3); });
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);  // libmdb's own complaints
    alarm(10);
    std::string out;
    for (const launcher::OracleTable& t : launcher::ReadWithLibmdb(path)) {
      const std::string key = t.name + "@" + std::to_string(t.page);
      const std::string text = launcher::DescribeTable(t);
      out += std::to_string(key.size()) + " " + key + std::to_string(text.size()) + " " + text;
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = write(pipe_fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string in;
  char buffer[65536];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    in.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::map<std::string, std::string> tables;
  size_t at = 0;
  auto next = [&](std::string& field) {
    const size_t space = in.find(' ', at);
    if (space == std::string::npos) return false;
    const size_t length = std::strtoul(in.c_str() + at, nullptr, 10);
    if (space + 1 + length > in.size()) return false;
    field = in.substr(space + 1, length);
    at = space + 1 + length;
    return true;
  };
  std::string key, text;
  while (at < in.size() && next(key) && next(text)) tables[key] = text;
  return tables;
}

// Whether a table has rows its page directories mark as deleted or moved:
// libmdb reads those marks the other way round.
bool HasMarkedRows(const uint8_t* data, size_t size, uint32_t table_page) {
  const bool jet3 = size > 0x14 && data[0x14] == 0;
  const size_t page_size = jet3 ? 2048 : 4096;
  const size_t row_count = jet3 ? 8 : 12;
  for (size_t p = 1; p < size / page_size; ++p) {
    const uint8_t* page = data + p * page_size;
    const uint32_t owner = page[4] | (page[5] << 8) | (page[6] << 16) | (static_cast<uint32_t>(page[7]) << 24);
    if (page[0] != 1 || owner != table_page) continue;
    const size_t rows = std::min<size_t>(page[row_count] | (page[row_count + 1] << 8), (page_size - row_count - 2) / 2);
    for (size_t r = 0; r < rows; ++r) {
      if (page[row_count + 3 + 2 * r] & 0xC0) return true;
    }
  }
  return false;
}

// Text either reader could not convert reads differently in each: '?' and
// U+FFFD in the hex of a description's names and values.
bool HasUnconvertedText(const std::string& description) {
  size_t start = 0;
  for (size_t i = 0; i <= description.size(); ++i) {
    const char c = i < description.size() ? description[i] : '\n';
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (hex) continue;
    for (size_t k = start; k + 1 < i; k += 2) {
      if (description.compare(k, 2, "3f") == 0) return true;
      if (k + 5 < i && description.compare(k, 6, "efbfbd") == 0) return true;
    }
    start = i + 1;
  }
  return false;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Equal, but for a Null of ours where libmdb has an empty value: for a column
// past the count a row states, libmdb takes the Null flag from beyond the
// row's null mask.
bool AlikeBarringMaskOverreads(const std::string& ours, const std::string& theirs) {
  const std::vector<std::string> a = Split(ours, '|'), b = Split(theirs, '|');
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !(a[i].starts_with("null") && b[i] == a[i].substr(4))) return false;
  }
  return true;
}

size_t RowCount(const std::string& description) {
  size_t rows = 0;
  for (size_t at = description.find("\nrow"); at != std::string::npos; at = description.find("\nrow", at + 1)) ++rows;
  return rows;
}

// Both readers on the file; a difference in a table both read whole stops
// the run.
void Compare(const uint8_t* data, size_t size, const std::string& path) {
  std::vector<launcher::OracleTable> ours;
  try {
    ours = launcher::ReadWithOurReader(path);
  } catch (const launcher::RuntimeError&) {
    return;
  }
  const std::optional<std::map<std::string, std::string>> theirs = LibmdbTables(path);
  if (!theirs) return;
  for (const launcher::OracleTable& t : ours) {
    const auto found = theirs->find(t.name + "@" + std::to_string(t.page));
    if (found == theirs->end() || HasMarkedRows(data, size, t.page)) continue;
    const std::string mine = launcher::DescribeTable(t);
    if (mine == found->second || HasUnconvertedText(mine) || HasUnconvertedText(found->second)) continue;
    // libmdb takes apart rows whose frame runs outside the row, as rows of
    // Nulls; the reader refuses them.
    if (RowCount(mine) != RowCount(found->second)) continue;
    if (AlikeBarringMaskOverreads(mine, found->second)) continue;
    std::fprintf(stderr, "the readers differ on table %s\n--- ours:\n", t.name.c_str());
    std::fwrite(mine.data(), 1, mine.size(), stderr);
    std::fprintf(stderr, "--- libmdb:\n");
    std::fwrite(found->second.data(), 1, found->second.size(), stderr);
    std::abort();
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Files of whole pages, damaged the way files get damaged: a few bytes or
// numbers of one page changed, or the file cut at a page boundary. Inserting
// or dropping single bytes, as the default mutations do, only ever makes a
// file of the wrong size, which is refused before anything is read.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  if (size < 2 * kPage) return LLVMFuzzerMutate(data, size, max_size);
  std::minstd_rand random(seed);
  const size_t pages = size / kPage;
  if (random() % 16 == 0) return kPage * (1 + random() % (pages - 1));
  // Page headers and row directories are where the numbers are.
  const size_t page = 1 + random() % (pages - 1);
  for (unsigned n = 1 + random() % 4; n > 0; --n) {
    const size_t at = page * kPage + (random() % 2 ? random() % 64 : random() % (kPage - 2));
    switch (random() % 6) {
      case 0: data[at] = static_cast<uint8_t>(random()); break;
      case 1: data[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
      case 2: data[at] = data[at + 1] = 0; break;
      case 3: data[at] = data[at + 1] = 0xFF; break;
      case 4: {
        const uint16_t small = static_cast<uint16_t>(random() % 4100);
        data[at] = static_cast<uint8_t>(small);
        data[at + 1] = static_cast<uint8_t>(small >> 8);
        break;
      }
      default: LLVMFuzzerMutate(data + page * kPage, kPage, kPage); break;
    }
  }
  return size - size % kPage;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemoryFile file(data, size);
  launcher::JetDatabaseEngine engine;
  std::unique_ptr<launcher::Database> db;
  try {
    db = engine.OpenDatabase(file.path());
  } catch (const launcher::RuntimeError&) {
    return 0;
  }
  for (const char* source : kSources) {
    try {
      std::unique_ptr<launcher::Recordset> rs = db->OpenRecordset(source, launcher::kOpenSnapshot);
      if (rs->Eof()) continue;
      rs->MoveFirst();
      for (const char* field : kFields) {
        try {
          (void)rs->Field(field);
        } catch (const launcher::RuntimeError&) {
        }
      }
    } catch (const launcher::RuntimeError&) {
    }
  }
  db.reset();
  if (size % kPage == 0) Compare(data, size, file.path());
  return 0;
}
