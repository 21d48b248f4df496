// For tests: a fresh folder standing in as drive C:, with the drive map and
// the current folder put back as they were afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/drive_map.h"
#include "platform/test_folder.h"

namespace jobrunner {

class ScratchDrive {
 public:
  ScratchDrive() : drives_(DrivesWithC(folder_.path())) {}
  ~ScratchDrive() {
    std::error_code ignored;
    std::filesystem::current_path(saved_folder_, ignored);
  }

  // Host path of a path relative to the drive's root ("/" separated).
  std::string Host(const std::string& relative) const { return folder_ / relative; }

  // Writes a file, creating its folders.
  void Write(const std::string& relative, const std::string& content) const { folder_.Write(relative, content); }

 private:
  static platform::DriveMap DrivesWithC(const std::string& host_folder) {
    platform::DriveMap drives;
    drives.Map('C', host_folder);
    return drives;
  }

  std::filesystem::path saved_folder_ = std::filesystem::current_path();
  platform::TestFolder folder_;
  platform::ScopedDrives drives_;
};

}  // namespace jobrunner
