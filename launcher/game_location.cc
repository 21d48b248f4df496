// Finding the game's file in the game folders, asking for removable media
// where a folder lies on a removable or CD-ROM drive.
#include <optional>

#include "launcher/launcher.h"
#include "platform/host_path.h"

namespace launcher {

namespace {

// Where the drive map puts the file, on a line of its own: where a Linux
// user looks for it or mounts the medium.
std::string HostPathLine(const std::string& path) {
  std::optional<std::string> host = platform::OtherHostPath(path);
  return host ? "\r\n(" + *host + ")" : "";
}

}  // namespace

std::string Launcher::LocateGameFile(int32_t& index, const std::string& file_name) {
  const std::string section = "Error Messages";
  if (s_.GamePathCount == 0) {
    return s_.Support->GetText(section, "Error_NoGamePaths", "You have not set up any Game Paths!");
  }
  if (s_.ValidGamePathFound == kFalse) {
    return s_.Support->GetText(section, "Error_NoValidGamePath", "There are no valid Game Paths!");
  }
  const std::string not_found = s_.Support->GetText(section, "Error_FileNotFound", "The file was not found!");

  for (int32_t k = 0; k < s_.GamePathCount; ++k) {
    const PathInfo& entry = s_.GamePaths[static_cast<size_t>(k)];
    const std::string full_path = entry.Path + file_name;
    if (s_.Support->FileExists(full_path, 0, "") == kTrue) {
      index = k;
      return "";
    }
    const bool removable = entry.DriveClass == kRemovable || entry.DriveClass == kCdRom;
    if (!removable || s_.RequestGameDeviceInsert == kFalse) continue;
    while (true) {
      platform::DialogAnswer answer = services_.dialog->Show(
          {not_found + "\r\n\r\n'" + full_path + "'" + HostPathLine(full_path), kProductTitle,
           platform::DialogIcon::kWarning, platform::DialogButtons::kAbortRetryIgnore, platform::DialogAnswer::kAbort});
      if (answer == platform::DialogAnswer::kAbort) return "~~ABORTED~~";
      if (answer == platform::DialogAnswer::kIgnore) break;
      if (s_.Support->FileExists(full_path, 0, "") == kTrue) {
        index = k;
        return "";
      }
    }
  }
  return s_.Support->GetText(section, "Error_FileNotInGamePaths", "The file was not found in any of your Game Paths!");
}

}  // namespace launcher
