// For the Windows tests of the platform layer: a fresh folder in the user's
// temporary folder, removed again with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace platform {

class WinTestFolder {
 public:
  WinTestFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::filesystem::path p = std::filesystem::temp_directory_path() / ("vt-win-" + std::to_string(random()));
      if (std::filesystem::create_directory(p)) path_ = p.string();
    }
  }
  ~WinTestFolder() {
    std::error_code ec;
    // Read-only entries made by a test must not keep it from cleaning up.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "\\" + rel; }

  // Writes a file (making its folders) and returns its path.
  std::string Write(const std::string& rel, const std::string& content) const {
    std::filesystem::path p = *this / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(*this / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

}  // namespace platform
