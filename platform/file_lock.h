// A lock that makes short pieces of work one at a time across processes (the
// last check and the rename of an archive written back): held on a file
// while the FileLock lives, never by two holders at once (another process,
// or another FileLock in this one). The system drops it when its process
// ends, however it ends, so a killed holder never leaves it taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FileLock {
 public:
  // Waits until the lock on `host_path` (a file made when missing) is ours.
  // nullptr with the reason in *error when the file cannot be opened.
  static std::unique_ptr<FileLock> Wait(const std::string& host_path, std::string* error);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;  // the system's file descriptor or handle
};

}  // namespace platform
