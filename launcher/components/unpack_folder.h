// The folder a game's archive is unpacked into: a new folder of its own under
// the temporary folder, named with a recognisable prefix and holding a marker
// file that lists the processes using it (this one, or the emulator it was
// handed over to). The unpacked files are in its
// "game" folder, so nothing of the engine's mixes with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

class UnpackFolder {
 public:
  // A new folder under `temp_host`, used by this process. nullptr with the
  // reason in *error.
  static std::unique_ptr<UnpackFolder> Create(const std::string& temp_host, std::string* error);
  // Removes the folder with everything in it, unless it was handed over.
  ~UnpackFolder();
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;

  const std::string& path() const { return path_; }
  // Where the archive's entries go.
  std::string content() const { return path_ + "/game"; }

  // Leaves the folder to `pid` alone (the emulator that was not waited for):
  // it stays while that process runs, and a later run clears it afterwards.
  bool HandOver(int64_t pid);

 private:
  explicit UnpackFolder(std::string path) : path_(std::move(path)) {}
  bool WriteMarker();

  std::string path_;
  std::vector<int64_t> users_;
  bool keep_ = false;
};

// Removes the folders earlier runs left under `temp_host` (after a crash, or
// after a game that was not waited for) once no process of theirs runs. Only
// folders with both the prefix and the marker are touched; nothing else there.
void ClearLeftoverFolders(const std::string& temp_host);

}  // namespace launcher
