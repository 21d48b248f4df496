/*
 * Plays drives as subfolders of one temporary folder. Each Use adds a letter to this object's own
 * map and installs the whole map process-wide, replacing the one in force; the destructor puts
 * back the map found at construction. Paths are translated through the object's map, so a letter
 * must be given to Use before Host, Write or MakeFolder accepts it.
 */
#include "platform/test_drives.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace platform {

struct TestDrives::State {
  TestFolder folder;
  DriveMap map;
  DriveMap saved = Drives();
};

TestDrives::TestDrives() : state_(std::make_unique<State>()) {}

// Runs before state_ is destroyed, so the earlier map is back before the folders are removed.
TestDrives::~TestDrives() { SetDrives(state_->saved); }

std::string TestDrives::Unusable() { return ""; }

void TestDrives::Use(char letter, int type, bool has_medium) {
  // Names with a blank, so host paths with one are the rule in tests.
  const std::string name = std::string("drive ") + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  // Without a medium the path is only composed, never created, so the letter is mapped to a folder
  // that does not exist.
  const std::string folder = has_medium ? state_->folder.MakeFolder(name) : state_->folder / (name + " (no medium)");
  state_->map.Map(letter, folder, type);
  SetDrives(state_->map);
}

std::string TestDrives::Host(const std::string& windows_path) const {
  if (windows_path.size() < 2 || windows_path[1] != ':') throw std::invalid_argument("not a drive path: " + windows_path);
  const std::optional<std::string> root = state_->map.HostFolder(windows_path[0]);
  if (!root) throw std::invalid_argument("no test drive " + windows_path.substr(0, 2));
  std::string rest = windows_path.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  // "C:a.txt" becomes root + "/a.txt", the same as "C:\a.txt"; "C:" alone gives the root itself.
  if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');
  return *root + rest;
}

std::string TestDrives::Write(const std::string& windows_path, const std::string& content) {
  const std::string host = Host(windows_path);
  std::filesystem::create_directories(FsPath(host).parent_path());
  TestFolder::WriteHost(host, content);
  return host;
}

std::string TestDrives::MakeFolder(const std::string& windows_path) {
  const std::string host = Host(windows_path);
  std::filesystem::create_directories(FsPath(host));
  return host;
}

void TestDrives::Claim(const std::string&) {}

}  // namespace platform
