// For tests: a fresh host folder that is removed again, and a drive map that
// is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/drive_map.h"
#include "platform/file_stream.h"
#include "platform/test_process.h"

namespace platform {

// A path given as UTF-8 text, for the standard library's file functions
// (which take a narrow string in the ANSI code page on Windows).
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class TestFolder {
 public:
#ifdef _WIN32
  static constexpr char kSeparator = '\\';
#else
  static constexpr char kSeparator = '/';
#endif

  // A name no other test process uses: the time, a random number and a count.
  TestFolder() {
    KeepTestFoldersPrivate();
    static std::atomic<unsigned> count{0};
    std::random_device random;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string name = "vt-test-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000) +
                               "-" + std::to_string(random() % 100000) + "-" + std::to_string(count++);
      std::error_code ec;
      if (std::filesystem::create_directory(temp / name, ec)) path_ = Utf8Path(temp / name);
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
  }
  ~TestFolder() { RemoveTree(path_); }

  // Removes a tree a test made, if it is there.
  static void RemoveTree(const std::string& host_path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Read-only entries made by a test (folders on POSIX, files on Windows)
    // must not keep it from cleaning up. Links are left as they are: a
    // permission set through one would land on what it names.
    if (fs::is_symlink(FsPath(host_path), ec)) {
      fs::remove(FsPath(host_path), ec);
      return;
    }
    fs::permissions(FsPath(host_path), fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(FsPath(host_path), ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      ec.clear();
    }
    fs::remove_all(FsPath(host_path), ec);
  }
  const std::string& path() const { return path_; }
  // `rel` ("/" between parts) below the folder, in the system's own form.
  std::string operator/(const std::string& rel) const { return path_ + kSeparator + Native(rel); }

  // Writes a file (creating its folders) and returns its host path.
  std::string Write(const std::string& rel, const std::string& content) const {
    const std::string path = *this / rel;
    std::filesystem::create_directories(FsPath(path).parent_path());
    WriteHost(path, content);
    return path;
  }
  static void WriteHost(const std::string& host_path, const std::string& content) {
    std::ofstream(FsPath(host_path), std::ios::binary) << content;
  }
  std::string MakeFolder(const std::string& rel) const {
    std::filesystem::create_directories(FsPath(*this / rel));
    return *this / rel;
  }

 private:
  static std::string Native(std::string rel) {
    if (kSeparator != '/') std::replace(rel.begin(), rel.end(), '/', kSeparator);
    return rel;
  }

  std::string path_;
};

#ifndef _WIN32
// The POSIX drive map set for a while and put back afterwards (tests of the
// map itself; other tests use TestDrives).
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
#endif

// The file opened for reading; nullptr when it cannot be.
inline std::unique_ptr<InputFile> OpenTestInput(const std::string& host_path) {
  std::string error;
  return InputFile::Open(host_path, &error);
}

inline std::string ReadHostFile(const std::string& host_path) {
  std::ifstream in(FsPath(host_path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace platform
