// Unpacking an opened archive into a folder of its own. Every entry is
// checked before anything of it is written: names that would leave the folder,
// links and special files are refused, and the entry count and unpacked size
// are bounded while unpacking, not taken from the headers' word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_limits.h"
#include "launcher/components/archives/archive_reader.h"
#include "platform/work_progress.h"

namespace launcher {

struct UnpackedEntry {
  std::string name;  // as stored in the archive
  std::string path;  // below the unpack folder, "/" between parts
  bool folder = false;
  uint64_t size = 0;  // bytes unpacked
  uint32_t crc = 0;   // CRC-32 of the bytes unpacked, to tell later whether the file changed
};

struct UnpackResult {
  bool ok = false;
  std::vector<UnpackedEntry> entries;  // in archive order
  std::string error;                   // completes "The archive <name> ..."
  bool cancelled = false;              // by the user, through `progress`
};

// `folder` exists and is empty. On failure it may hold part of the archive;
// nothing is ever written outside it. `progress`, when given, counts the
// bytes unpacked, and its cancel stops the work between pieces.
UnpackResult UnpackArchive(ArchiveReader& reader, const std::string& folder, const ArchiveLimits& limits,
                           platform::WorkProgress* progress = nullptr);

}  // namespace launcher
