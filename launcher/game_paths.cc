// Configured folders resolved to usable paths with their drive kind, and the
// list of game folders from "Paths.ini".
#include "launcher/launcher.h"
#include "platform/drive_type.h"
#include "platform/host_path.h"
#include "platform/last_error.h"

namespace launcher {

int32_t Launcher::GetDriveClass(const std::string& root) {
  int type = root.size() >= 2 && root[1] == ':' ? platform::DriveTypeOf(root[0]) : platform::kDriveNoRootDir;
  platform::SetLastError(0);
  switch (type) {
    case platform::kDriveRemovable: return kRemovable;
    case platform::kDriveFixed:
    case platform::kDriveRemote:
    case platform::kDriveRamDisk: return kFixed;
    case platform::kDriveCdRom: return kCdRom;
  }
  return kInvalid;
}

void Launcher::ResolvePath(const std::string& configured, PathInfo& info) {
  std::string full = configured;
  // A Linux folder is taken in its Windows form so the rules below apply.
  if (!full.empty() && full.front() == '/') full = platform::ToWindowsPath(full);
  info.FullPath = full;
  if (full.size() < 3) {
    info.DriveClass = kInvalid;
    return;
  }
  const std::string root = s_.ProgramFolder.substr(0, 3);
  if (full[0] == '\\') full = root + full.substr(1);
  if (full[1] != ':') full = s_.ProgramFolder + full;
  info.FullPath = full;
  // A drive root has no "same folder" elsewhere: a disc drive without its
  // disc would otherwise become the launcher's whole drive.
  if (full.size() > 3 && s_.Support->FolderExists(full) == kFalse) {
    const std::string same_on_launcher_drive = root + full.substr(3);
    if (s_.Support->FolderExists(same_on_launcher_drive) == kTrue) info.FullPath = same_on_launcher_drive;
  }
  info.Path = info.FullPath;
  if (info.Path.back() != '\\') info.Path += '\\';
  info.DriveClass = GetDriveClass(info.FullPath.substr(0, 3));
  if (info.DriveClass == kFixed && s_.Support->FolderExists(info.FullPath) == kFalse) info.DriveClass = kInvalid;
}

std::string Launcher::WhyUnusable(const PathInfo& info) {
  const std::string& full = info.FullPath;
  if (full.size() < 3) return "too short for a folder";
  if (full[1] != ':') return "not on a drive";
  const std::string drive = full.substr(0, 2);
  if (platform::DriveTypeOf(full[0]) == platform::kDriveNoRootDir) return "there is no drive " + drive;
  if (GetDriveClass(full.substr(0, 3)) == kInvalid) return "the kind of drive " + drive + " is unknown";
  return "there is no folder " + platform::PathWithHost(full);
}

void Launcher::BuildGamePaths() {
  s_.GamePathCount = 0;
  std::vector<std::string> values;
  for (int n = 1;; ++n) {
    std::string value = s_.Support->ReadIniValue("Games", std::to_string(n), "", s_.PathsFile);
    if (value.empty()) break;
    values.push_back(std::move(value));
  }
  if (!values.empty()) {
    s_.GamePathCount = static_cast<int32_t>(values.size());
    s_.GamePaths.assign(values.size(), PathInfo{});
    for (size_t k = 0; k < values.size(); ++k) ResolvePath(values[k], s_.GamePaths[k]);
  }
  s_.ValidGamePathFound = kFalse;
  for (size_t k = 0; k < s_.GamePaths.size(); ++k) {
    const PathInfo& entry = s_.GamePaths[k];
    if (entry.DriveClass == kInvalid) {
      // The log passes over it in silence; a person at a terminal learns why.
      Note("Paths.ini [Games] " + std::to_string(k + 1) + "=" + values[k] + " is not used: " + WhyUnusable(entry));
      continue;
    }
    s_.ValidGamePathFound = kTrue;
    WriteLog("Game path found: [" + entry.FullPath + "]", 1);
  }
  if (s_.ValidGamePathFound == kFalse) {
    Fail("No valid game paths exist as specified in [" + s_.PathsFile + "]");
  }
}

}  // namespace launcher
