// For tests: drive C: on the test drives (a fresh folder on POSIX), with the
// current folder put back as it was afterwards. Start the test with
// SKIP_WITHOUT_TEST_DRIVES().
#pragma once

#include <filesystem>
#include <string>

#include "platform/test_drives.h"

namespace jobrunner {

class ScratchDrive {
 public:
  ScratchDrive() { drives_.Use('C', platform::kDriveFixed); }
  ~ScratchDrive() {
    std::error_code ignored;
    std::filesystem::current_path(saved_folder_, ignored);
  }

  // Host path of a path relative to the drive's root ("/" separated).
  std::string Host(const std::string& relative) const { return drives_.Host(platform::OnDrive('C', relative)); }

  // Writes a file, creating its folders.
  void Write(const std::string& relative, const std::string& content) {
    drives_.Write(platform::OnDrive('C', relative), content);
  }

  platform::TestDrives& drives() { return drives_; }

 private:
  std::filesystem::path saved_folder_ = std::filesystem::current_path();
  platform::TestDrives drives_;
};

}  // namespace jobrunner
