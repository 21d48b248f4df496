#include "platform/drive_map.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/private_profile.h"

namespace platform {

namespace {

DriveMap g_drives;

int Index(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

std::string StripTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

int TypeFromName(std::string_view name) {
  if (EqualsIgnoringCase(name, "removable")) return kDriveRemovable;
  if (EqualsIgnoringCase(name, "fixed")) return kDriveFixed;
  if (EqualsIgnoringCase(name, "cdrom")) return kDriveCdRom;
  if (EqualsIgnoringCase(name, "network")) return kDriveRemote;
  if (EqualsIgnoringCase(name, "ramdisk")) return kDriveRamDisk;
  return 0;
}

// True when `path` is `folder` or lies below it.
bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// Unescapes the octal escapes of /proc/self/mountinfo (\040 for a blank).
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out.push_back(static_cast<char>(v));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

bool IsRemovableDevice(dev_t dev, const std::string& block_devices) {
  std::ostringstream name;
  name << block_devices << "/" << major(dev) << ":" << minor(dev);
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream f(name.str() + rel);
    int v = 0;
    if (f >> v) return v == 1;
  }
  return false;
}

// The folder with its links resolved, "" when that changes nothing or it is
// missing.
std::string ResolvedFolder(const std::string& folder) {
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return "";
  std::string out = real;
  free(real);
  return out == folder ? "" : out;
}

}  // namespace

DriveMap::DriveMap() { drives_[Index('Z')] = Entry{"/", "", 0, true}; }

DriveMap DriveMap::Load(const std::string& host_ini_path) {
  DriveMap map;
  std::ifstream in(host_ini_path, std::ios::binary);
  if (!in) return map;
  std::ostringstream buf;
  buf << in.rdbuf();
  const std::string content = buf.str();
  const Profile profile(content);
  if (std::optional<std::string> page = profile.Value("Settings", "CodePage")) {
    map.code_page_ = atoi(page->c_str());
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> value = profile.Value("Drives", std::string(1, letter));
    if (!value || value->empty()) continue;
    std::string folder = *value;
    int type = 0;
    size_t comma = folder.rfind(',');
    if (comma != std::string::npos) {
      int t = TypeFromName(folder.substr(comma + 1));
      if (t != 0) {
        type = t;
        folder.resize(comma);
      }
    }
    if (folder.empty() || folder.front() != '/') continue;
    map.Map(letter, folder, type);
  }
  return map;
}

void DriveMap::Map(char letter, const std::string& host_folder, int declared_type) {
  int i = Index(letter);
  if (i < 0) return;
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
  return DriveTypeFromMount(e.resolved.empty() ? e.host_folder : e.resolved);
}

std::optional<std::string> DriveMap::ToWindows(const std::string& host_path) const {
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    const Entry& e = drives_[i];
    if (!e.mapped) continue;
    for (const std::string* folder : {&e.host_folder, &e.resolved}) {
      if (folder->empty() || !IsWithin(host_path, *folder)) continue;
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

int DriveTypeFromMount(const std::string& host_folder, const MountSources& sources) {
  struct stat st;
  if (stat(host_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDriveNoRootDir;

  std::ifstream info(sources.mount_table);
  std::string line, best_type;
  size_t best_len = 0;
  while (std::getline(info, line)) {
    // id parent major:minor root mount-point options [optional...] - fstype source super
    std::istringstream fields(line);
    std::string id, parent, devno, root, mount_point;
    fields >> id >> parent >> devno >> root >> mount_point;
    std::string word;
    while (fields >> word && word != "-") {
    }
    std::string fstype;
    fields >> fstype;
    mount_point = UnescapeMountField(mount_point);
    if (!IsWithin(host_folder, mount_point)) continue;
    if (mount_point.size() >= best_len) {
      best_len = mount_point.size();
      best_type = fstype;
    }
  }
  static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                         "fuse.sshfs", "9p", "afs", "ceph", "glusterfs", "davfs", "fuse.davfs2"};
  if (best_type == "iso9660" || best_type == "udf") return kDriveCdRom;
  for (const char* n : kNetwork) {
    if (best_type == n) return kDriveRemote;
  }
  if (best_type == "tmpfs" || best_type == "ramfs") return kDriveRamDisk;
  if (IsRemovableDevice(st.st_dev, sources.block_devices)) return kDriveRemovable;
  return kDriveFixed;
}

}  // namespace platform
