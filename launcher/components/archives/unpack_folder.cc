#include "launcher/components/archives/unpack_folder.h"

#include <charconv>

#include "platform/file_ops.h"
#include "platform/file_stream.h"
#include "platform/host_path.h"
#include "platform/owned_files.h"
#include "platform/process_status.h"

namespace launcher {

namespace {

constexpr char kPrefix[] = "Quorvel-unpacked-";
constexpr char kMarker[] = "quorvel-unpacked";
constexpr char kMarkerTitle[] = "Quorvel unpacked game";
constexpr char kInUse[] = "in-use";
constexpr char kWriteBackLock[] = "write-back.lock";
// Holds the archive's host path, once it is wholly unpacked.
constexpr char kArchiveNote[] = "archive";
constexpr size_t kMaxNote = 64 * 1024;
// What was unpacked, for a later run to write back.
constexpr char kRecordNote[] = "unpacked";
// Far above the entries of any archive the limits let through.
constexpr size_t kMaxRecord = size_t{64} << 20;

// The process ids a marker lists; nullopt when it is not one of ours.
std::optional<std::vector<int64_t>> ReadMarker(const std::string& folder) {
  std::optional<std::string> text = platform::ReadOwnFile(folder + "/" + kMarker, kMaxNote);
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
    if (ec == std::errc() && stop == line.data() + line.size()) pids.push_back(pid);
  }
  if (first) return std::nullopt;
  return pids;
}

// Replaced in one step, so a run clearing leftovers never reads half of it.
bool WriteNote(const std::string& folder, const std::string& name, const std::string& text) {
  std::string error;
  std::unique_ptr<platform::OutputFile> out = platform::OutputFile::CreateUnique(folder, ".note-", &error);
  if (!out) return false;
  bool ok = out->Write(text.data(), text.size(), &error) && out->Close(&error) &&
            platform::ReplaceFile(out->path(), folder + "/" + name, &error);
  if (!ok) platform::RemoveTree(out->path());
  return ok;
}

}  // namespace

std::unique_ptr<UnpackFolder> UnpackFolder::Create(const std::string& temp_host, std::string* error) {
  std::string why;
  std::optional<std::string> own = platform::OwnFolder(temp_host, kOwnFolderPrefix, true, &why);
  if (!own) {
    *error = why;
    return nullptr;
  }
  std::optional<std::string> path = platform::MakeUniqueFolder(*own, kPrefix, &why);
  if (!path) {
    *error = "cannot make a folder in " + *own + ": " + why;
    return nullptr;
  }
  std::unique_ptr<UnpackFolder> folder(new UnpackFolder(platform::HostParentFolder(*own), *path));
  folder->users_.push_back(platform::CurrentProcessId());
  // Held before the marker makes the folder one a later run looks at.
  folder->in_use_ = platform::InUseFile::Create(*path + "/" + kInUse, &why);
  if (!folder->in_use_ || !folder->WriteMarker() || !platform::MakeFolder(folder->content(), &why)) {
    *error = "cannot prepare the folder " + *path + (why.empty() ? "" : ": " + why);
    return nullptr;
  }
  return folder;
}

UnpackFolder::~UnpackFolder() {
  in_use_.reset();
  // A program the emulator started may play on after it: a later run keeps
  // what it changes once it has ended.
  if (!keep_ && !platform::HeldInUse(path_ + "/" + kInUse)) platform::RemoveTree(path_);
}

bool UnpackFolder::MarkUnpacked(const std::string& archive, const std::string& record) {
  // The record first: a folder naming its archive is one whose game was whole.
  return WriteNote(path_, kRecordNote, record) && WriteNote(path_, kArchiveNote, archive);
}

bool ClaimLeftoverFolder(const std::string& path) {
  const std::string marker = std::string(kMarkerTitle) + "\n" + std::to_string(platform::CurrentProcessId()) + "\n";
  return WriteNote(path, kMarker, marker);
}

bool UnpackFolder::AddUser(int64_t pid) {
  users_.push_back(pid);
  return WriteMarker();
}

bool UnpackFolder::HandOver(int64_t pid) {
  keep_ = true;
  users_ = {pid};
  return WriteMarker();
}

bool UnpackFolder::WriteMarker() {
  std::string text = std::string(kMarkerTitle) + "\n";
  for (int64_t pid : users_) text += std::to_string(pid) + "\n";
  return WriteNote(path_, kMarker, text);
}

std::string WriteBackLock(const std::string& unpack_folder) {
  return platform::HostParentFolder(unpack_folder) + "/" + kWriteBackLock;
}

std::vector<LeftoverFolder> FindLeftoverFolders(const std::string& temp_host) {
  std::vector<LeftoverFolder> found;
  std::string error;
  std::optional<std::string> own = platform::OwnFolder(temp_host, kOwnFolderPrefix, false, &error);
  if (!own) return found;
  std::optional<std::vector<std::string>> names = platform::ListFolder(*own);
  if (!names) return found;
  for (const std::string& name : *names) {
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string path = *own + "/" + name;
    if (platform::StatusOf(path).kind != platform::EntryKind::kFolder) continue;
    std::optional<std::vector<int64_t>> users = ReadMarker(path);
    if (!users) continue;
    // The in-use file covers a launcher killed before its marker named the
    // emulator, and the emulator's own programs; the process ids cover what
    // closed the file.
    bool in_use = platform::HeldInUse(path + "/" + kInUse);
    for (int64_t pid : *users) in_use = in_use || platform::ProcessIsRunning(pid);
    if (in_use) continue;
    found.push_back({path, platform::ReadOwnFile(path + "/" + kArchiveNote, kMaxNote).value_or(""),
                     platform::ReadOwnFile(path + "/" + kRecordNote, kMaxRecord).value_or("")});
  }
  return found;
}

}  // namespace launcher
