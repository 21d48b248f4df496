// Binary files read and written in pieces, by host path. Neither opens
// through a link standing in the file's own place, and reading refuses
// anything but a regular file, so a pipe or device can never block a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_ops.h"

namespace platform {

class InputFile {
 public:
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // nullptr with the reason in *error.
  static std::unique_ptr<InputFile> Open(const std::string& host_path, std::string* error);
  // `relative` ("/" between parts) below `root`, following no link at any
  // level below it (see tree_beneath.h); its size and time in *status. When
  // it cannot be opened, status->kind says what is there: kMissing for
  // nothing (or no folder on the way), kFolder, kLink or kOther for no plain
  // file, kFile for a plain file that cannot be opened, or may be behind a
  // folder on the way that cannot be (no permission, too many open files).
  static std::unique_ptr<InputFile> OpenBeneath(const std::string& root, const std::string& relative,
                                                FileStatus* status, std::string* error);
  // Up to `size` bytes; 0 at the end, -1 on an error.
  int64_t Read(char* buffer, size_t size);
  // Up to `size` bytes from `offset`, leaving the position Read goes on
  // from; 0 at or past the end, -1 on an error.
  int64_t ReadAt(uint64_t offset, char* buffer, size_t size);
  // The file's size now; -1 on an error.
  int64_t Size();

 private:
  explicit InputFile(intptr_t handle) : handle_(handle) {}
  // `name` in the open folder `folder` (the system's handle for it), or the
  // path `name` itself for kNoFolder.
  static constexpr intptr_t kNoFolder = -1;
  static std::unique_ptr<InputFile> OpenAt(intptr_t folder, const std::string& name, FileStatus* status,
                                           std::string* error);
  intptr_t handle_;  // the system's file descriptor or handle
};

class OutputFile {
 public:
  // Closes without syncing; the file stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // A file that must not exist yet. nullptr with the reason in *error.
  static std::unique_ptr<OutputFile> CreateNew(const std::string& host_path, std::string* error);
  // "<folder>/<prefix>XXXXXX" with a name no one else has, readable by its
  // owner only until SetPermissions says otherwise.
  static std::unique_ptr<OutputFile> CreateUnique(const std::string& folder, const std::string& prefix,
                                                  std::string* error);

  const std::string& path() const { return path_; }
  bool Write(const void* data, size_t size, std::string* error);
  // Overwrites bytes already written, leaving the end where it is.
  bool WriteAt(uint64_t offset, const void* data, size_t size, std::string* error);
  uint64_t size() const { return size_; }
  // Everything written reaches the disk before this returns true.
  bool Sync(std::string* error);
  bool Close(std::string* error);

 private:
  OutputFile(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_;  // the system's file descriptor or handle; -1 once closed
  std::string path_;
  uint64_t size_ = 0;
};

}  // namespace platform
