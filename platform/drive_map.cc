/*
 * Translates between drive letters and host folders. Load turns the ini text into a DriveMap
 * through Map, which keeps a folder as written and, where that differs, with its links resolved.
 * Lookups by letter go through Index, while ToWindows searches the other way for the longest
 * folder that holds a path. An entry counts while its mapped flag is set, so queries test that
 * first. SetDrives replaces the one map that Drives hands out.
 */
#include "platform/drive_map.h"

#include <stdlib.h>

#include <string_view>
#include <utility>

#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "platform/private_profile.h"

namespace platform {

namespace {

DriveMap g_drives;

// Either case gives 0 to 25, anything else -1, which must be ruled out before indexing drives_.
int Index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// A lone "/" stays whole; "/mnt/c//" becomes "/mnt/c", so that IsWithinFolder finds the separator
// right after the folder.
std::string StripTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The kinds a "Drives.ini" line may declare after its folder.
constexpr std::pair<int, std::string_view> kTypeNames[] = {
    {kDriveRemovable, "removable"}, {kDriveFixed, "fixed"},     {kDriveCdRom, "cdrom"},
    {kDriveRemote, "network"},      {kDriveRamDisk, "ramdisk"},
};

int TypeFromName(std::string_view name) {
  for (const auto& [type, type_name] : kTypeNames) {
    if (EqualsIgnoringCase(name, type_name)) return type;
  }
  return 0;
}

// The folder with its links resolved, "" when that changes nothing or it is
// missing.
std::string ResolvedFolder(const std::string& folder) {
  std::optional<std::string> real = RealPath(folder);
  return !real || *real == folder ? "" : *real;
}

}  // namespace

std::string_view DriveTypeName(int type) {
  for (const auto& [known, name] : kTypeNames) {
    if (known == type) return name;
  }
  return {};
}

// A common prefix is not enough: "/mnt/cd" starts with "/mnt/c", but the character at index 6 is
// 'd', not '/'. The root ends in its own slash, so it needs a case of its own.
bool IsWithinFolder(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

DriveMap::DriveMap() { drives_[Index('Z')] = Entry{"/", "", 0, true}; }

DriveMap DriveMap::Load(const std::string& host_ini_path) {
  DriveMap map;
  // Anything but a regular file (a pipe in its place) is no map at all.
  const std::optional<std::string> content = ReadFileBytes(host_ini_path);
  if (!content) return map;
  const Profile profile(*content);
  if (std::optional<std::string> page = profile.Value("Settings", "CodePage")) {
    map.code_page_ = atoi(page->c_str());
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> value = profile.Value("Drives", std::string(1, letter));
    if (!value || value->empty()) continue;
    std::string folder = *value;
    int type = 0;
    // The last comma counts, so a folder may contain commas: "/srv/a,b,cdrom" gives "/srv/a,b" and
    // kDriveCdRom. When no known kind follows it, the comma stays part of the folder and the type
    // stays 0.
    size_t comma = folder.rfind(',');
    if (comma != std::string::npos) {
      int t = TypeFromName(folder.substr(comma + 1));
      if (t != 0) {
        type = t;
        folder.resize(comma);
      }
    }
    // A value that is not an absolute path leaves the letter as the constructor set it, so Z:
    // keeps "/".
    if (folder.empty() || folder.front() != '/') continue;
    map.Map(letter, folder, type);
  }
  return map;
}

void DriveMap::Map(char letter, const std::string& host_folder, int declared_type) {
  int i = Index(letter);
  if (i < 0) return;
  // Stripped before resolving: a trailing slash would make the folder differ from its real path
  // even without links.
  std::string folder = StripTrailingSlashes(host_folder);
  std::string resolved = ResolvedFolder(folder);
  drives_[i] = Entry{std::move(folder), std::move(resolved), declared_type, true};
}

void DriveMap::Unmap(char letter) {
  int i = Index(letter);
  if (i >= 0) drives_[i] = Entry{};
}

std::optional<std::string> DriveMap::HostFolder(char letter) const {
  int i = Index(letter);
  if (i < 0 || !drives_[i].mapped) return std::nullopt;
  return drives_[i].host_folder;
}

int DriveMap::DriveTypeOf(char letter) const {
  int i = Index(letter);
  if (i < 0 || !drives_[i].mapped) return kDriveNoRootDir;
  if (drives_[i].declared_type != 0) return drives_[i].declared_type;
  const Entry& e = drives_[i];
  // A link may lead into another mount, so the resolved folder is the one to look up.
  return DriveTypeFromMount(e.resolved.empty() ? e.host_folder : e.resolved);
}

// With Z: at "/" and C: at "/mnt/c", the path "/mnt/c/a/b.txt" matches lengths 1 and 6; C: wins
// and the result is "C:\a\b.txt". On equal lengths the earlier letter stays.
std::optional<std::string> DriveMap::ToWindows(const std::string& host_path) const {
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    const Entry& e = drives_[i];
    if (!e.mapped) continue;
    for (const std::string* folder : {&e.host_folder, &e.resolved}) {
      if (folder->empty() || !IsWithinFolder(host_path, *folder)) continue;
      if (best < 0 || folder->size() > best_len) {
        best = i;
        best_len = folder->size();
      }
    }
  }
  if (best < 0) return std::nullopt;
  std::string rest = best_len == 1 ? host_path.substr(1) : host_path.substr(best_len);
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  std::string out;
  out.push_back(static_cast<char>('A' + best));
  out += ":\\";
  for (char c : rest) out.push_back(c == '/' ? '\\' : c);
  return out;
}

const DriveMap& Drives() { return g_drives; }
void SetDrives(const DriveMap& map) { g_drives = map; }

}  // namespace platform
