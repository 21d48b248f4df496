// For tests: the user's own folder under a temporary folder, where games are
// unpacked and what could not go back into an archive is kept.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/owned_files.h"
#include "platform/process.h"

namespace launcher::test {

inline std::string OwnFolderIn(const std::string& temp) {
  return temp + "/Quorvel-" + std::to_string(platform::CurrentUserId());
}

// How the run log and the boxes begin to name a folder of kept changes,
// for the temporary folder "C:\Temp".
inline std::string KeptInTemp() {
  return "the changes are kept in C:\\Temp\\Quorvel-" + std::to_string(platform::CurrentUserId()) + "\\Recovered\\";
}

// Whether runs left nothing in `temp`: at most the own folder, holding at
// most the lock that write-backs share.
inline bool NothingLeftIn(const std::string& temp) {
  const std::filesystem::path own = OwnFolderIn(temp);
  for (const auto& e : std::filesystem::directory_iterator(temp)) {
    if (e.path() != own) return false;
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(own, ec)) {
    if (e.path().filename() != "write-back.lock") return false;
  }
  return true;
}

// The folders changes were kept in, oldest name first (without the notes
// beside them).
inline std::vector<std::string> RecoveredFolders(const std::string& temp) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(OwnFolderIn(temp) + "/Recovered", ec)) {
    if (e.is_directory()) found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The note beside a folder of kept changes as it should read: the folder's
// name holds the time, with "." for ":".
inline std::string RecoveryNote(const std::string& folder, const std::string& archive, const std::string& why) {
  const std::string name = std::filesystem::path(folder).filename().string();
  std::string when = name.substr(name.size() < 19 ? 0 : name.size() - 19);
  std::replace(when.begin() + 10, when.end(), '.', ':');
  return "Files Quorvel kept because they could not be written back into their archive\r\nArchive: " + archive +
         "\r\nTime: " + when + "\r\nWhy: " + why + "\r\n";
}

// Every file below `folder` with its content, paths with "/".
inline std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[std::filesystem::relative(e.path(), folder).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The id of a process that has ended and been waited for: what the marker of
// a run that ended names.
inline int64_t EndedProcessId() {
  std::string error;
  std::optional<platform::Process> p = platform::StartProgram("/bin/true", {}, "", &error);
  if (!p) return -1;
  p->Wait();
  return p->pid();
}

}  // namespace launcher::test
