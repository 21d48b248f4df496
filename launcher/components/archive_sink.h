// Where a rewritten archive goes, entry by entry: Begin, the data in pieces,
// End; Finish after the last entry. After any false the sink is unusable and
// *error says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace launcher {

struct SinkEntry {
  std::string name;  // as it will stand in the archive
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
  virtual bool Finish(std::string* error) = 0;
};

}  // namespace launcher
