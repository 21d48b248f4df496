// What libarchive does not tell about a zip archive, read from its central
// directory: each entry's name exactly as stored (bytes, a NUL included,
// which libarchive cuts at) with its UTF-8 flag, and the archive comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct ZipStoredName {
  std::string name;
  bool utf8 = false;  // general purpose flag bit 11
};

struct ZipDirectory {
  // In the order of their local headers, which is the order libarchive hands
  // the entries out in; of several records for one local header only the first.
  std::vector<ZipStoredName> entries;
  std::string comment;
};

// nullopt when the file has no central directory that can be read.
std::optional<ZipDirectory> ReadZipDirectory(const std::string& host_path);

}  // namespace launcher
