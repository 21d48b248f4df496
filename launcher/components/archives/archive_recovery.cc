#include "launcher/components/archives/archive_recovery.h"

#include "platform/file_ops.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/tree_beneath.h"
#include "platform/host_separators.h"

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
  if (!platform::MakeFolder(root, &why) && platform::StatusOf(root).kind != platform::EntryKind::kFolder) {
    *error = "cannot make the folder " + root + ": " + why;
    return std::nullopt;
  }
  const std::string stem = root + "/" + archive_name + " " + when;
  for (int n = 1; n <= kMaxSameName; ++n) {
    const std::string path = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
    if (platform::MakeFolder(path, &why)) return path;
    if (platform::StatusOf(path).kind == platform::EntryKind::kMissing) break;
  }
  *error = "cannot make a folder in " + root + ": " + why;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> KeepChanges(const std::string& unpack_folder, const std::string& archive,
                                       const std::string& content, const std::vector<std::string>& paths,
                                       std::string* error) {
  const std::string root = platform::HostParentFolder(unpack_folder) + "/" + kRecovered;
  const std::string name = archive.substr(archive.find_last_of(platform::kHostSeparators) + 1);
  std::optional<std::string> folder = MakeRecoveryFolder(root, name, error);
  if (!folder) return std::nullopt;
  for (const std::string& path : paths) {
    std::string why;
    if (!platform::MoveBeneath(content, path, *folder, &why) && error->empty()) *error = "cannot move " + why;
  }
  return folder;
}

}  // namespace launcher
