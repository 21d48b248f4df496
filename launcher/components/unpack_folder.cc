/*
 * Manages the life of an unpacked game's folder across runs. Create makes the folder, records this
 * process in a marker and adds the content folder; the destructor removes it all unless HandOver
 * has passed it to another process. ClearLeftoverFolders, in a later run, reads those markers back
 * and removes folders whose listed processes have all ended. The marker is thus the only link
 * between runs, and WriteMarker and ReadMarker must agree on its format: a title line, then one
 * process id per line.
 */
#include "launcher/components/unpack_folder.h"

#include <charconv>
#include <optional>

#include "platform/file_ops.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/process_status.h"

namespace launcher {

namespace {

// Prefix, marker name and title are what a later run recognises a folder by; after a change to one
// of them, folders left by earlier runs are no longer cleared.
constexpr char kPrefix[] = "Quorvel-unpacked-";
constexpr char kMarker[] = "quorvel-unpacked";
constexpr char kMarkerTitle[] = "Quorvel unpacked game";

// The process ids a marker lists; nullopt when it is not one of ours.
std::optional<std::vector<int64_t>> ReadMarker(const std::string& folder) {
  const std::string path = folder + "/" + kMarker;
  if (platform::StatusOf(path).kind != platform::EntryKind::kFile) return std::nullopt;
  std::optional<std::string> text = platform::ReadFileBytes(path, 64 * 1024);
  if (!text) return std::nullopt;
  std::vector<int64_t> pids;
  size_t start = 0;
  bool first = true;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kMarkerTitle) return std::nullopt;
      first = false;
      continue;
    }
    int64_t pid = 0;
    auto [stop, ec] = std::from_chars(line.data(), line.data() + line.size(), pid);
    // The whole line must be a number: "12x" stops at the x and is skipped, without rejecting the
    // marker.
    if (ec == std::errc() && stop == line.data() + line.size()) pids.push_back(pid);
  }
  // Still true only for an empty file, which has no title. A title without ids gives an empty list
  // instead, which counts as unused.
  if (first) return std::nullopt;
  return pids;
}

}  // namespace

std::unique_ptr<UnpackFolder> UnpackFolder::Create(const std::string& temp_host, std::string* error) {
  std::string why;
  std::optional<std::string> path = platform::MakeUniqueFolder(temp_host, kPrefix, &why);
  if (!path) {
    *error = "cannot make a folder in " + temp_host + ": " + why;
    return nullptr;
  }
  // From here the object owns the folder, so the failure return below also removes it from disk.
  std::unique_ptr<UnpackFolder> folder(new UnpackFolder(*path));
  folder->users_.push_back(platform::CurrentProcessId());
  // The marker comes first, so a run that dies after this step leaves a folder that can be
  // recognised. WriteMarker gives no reason, hence the check for an empty text below.
  if (!folder->WriteMarker() || !platform::MakeFolder(folder->content(), &why)) {
    *error = "cannot prepare the folder " + *path + (why.empty() ? "" : ": " + why);
    return nullptr;
  }
  return folder;
}

UnpackFolder::~UnpackFolder() {
  if (!keep_) platform::RemoveTree(path_);
}

bool UnpackFolder::HandOver(int64_t pid) {
  // Set before the marker is written, so the folder survives the destructor even if that write
  // fails and false is returned.
  keep_ = true;
  users_ = {pid};
  return WriteMarker();
}

bool UnpackFolder::WriteMarker() {
  std::string text = std::string(kMarkerTitle) + "\n";
  for (int64_t pid : users_) text += std::to_string(pid) + "\n";
  // Replaced in one step, so a run clearing leftovers never reads half of it.
  std::string error;
  // Created inside the folder itself, next to the marker it is to replace.
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateUnique(path_, ".marker-", &error);
  if (!out) return false;
  // The order matters: only a file that was written and closed without error takes the marker's
  // place.
  bool ok = out->Write(text.data(), text.size(), &error) && out->Close(&error) &&
            platform::ReplaceFile(out->path(), path_ + "/" + kMarker, &error);
  if (!ok) platform::RemoveTree(out->path());
  return ok;
}

void ClearLeftoverFolders(const std::string& temp_host) {
  std::optional<std::vector<std::string>> names = platform::ListFolder(temp_host);
  if (!names) return;
  for (const std::string& name : *names) {
    // Matches at position 0 only, so a name with the prefix further in is passed over.
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string path = temp_host + "/" + name;
    if (platform::StatusOf(path).kind != platform::EntryKind::kFolder) continue;
    std::optional<std::vector<int64_t>> users = ReadMarker(path);
    if (!users) continue;
    bool in_use = false;
    // One running process is enough to keep the folder, and once one is found the rest are not
    // queried.
    for (int64_t pid : *users) in_use = in_use || platform::ProcessIsRunning(pid);
    if (!in_use) platform::RemoveTree(path);
  }
}

}  // namespace launcher
