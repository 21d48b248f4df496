/*
 * Moves chosen files from an unpacked folder into a new folder under the recovery root, named
 * after the archive and the local time. Nothing is moved unless that folder could be made.
 */
#include "launcher/components/archive_recovery.h"

#include "platform/file_ops.h"
#include "platform/program.h"
#include "platform/tree_beneath.h"

namespace launcher {

namespace {

constexpr char kRecovered[] = "Recovered";
constexpr int kMaxSameName = 1000;

// The folder for this recovery, named so that a user can tell them apart;
// ":" is left out as Windows names cannot hold it.
std::optional<std::string> MakeRecoveryFolder(const std::string& root, const std::string& archive_name,
                                              std::string* error) {
  std::string when = platform::LocalTimeText();
  for (char& c : when) {
    if (c == ':') c = '.';
  }
  std::string why;
  // A root left by an earlier recovery will do: the failure counts only if no folder stands there.
  if (!platform::MakeFolder(root, &why) && platform::StatusOf(root).kind != platform::EntryKind::kFolder) {
    *error = "cannot make the folder " + root + ": " + why;
    return std::nullopt;
  }
  const std::string stem = root + "/" + archive_name + " " + when;
  for (int n = 1; n <= kMaxSameName; ++n) {
    const std::string path = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
    if (platform::MakeFolder(path, &why)) return path;
    // A taken name leads on to " (2)", " (3)" and so forth. If nothing stands at the path, the
    // name was not the obstacle and further numbers would not help.
    if (platform::StatusOf(path).kind == platform::EntryKind::kMissing) break;
  }
  *error = "cannot make a folder in " + root + ": " + why;
  return std::nullopt;
}

}  // namespace

std::string RecoveryRoot(const std::string& own_folder) { return own_folder + "/" + kRecovered; }

std::optional<std::string> KeepChanges(const std::string& recovery_root, const std::string& archive_name,
                                       const std::string& unpacked, const std::vector<std::string>& paths,
                                       std::string* error) {
  std::optional<std::string> folder = MakeRecoveryFolder(recovery_root, archive_name, error);
  if (!folder) return std::nullopt;
  for (const std::string& path : paths) {
    std::string why;
    // One failed move does not stop the others, and the first message is kept. A returned folder
    // together with an error thus means that some files stayed behind.
    if (!platform::MoveBeneath(unpacked, path, *folder, &why) && error->empty()) *error = "cannot move " + why;
  }
  return folder;
}

}  // namespace launcher
