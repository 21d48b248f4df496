// What a game's emulator changed in its unpacked folder: the archive's files
// whose content differs now (compared byte for byte with the archive, not by
// dates), and the files it added. A file it removed or replaced by something
// other than a plain file counts as unchanged, so the archive keeps it; one
// it left unreadable counts as changed, so that it is never passed over. A
// file in the place of an archive's folder is added, and so is what could not
// be looked into. Links the emulator made are never followed, at any level of
// the folder.
#pragma once

#include <string>
#include <vector>

#include "launcher/components/archives/archive_unpack.h"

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

// The same, measured against the files as they were unpacked (sizes and
// checksums) instead of the archive: for when the archive changed since and
// only this run's own changes are wanted. Never fails.
ArchiveChanges ChangesSinceUnpacked(const std::string& folder, const std::vector<UnpackedEntry>& entries);

// Which of `entries` the files `added` take the place of: a file now a
// folder that holds one of them, and a folder now one of them, with all that
// was in it. By position in `entries`.
std::vector<bool> ReplacedByAdded(const std::vector<UnpackedEntry>& entries, const std::vector<std::string>& added);

// The files below `folder` that the archive does not hold as they are now,
// for when the entries it was unpacked with are not known (a run that ended
// before writing back) or the archive changed since: files whose archive
// entry differs or is missing. Every file when the archive cannot be read.
// Sorted.
std::vector<std::string> FilesNotInArchive(const std::string& archive, const std::string& folder);

}  // namespace launcher
