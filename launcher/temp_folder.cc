// The temporary game folder: configured in "Vantorra.ini", else a default
// folder at the root of the launcher's drive.
#include <exception>
#include <optional>

#include "launcher/launcher.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/user_folders.h"

namespace launcher {

std::string Launcher::DefaultTempPath() const {
  const std::string root = s_.ProgramFolder.substr(0, 3);
  // Nothing may be made at the root of the host's file system (the launcher's
  // drive without a Drives.ini): the user's own cache folder stands in.
  if (platform::IsHostRoot(root)) {
    std::optional<std::string> cache = platform::UserCacheFolder();
    return cache ? platform::ToWindowsPath(*cache + "/Tembrel") : "";
  }
  return root + "Tembrel";
}

Truth Launcher::CreateDefaultTempPath() {
  try {
    const std::string path = DefaultTempPath();
    if (!platform::CreateFolder(path)) return kFalse;
    return s_.Support->FolderExists(path);
  } catch (const std::exception&) {
    return kFalse;
  }
}

void Launcher::SettleTempFolder() {
  std::string configured = s_.Support->ReadIniValue("Paths", "Tembrel", "", s_.ProductIniFile);
  if (configured.empty()) configured = DefaultTempPath();
  // A folder that cannot be made here is not an error: resolution decides.
  platform::CreateFolder(configured);
  ResolvePath(configured, s_.TempFolder);
  if (s_.TempFolder.DriveClass == kInvalid) {
    const std::string fallback = DefaultTempPath();
    if (s_.Support->FolderExists(fallback) != kTrue && CreateDefaultTempPath() == kFalse) {
      Fail("Invalid temp Tembrel path in Vantorra.ini [" + configured + "]");
    }
    ResolvePath(fallback, s_.TempFolder);
    WriteLog("Invalid temp Tembrel path in Vantorra.ini. Using [" + fallback + "]", 1);
    return;
  }
  WriteLog("Tembrel path found: [" + s_.TempFolder.FullPath + "]", 1);
}

}  // namespace launcher
