#include "launcher/components/archives/archive_recovery.h"

#include "platform/file_ops.h"
#include "platform/file_stream.h"
#include "platform/host_path.h"
#include "platform/program.h"
#include "platform/tree_beneath.h"
#include "platform/host_separators.h"

namespace launcher {

namespace {

constexpr char kRecovered[] = "Recovered";
constexpr int kMaxSameName = 1000;
constexpr char kNoteSuffix[] = ".txt";
constexpr char kNoteTitle[] = "Files Quorvel kept because they could not be written back into their archive";

// The folder for this recovery, named so that a user can tell them apart;
// ":" is left out as Windows names cannot hold it. A name whose note is
// taken is passed over too.
std::optional<std::string> MakeRecoveryFolder(const std::string& root, const std::string& archive_name,
                                              const std::string& when, std::string* error) {
  std::string stamp = when;
  for (char& c : stamp) {
    if (c == ':') c = '.';
  }
  std::string why;
  if (!platform::MakeFolder(root, &why) && platform::StatusOf(root).kind != platform::EntryKind::kFolder) {
    *error = "cannot make the folder " + root + ": " + why;
    return std::nullopt;
  }
  const std::string stem = root + "/" + archive_name + " " + stamp;
  for (int n = 1; n <= kMaxSameName; ++n) {
    const std::string path = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
    if (platform::StatusOf(path + kNoteSuffix).kind != platform::EntryKind::kMissing) continue;
    if (platform::MakeFolder(path, &why)) return path;
    if (platform::StatusOf(path).kind == platform::EntryKind::kMissing) break;
  }
  *error = "cannot make a folder in " + root + ": " + why;
  return std::nullopt;
}

// Without it, kept files could only be placed through the run log, which the
// next run from the same program folder replaces. A note that cannot be
// written loses nothing: the files are kept all the same.
void WriteNote(const std::string& folder, const std::string& archive, const std::string& when,
               const std::string& why) {
  const std::string text = std::string(kNoteTitle) + "\r\nArchive: " + archive + "\r\nTime: " + when +
                           "\r\nWhy: " + why + "\r\n";
  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateNew(folder + kNoteSuffix, &error);
  if (out && !(out->Write(text.data(), text.size(), &error) && out->Close(&error))) {
    platform::RemoveTree(folder + kNoteSuffix);
  }
}

}  // namespace

std::optional<std::string> KeepChanges(const std::string& unpack_folder, const std::string& archive,
                                       const std::string& content, const std::vector<std::string>& paths,
                                       const std::string& why, std::string* error) {
  const std::string root = platform::HostParentFolder(unpack_folder) + "/" + kRecovered;
  const std::string name = archive.substr(archive.find_last_of(platform::kHostSeparators) + 1);
  const std::string when = platform::LocalTimeText();
  std::optional<std::string> folder = MakeRecoveryFolder(root, name, when, error);
  if (!folder) return std::nullopt;
  size_t moved = 0;
  for (const std::string& path : paths) {
    std::string reason;
    if (platform::MoveBeneath(content, path, *folder, &reason)) {
      ++moved;
    } else if (error->empty()) {
      *error = "cannot move " + reason;
    }
  }
  // An empty folder would only mislead, and one more would be made at every
  // launch that tries again.
  if (moved == 0 && !paths.empty()) {
    platform::RemoveTree(*folder);
    return std::nullopt;
  }
  WriteNote(*folder, archive, when, why);
  return folder;
}

}  // namespace launcher
