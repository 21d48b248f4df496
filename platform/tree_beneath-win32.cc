#include "platform/tree_beneath.h"

#include "platform/file_stream.h"
#include "platform/file_system-win32.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// Deeper trees are left out rather than walked at the cost of the stack.
constexpr int kMaxDepth = 128;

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

void Collect(const std::wstring& folder, const std::string& prefix, int depth, std::vector<std::string>* out) {
  std::vector<FolderEntry> entries;
  ListEntries(folder, &entries);
  for (const FolderEntry& e : entries) {
    if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::string relative = prefix + Utf8(e.name);
    if ((e.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      out->push_back(relative);
    } else if (depth < kMaxDepth) {
      const std::wstring path = folder + L"\\" + e.name;
      HANDLE held = HoldFolder(path);
      if (held == INVALID_HANDLE_VALUE) continue;
      Collect(path, relative + "/", depth + 1, out);
      CloseHandle(held);
    }
  }
}

}  // namespace

std::vector<std::string> FilesBeneath(const std::string& root) {
  std::vector<std::string> files;
  HeldWay way;
  if (way.Walk(root, {}, 0, false)) Collect(way.path(), "", 0, &files);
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
    *error = GetLastError() == ERROR_DIRECTORY ? "a folder on its way is a link or no folder" : LastErrorText();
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
