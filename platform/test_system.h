// For tests of what POSIX systems have and Windows has not: FIFOs, owners,
// mode bits, root. On Windows the calls fail, and the tests that need them
// skip first with SKIP_ON_WINDOWS, naming the reason.
#pragma once

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace platform {

#ifdef _WIN32
inline bool RunningAsRoot() { return false; }
inline std::optional<uint32_t> OtherGroup() { return std::nullopt; }
inline bool MakeFifo(const std::string&) { return false; }
inline bool SetOwner(const std::string&, uint32_t, uint32_t) { return false; }
inline bool SetMode(const std::string&, uint32_t) { return false; }
inline bool MakeLink(const std::string&, const std::string&) { return false; }
#else
inline bool RunningAsRoot() { return geteuid() == 0; }
// A group the user may give its files other than its own primary one (for
// root any); none when the user is in no other.
inline std::optional<uint32_t> OtherGroup() {
  if (RunningAsRoot()) return getegid() == 65534 ? 65533u : 65534u;
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr) + 1));
  groups.resize(static_cast<size_t>(std::max(0, getgroups(static_cast<int>(groups.size()), groups.data()))));
  for (gid_t group : groups) {
    if (group != getegid()) return group;
  }
  return std::nullopt;
}
inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
inline bool SetOwner(const std::string& path, uint32_t user, uint32_t group) {
  return chown(path.c_str(), user, group) == 0;
}
inline bool SetMode(const std::string& path, uint32_t mode) { return chmod(path.c_str(), mode) == 0; }
inline bool MakeLink(const std::string& target, const std::string& path) {
  return symlink(target.c_str(), path.c_str()) == 0;
}
#endif

// The whole process in another locale while it lives.
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* name) : previous_(setlocale(LC_ALL, nullptr)) {
    set_ = setlocale(LC_ALL, name) != nullptr;
  }
  ~ProcessLocale() { setlocale(LC_ALL, previous_.c_str()); }
  bool set() const { return set_; }

 private:
  std::string previous_;
  bool set_ = false;
};

}  // namespace platform
