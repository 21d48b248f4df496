// What libarchive does not tell about a zip archive, read from its central
// directory: each entry's name exactly as stored (bytes, a NUL included,
// which libarchive cuts at) with its UTF-8 flag, and the archive comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class InputFile;
}

namespace launcher {

// An entry's central directory record, with zip64 fields resolved: enough
// to copy the entry as stored and to list it again elsewhere.
struct ZipRecord {
  uint16_t made_by = 0;
  uint16_t needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  uint64_t offset = 0;  // of the local header
  uint16_t internal = 0;
  uint32_t external = 0;
  std::string extra;    // without its zip64 field
  std::string comment;  // the entry's own
};

struct ZipStoredName {
  std::string name;
  bool utf8 = false;  // general purpose flag bit 11
  ZipRecord record;
};

struct ZipDirectory {
  // In the order of their local headers, which is the order libarchive hands
  // the entries out in; of several records for one local header only the first.
  std::vector<ZipStoredName> entries;
  std::string comment;
  // Where the directory starts; every entry lies before it.
  uint64_t directory_at = 0;
};

// Exactly `size` bytes from `offset` of `in`; false when they are not all there.
bool ReadZipBytes(platform::InputFile& in, uint64_t offset, size_t size, std::string* out);

// The extra field `extra` without its zip64 field (id 1), and that field's
// values in *fields (as many as it holds, in its order).
std::string WithoutZip64Field(const std::string& extra, std::vector<uint64_t>* fields = nullptr);

// nullopt when the file has no central directory that can be read.
std::optional<ZipDirectory> ReadZipDirectory(const std::string& host_path);

}  // namespace launcher
