// Writing a game's archive anew with what its emulator changed. The new
// archive is written beside the old one under a temporary name, read back and
// compared with what was written, and only then put in the old one's place in
// one step. Until that step the old archive is never touched; after any
// failure it stays as it was and the temporary file is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_reader.h"
#include "launcher/components/archives/archive_unpack.h"
#include "platform/file_ops.h"
#include "platform/work_progress.h"

namespace launcher {

struct RewritePlan {
  std::string archive;            // host path, links resolved
  platform::FileStatus unpacked;  // the archive when it was unpacked
  ArchiveFormat format = ArchiveFormat::kOther;
  bool legacy = false;  // the plain zip form instead of the archive's own format
  std::string folder;   // where the entries were unpacked
  std::vector<UnpackedEntry> entries;
  std::vector<size_t> changed;     // entries whose unpacked file replaces their content
  std::vector<std::string> added;  // files below `folder` that join the archive
  // The file whose lock (platform::FileLock) makes the last check that the
  // archive is unchanged and the replacing one step for every run; "" when
  // nothing else writes the archive.
  std::string lock;
  // The user's own folder, where the temporary file beside the archive is
  // noted while it exists (see RewriteRecord); "" for no note.
  std::string records;
};

// For tests: asked before the steps "write", "verify", "lock" (before waiting
// for the lock) and "replace"; true makes that step fail.
using RewriteFault = std::function<bool(const std::string& step)>;

// Why the archive may not be replaced at all ("it is read-only", "it belongs
// to another user"); "" when it may.
std::string ReplaceRefusal(const std::string& archive);

// "" once the new archive is in place; else why not. A read-only archive, or
// one that belongs to another user (unless the owner can be kept), is not
// written. A request to end the program, or a cancel through `progress`,
// stops the work and leaves the archive as it was. `progress` counts the
// bytes written and then read back.
std::string RewriteArchive(const RewritePlan& plan, const RewriteFault& fault = {},
                           platform::WorkProgress* progress = nullptr);

// The bytes RewriteArchive will write and read back for `plan`.
uint64_t RewriteBytes(const RewritePlan& plan);

// Whether the archive is no longer the file that was unpacked (written or
// replaced since, or gone).
bool ArchiveChangedSince(const RewritePlan& plan);

}  // namespace launcher
