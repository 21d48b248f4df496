// Fuzzes opening and querying a Jet database file: the input is the file.
// It is opened and sent the queries the launcher sends, every value read;
// an unusable file must end in the engine's own errors, never in a crash, a
// hang or a read outside what the file holds. Mutations keep files of whole
// pages (see the custom mutator), since only those get past the first check.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "launcher/components/jet/jet_database_engine.h"
#include "platform/runtime_error.h"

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
  } catch (const platform::RuntimeError&) {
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
        } catch (const platform::RuntimeError&) {
        }
      }
    } catch (const platform::RuntimeError&) {
    }
  }
  return 0;
}
