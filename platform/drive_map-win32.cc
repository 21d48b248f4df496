#include "platform/drive_map.h"

#include "platform/wide_text.h"
#include "platform/windows_api.h"

namespace platform {

// No mount table: a folder that exists is a fixed drive.
int DriveTypeFromMount(const std::string& host_folder, const MountSources&) {
  const DWORD attributes = GetFileAttributesW(Wide(host_folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kDriveFixed
                                                                                          : kDriveNoRootDir;
}

}  // namespace platform
