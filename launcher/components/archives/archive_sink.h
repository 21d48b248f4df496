// Where a rewritten archive goes, entry by entry: Begin, the data in pieces,
// End; Finish after the last entry. After any false the sink is unusable and
// *error says why. A zip's names are written as the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace launcher {

struct SinkEntry {
  std::string name;  // as it will stand in the archive
  // A zip entry written back: its stored UTF-8 flag, kept as it was, and its
  // name is kept byte for byte. Unset for any other name: a zip then flags it
  // when it is UTF-8 beyond ASCII (ZipNameIsUtf8).
  std::optional<bool> zip_utf8;
  bool folder = false;
  uint64_t size = 0;     // exact, for files
  int64_t modified = 0;  // seconds since the epoch
  uint32_t permissions = 0644;
};

class ArchiveSink {
 public:
  virtual ~ArchiveSink() = default;
  virtual bool Begin(const SinkEntry& entry, std::string* error) = 0;
  virtual bool Write(const char* data, size_t size, std::string* error) = 0;
  virtual bool End(std::string* error) = 0;
  // `comment` is the zip archive comment; other formats have none.
  virtual bool Finish(const std::string& comment, std::string* error) = 0;
};

}  // namespace launcher
