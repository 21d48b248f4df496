// For tests: a fresh host folder that is removed again, and a drive map that
// is put back afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_map.h"

namespace platform {

class TestFolder {
 public:
  TestFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vt-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TestFolder() {
    std::error_code ec;
    // Read-only folders made by a test must not keep it from cleaning up.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes a file (creating its folders) and returns its host path.
  std::string Write(const std::string& rel, const std::string& content) const {
    std::filesystem::path p = path_ + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  static void WriteHost(const std::string& host_path, const std::string& content) {
    std::ofstream(host_path, std::ios::binary) << content;
  }
  std::string MakeFolder(const std::string& rel) const {
    std::filesystem::create_directories(path_ + "/" + rel);
    return path_ + "/" + rel;
  }

 private:
  std::string path_;
};

class ScopedDrives {
 public:
  explicit ScopedDrives(const DriveMap& map) : saved_(Drives()) { SetDrives(map); }
  // Only `letter`, mapped to `host_folder`.
  ScopedDrives(char letter, const std::string& host_folder) : ScopedDrives(OneDrive(letter, host_folder)) {}
  ~ScopedDrives() { SetDrives(saved_); }

 private:
  static DriveMap OneDrive(char letter, const std::string& host_folder) {
    DriveMap map;
    map.Map(letter, host_folder);
    return map;
  }

  DriveMap saved_;
};

inline std::string ReadHostFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace platform
