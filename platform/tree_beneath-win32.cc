#include "platform/tree_beneath.h"

#include "platform/file_stream.h"
#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// As SplitRelative, and no part that Windows would read as more than one
// ("a\..\..") or as a drive ("C:").
bool SplitWindowsRelative(const std::string& relative, std::vector<std::string>* parts) {
  if (!SplitRelative(relative, parts)) return false;
  for (const std::string& part : *parts) {
    if (part.find_first_of("\\:") != std::string::npos) return false;
  }
  return true;
}

// The folders from a root through some parts of a path below it, each held
// (see HoldFolder) until this goes, so none of them can turn into a link
// meanwhile.
class HeldWay {
 public:
  HeldWay() = default;
  HeldWay(const HeldWay&) = delete;
  HeldWay& operator=(const HeldWay&) = delete;
  ~HeldWay() {
    for (HANDLE folder : held_) CloseHandle(folder);
  }

  // False with the system's error set. With `make`, missing folders are made.
  bool Walk(const std::string& root, const std::vector<std::string>& parts, size_t count, bool make) {
    path_ = Wide(root);
    if (!Hold()) return false;
    for (size_t i = 0; i < count; ++i) {
      path_ += L"\\" + Wide(parts[i]);
      if (make && !CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
      if (!Hold()) return false;
    }
    return true;
  }
  const std::wstring& path() const { return path_; }

 private:
  // The root too: a link in its place would lead the walk elsewhere.
  bool Hold() {
    HANDLE folder = HoldFolder(path_);
    if (folder == INVALID_HANDLE_VALUE) return false;
    held_.push_back(folder);
    return true;
  }

  std::vector<HANDLE> held_;
  std::wstring path_;
};

// Whether a folder that could not be held or listed is no longer there as it
// was listed (removed, or a link or a file in its place) rather than out of
// reach.
bool Vanished(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

// One held folder of the walk: its entries, the next to look at, and its
// path below the root.
struct Listing {
  HANDLE held = INVALID_HANDLE_VALUE;  // none for the root: the walk to it holds it
  std::wstring path;
  std::string prefix;  // "" for the root, else "<path>/"
  std::vector<FolderEntry> entries;
  size_t next = 0;
};

}  // namespace

std::vector<std::string> FilesBeneath(const std::string& root, std::vector<std::string>* unreadable) {
  std::vector<std::string> files;
  HeldWay way;
  if (!way.Walk(root, {}, 0, false)) return files;
  // Depth first, on the heap: any depth costs no stack, one handle a level.
  std::vector<Listing> walk(1);
  walk[0].path = way.path();
  ListEntries(walk[0].path, &walk[0].entries);
  while (!walk.empty()) {
    Listing& top = walk.back();
    if (top.next == top.entries.size()) {
      if (top.held != INVALID_HANDLE_VALUE) CloseHandle(top.held);
      walk.pop_back();
      continue;
    }
    const FolderEntry& e = top.entries[top.next++];
    if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::string relative = top.prefix + Utf8(e.name);
    if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      files.push_back(relative);
      continue;
    }
    Listing child;
    child.path = top.path + L"\\" + e.name;
    child.prefix = relative + "/";
    child.held = HoldFolder(child.path);
    if (child.held == INVALID_HANDLE_VALUE || !ListEntries(child.path, &child.entries)) {
      if (!Vanished(GetLastError()) && unreadable) unreadable->push_back(relative);
      if (child.held == INVALID_HANDLE_VALUE) continue;
    }
    walk.push_back(std::move(child));
  }
  return files;
}

std::unique_ptr<InputFile> InputFile::OpenBeneath(const std::string& root, const std::string& relative,
                                                  FileStatus* status, std::string* error) {
  std::vector<std::string> parts;
  if (!SplitWindowsRelative(relative, &parts)) {
    *error = "not a path below the folder";
    return nullptr;
  }
  HeldWay way;
  if (!way.Walk(root, parts, parts.size() - 1, false)) {
    const DWORD walk_error = GetLastError();
    *error = walk_error == ERROR_DIRECTORY ? "a folder on its way is a link or no folder" : LastErrorText();
    if (status) status->kind = Vanished(walk_error) ? EntryKind::kMissing : EntryKind::kFile;
    return nullptr;
  }
  return OpenAt(kNoFolder, Utf8(way.path() + L"\\" + Wide(parts.back())), status, error);
}

bool MoveBeneath(const std::string& root, const std::string& relative, const std::string& to_root,
                 std::string* error) {
  std::vector<std::string> parts;
  if (!SplitWindowsRelative(relative, &parts)) {
    *error = "not a path below the folder";
    return false;
  }
  HeldWay from;
  HeldWay to;
  if (!from.Walk(root, parts, parts.size() - 1, false) || !to.Walk(to_root, parts, parts.size() - 1, true)) {
    *error = "\"" + relative + "\": " + LastErrorText();
    return false;
  }
  const std::wstring name = L"\\" + Wide(parts.back());
  // Without MOVEFILE_REPLACE_EXISTING nothing there is ever replaced.
  if (MoveFileExW((from.path() + name).c_str(), (to.path() + name).c_str(), 0)) return true;
  *error = "\"" + relative + "\": " + LastErrorText();
  return false;
}

}  // namespace platform
