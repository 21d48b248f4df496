// The drive map of the POSIX build: which host folder stands behind each
// drive letter, and what kind of drive it is. Read from "Drives.ini" beside
// the program; Z: is "/" unless the file says otherwise, and an unmapped
// letter does not exist. Windows has drives of its own: there the map is never
// consulted (paths are native) and has no mount table to read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drive_type.h"

namespace platform {

class DriveMap {
 public:
  // Z: mapped to "/", nothing else.
  DriveMap();

  // Reads section "Drives" of the ini file at `host_ini_path`; a missing file
  // leaves the default map.
  static DriveMap Load(const std::string& host_ini_path);

  // `declared_type` 0 means "read it from the mount".
  void Map(char letter, const std::string& host_folder, int declared_type = 0);
  void Unmap(char letter);

  // `[Settings] CodePage=` of the file: the ANSI code page of the Windows
  // files the programs read; 0 when not given.
  int code_page() const { return code_page_; }

  // Host folder of a letter (no trailing "/" except for "/" itself).
  std::optional<std::string> HostFolder(char letter) const;

  // GetDriveTypeA for the letter's root.
  int DriveTypeOf(char letter) const;

  // Windows form of a host path through the longest matching drive folder,
  // as written in the map or with its links resolved (the system reports the
  // program's and the current folder resolved); nullopt when no drive holds it.
  std::optional<std::string> ToWindows(const std::string& host_path) const;

 private:
  struct Entry {
    std::string host_folder;
    std::string resolved;  // host_folder without links; "" when the same or missing
    int declared_type = 0;
    bool mapped = false;
  };
  std::array<Entry, 26> drives_;
  int code_page_ = 0;
};

// How "Drives.ini" names a drive type ("fixed", "cdrom"...); "" for a type it
// cannot declare.
std::string_view DriveTypeName(int type);

// The process-wide map used by every path operation of the layer.
const DriveMap& Drives();
void SetDrives(const DriveMap& map);

// True when the host path `path` is `folder` or lies below it.
bool IsWithinFolder(const std::string& path, const std::string& folder);

// Where the mounts and block devices are read from; tests put their own in.
struct MountSources {
  std::string mount_table = "/proc/self/mountinfo";
  std::string block_devices = "/sys/dev/block";
};

// Drive type from the mount that holds a host folder (iso9660/udf: CD-ROM;
// network file systems: remote; tmpfs/ramfs: RAM disk; removable block
// device: removable; else fixed). A missing folder gives kDriveNoRootDir.
int DriveTypeFromMount(const std::string& host_folder, const MountSources& sources = {});

}  // namespace platform
