// A file that says something (an unpacked game's folder) is in use for as
// long as any process holds it open: this one, and every program started
// with it, which passes it on to the programs it starts in turn unless it
// closes it. The system lets go of it when a holder ends however it ends, so
// no process id is needed to tell, and a holder killed outright (kill -9)
// does not end the use while the programs it started run on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class InUseFile {
 public:
  // Makes and holds `host_path`, which must not exist yet. nullptr with the
  // reason in *error.
  static std::unique_ptr<InUseFile> Create(const std::string& host_path, std::string* error);
  // Lets go of this process's hold; programs started with it keep theirs.
  ~InUseFile();
  InUseFile(const InUseFile&) = delete;
  InUseFile& operator=(const InUseFile&) = delete;

  // What StartProgram hands on: the system's file descriptor or handle.
  intptr_t handle() const { return handle_; }

 private:
  explicit InUseFile(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;
};

// Whether some process holds `host_path` as an InUseFile; false when it is
// missing or no plain file.
bool HeldInUse(const std::string& host_path);

}  // namespace platform
