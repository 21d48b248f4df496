#include "launcher/components/archives/leftover_folders.h"

#include <vector>

#include "launcher/components/archives/archive_changes.h"
#include "launcher/components/archives/archive_recovery.h"
#include "launcher/components/archives/unpack_folder.h"
#include "platform/file_ops.h"

namespace launcher {

namespace {

constexpr char kNotWrittenBack[] = "the run that unpacked it ended without writing back";

}  // namespace

void ClearLeftoverFolders(const std::string& temp_host) {
  for (const LeftoverFolder& leftover : FindLeftoverFolders(temp_host)) {
    // A folder whose archive was never wholly unpacked held no game yet.
    if (!leftover.archive.empty()) {
      const std::string content = leftover.path + "/game";
      std::vector<std::string> changed = FilesNotInArchive(leftover.archive, content);
      if (!changed.empty()) {
        std::string error;
        // Kept for a later try when the changes cannot be moved.
        if (!KeepChanges(leftover.path, leftover.archive, content, changed, kNotWrittenBack, &error) ||
            !error.empty()) {
          continue;
        }
      }
    }
    platform::RemoveTree(leftover.path);
  }
}

}  // namespace launcher
