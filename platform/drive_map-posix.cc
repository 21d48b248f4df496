#include "platform/drive_map.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace platform {

namespace {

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

struct Mount {
  std::string point;
  std::string type;
};

std::vector<Mount> ReadMounts(const std::string& table) {
  std::vector<Mount> mounts;
  std::ifstream info(table);
  std::string line;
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
    mounts.push_back({UnescapeMountField(mount_point), fstype});
  }
  return mounts;
}

// The mounts `table` lists. The system's own table is read once a run:
// every drive's question would read it again, and no mount comes or goes in
// the moment a launch takes. Another table (a test's) is read each time,
// into *read.
const std::vector<Mount>& MountsOf(const std::string& table, std::vector<Mount>* read) {
  static const std::string kSystem = MountSources().mount_table;
  if (table != kSystem) return *read = ReadMounts(table);
  static const std::vector<Mount> system = ReadMounts(kSystem);
  return system;
}

// The drive type the folder's file system alone decides, from its magic
// number: one statfs instead of reading the whole mount table, which is
// long where containers or automounters are. nullopt where the table must
// tell: FUSE file systems (sshfs) name their kind only there, and unknown
// kinds keep the table's answer.
std::optional<int> DriveTypeFromFileSystem(const std::string& host_folder, dev_t dev,
                                           const std::string& block_devices) {
  struct statfs fs;
  if (statfs(host_folder.c_str(), &fs) != 0) return std::nullopt;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
      return kDriveCdRom;
    case 0x6969:      // nfs
    case 0x517B:      // smbfs
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb3
    case 0x01021997:  // 9p
    case 0x00C36400:  // ceph
    case 0x5346414F:  // afs
    case 0x6B414653:  // kafs
      return kDriveRemote;
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
      return kDriveRamDisk;
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
    case 0x5346544E:  // ntfs
    case 0x794C7630:  // overlay
      return IsRemovableDevice(dev, block_devices) ? kDriveRemovable : kDriveFixed;
    default:
      return std::nullopt;
  }
}

}  // namespace

int DriveTypeFromMount(const std::string& host_folder, const MountSources& sources) {
  struct stat st;
  if (stat(host_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDriveNoRootDir;
  if (sources.mount_table == MountSources().mount_table) {
    if (const std::optional<int> type = DriveTypeFromFileSystem(host_folder, st.st_dev, sources.block_devices)) {
      return *type;
    }
  }

  std::string best_type;
  size_t best_len = 0;
  std::vector<Mount> read;
  for (const Mount& mount : MountsOf(sources.mount_table, &read)) {
    if (!IsWithinFolder(host_folder, mount.point)) continue;
    if (mount.point.size() >= best_len) {
      best_len = mount.point.size();
      best_type = mount.type;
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
