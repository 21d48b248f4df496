// The folder a game's archive is unpacked into: a new folder of its own
// inside this user's own folder under the temporary folder (no other user can
// put anything there), named with a recognisable prefix and holding a marker
// file that lists the processes using it (this one and the emulator it
// started), and an in-use file this process holds from the start and hands
// on to the emulator, so that the folder stays known to be in use while any
// of them, or any program the emulator started, runs. Once the archive is
// wholly unpacked the folder also names the archive, so that what a game
// changed can be kept when a run never got to write it back. The unpacked files are in its "game" folder, so nothing of
// the engine's mixes with them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/in_use_file.h"

namespace launcher {

// "Quorvel-<user id>" under the temporary folder: the user's own folder there.
constexpr char kOwnFolderPrefix[] = "Quorvel-";

class UnpackFolder {
 public:
  // A new folder in the user's own folder under `temp_host`, used by this
  // process. nullptr with the reason in *error.
  static std::unique_ptr<UnpackFolder> Create(const std::string& temp_host, std::string* error);
  // Removes the folder with everything in it, unless it was handed over or
  // kept, or a program started with in_use() still holds it.
  ~UnpackFolder();
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;

  const std::string& path() const { return path_; }
  // The temporary folder path() is in, named as path() names it (without links).
  const std::string& temp() const { return temp_; }
  // Where the archive's entries go.
  std::string content() const { return path_ + "/game"; }
  // For the programs started to use the folder.
  const platform::InUseFile* in_use() const { return in_use_.get(); }

  // The archive (host path) is wholly unpacked into content(); `record`
  // (unpack_record.h) lets a later run write its changes back.
  bool MarkUnpacked(const std::string& archive, const std::string& record);
  // Another process uses the folder too (the emulator of a waited run).
  bool AddUser(int64_t pid);
  // Leaves the folder to `pid` alone (the emulator that was not waited for):
  // it stays while that process runs, and a later run clears it afterwards.
  bool HandOver(int64_t pid);
  // Leaves the folder in place for a later run to clear (what is in it could
  // not be kept elsewhere).
  void Keep() { keep_ = true; }

 private:
  UnpackFolder(std::string temp, std::string path) : temp_(std::move(temp)), path_(std::move(path)) {}
  bool WriteMarker();

  std::string temp_;
  std::string path_;
  std::unique_ptr<platform::InUseFile> in_use_;
  std::vector<int64_t> users_;
  bool keep_ = false;
};

// The file every run of this user locks to write an archive back (see
// RewritePlan::lock), beside the unpack folder at `unpack_folder`: the last
// check and the replacing take a moment, so one lock serves every archive.
std::string WriteBackLock(const std::string& unpack_folder);

// A folder an earlier run left, none of whose processes runs any more.
struct LeftoverFolder {
  std::string path;     // host path
  std::string archive;  // the archive it holds, "" when it was not wholly unpacked
  std::string record;   // what was unpacked (unpack_record.h); "" when not known
};

// Makes a leftover this process's own, so that a run starting meanwhile
// leaves it alone while this one writes its changes back; false when its
// marker cannot be written.
bool ClaimLeftoverFolder(const std::string& path);

// The leftovers in the user's own folder under `temp_host` (after a crash,
// or after a game that was not waited for). Only folders with both the
// prefix and the marker count; nothing else there is ever listed.
std::vector<LeftoverFolder> FindLeftoverFolders(const std::string& temp_host);

}  // namespace launcher
