// Files and folders by host path, for code that keeps folders of its own (the
// unpacked archives): status without following links, listings, names no one
// else has, removal of a whole tree that never leaves it, and replacing a file
// in one step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class EntryKind { kMissing, kFile, kFolder, kLink, kOther };

struct FileStatus {
  EntryKind kind = EntryKind::kMissing;
  uint64_t size = 0;
  int64_t modified_ns = 0;   // since the epoch
  uint32_t permissions = 0;  // the permission bits of the mode
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;  // user and group ids
  uint32_t group = 0;
};

// The entry itself: a link is reported as a link, never followed.
FileStatus StatusOf(const std::string& host_path);
// True when the path leads to a folder, through links.
bool LeadsToFolder(const std::string& host_path);

// The names in a folder, without "." and ".."; nullopt when it cannot be read.
std::optional<std::vector<std::string>> ListFolder(const std::string& host_folder);

// One level; fails when anything exists under the name.
bool MakeFolder(const std::string& host_path, std::string* error);

// A new folder "<parent>/<prefix>XXXXXX" that nothing else has; its path.
std::optional<std::string> MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string* error);

// Removes a file, a link or a folder with everything below it. Links are
// removed themselves, never followed; read-only folders inside do not stop it.
// True when nothing is left under the name.
bool RemoveTree(const std::string& host_path);

// Puts `from` in the place of `to` in one step (both on one file system).
bool ReplaceFile(const std::string& from, const std::string& to, std::string* error);

// The path with every link resolved; nullopt when it does not exist.
std::optional<std::string> RealPath(const std::string& host_path);

bool SetPermissions(const std::string& host_path, uint32_t permissions);

// Makes the folder's entries durable, so a replacement in it survives a crash.
bool SyncFolder(const std::string& host_folder);

}  // namespace platform
