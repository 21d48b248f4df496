// For tests: drive letters whose roots a test may write, of the kinds the
// programs tell apart (fixed, removable, CD-ROM), so one test body holds on
// both systems.
//
// POSIX: each letter used is a folder below a fresh test folder, set in the
// drive map for the object's life.
// Windows: the letters are the system's own drives. Tests may use them only
// where QUORVEL_TEST_DRIVES names them (scripts/wine-run does, for the Wine
// prefix it makes: C: fixed, E: removable, F: CD-ROM); elsewhere the object
// does nothing and the test skips. One test process at a time holds them,
// and what it made at their roots goes again at its end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/drive_map.h"
#include "platform/test_folder.h"

namespace platform {

// `relative` ("/" between parts) with Windows' separators.
inline std::string Backslashed(std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return relative;
}

// "Launcher/Demo" on drive `letter`: "C:\Launcher\Demo".
inline std::string OnDrive(char letter, const std::string& relative) {
  return std::string{letter, ':', '\\'} + Backslashed(relative);
}

class TestDrives {
 public:
  TestDrives();
  ~TestDrives();
  TestDrives(const TestDrives&) = delete;
  TestDrives& operator=(const TestDrives&) = delete;

  // Why the drives cannot be used in this process; "" when they can.
  static std::string Unusable();

  // `letter` as a drive of `type`. `has_medium` false: a drive whose root
  // cannot be reached (no disc); POSIX only, Windows keeps its drive as it is.
  void Use(char letter, int type, bool has_medium = true);

  // Host path of a Windows path on one of the drives used.
  std::string Host(const std::string& windows_path) const;
  // Writes a file, creating its folders; returns its host path.
  std::string Write(const std::string& windows_path, const std::string& content);
  std::string MakeFolder(const std::string& windows_path);
  // The root entry holding `windows_path` goes at the end; it must not be
  // there yet (nothing a test did not make is ever removed). Write and
  // MakeFolder claim theirs; a test claims what the code under test makes at
  // a root. (Windows only; POSIX drives are temporary folders.)
  void Claim(const std::string& windows_path);

 private:

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform

#define SKIP_WITHOUT_TEST_DRIVES()                                                  \
  if (const std::string why_skipped = ::platform::TestDrives::Unusable(); !why_skipped.empty()) \
  GTEST_SKIP() << why_skipped
