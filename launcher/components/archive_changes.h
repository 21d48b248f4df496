// What a game's emulator changed in its unpacked folder: the archive's files
// whose content differs now (compared byte for byte with the archive, not by
// dates), and the files it added. A file it removed or replaced by something
// other than a plain file counts as unchanged, so the archive keeps it.
#pragma once

#include <string>
#include <vector>

#include "launcher/components/archive_unpack.h"

namespace launcher {

struct ArchiveChanges {
  bool ok = false;
  std::vector<size_t> changed;     // positions in the unpacked entries
  std::vector<std::string> added;  // paths below the folder, "/" between parts, sorted
  std::string error;               // completes "The archive <name> ..."
};

// `archive` is the unpacked archive (host path), `folder` where it went.
ArchiveChanges FindChanges(const std::string& archive, const std::string& folder,
                           const std::vector<UnpackedEntry>& entries);

}  // namespace launcher
