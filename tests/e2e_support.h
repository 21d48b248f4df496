// Shared helpers of the end-to-end tests: a throwaway program folder whose
// drive parts are drive letters, running a built program with arguments,
// environment and input while capturing its output and exit status under a
// time limit, and reading files back.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/drive_type.h"
#include "platform/test_drives.h"
#include "platform/test_process.h"

namespace e2e {

// What a program's file name ends with: Windows names carry the extension.
#ifdef _WIN32
inline constexpr char kExe[] = ".exe";
#else
inline constexpr char kExe[] = "";
#endif

// A fresh host folder, removed with everything in it afterwards. Parts of it
// may stand for drives (UseDrive): "c/Launcher" is then C:\Launcher, a folder
// "c" here on POSIX (named in a Drives.ini for the programs started), the
// system's own drive on Windows.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Paths starting "<letter>/" lie on drive `letter` of `type` from now on;
  // on POSIX its folder here is `posix_folder` ("<letter>" unless given),
  // mapped in this process's drive map too while the object lives.
  // On Windows only after SKIP_WITHOUT_TEST_DRIVES().
  void UseDrive(char letter, int type, const std::string& posix_folder = "");

  // Host path without symbolic links, so it compares with what programs see.
  const std::string& path() const { return path_; }
  // Host path of `relative` ("/" between parts) in the system's own form;
  // "c" alone is the drive's root.
  std::string operator/(const std::string& relative) const;

  // Writes a file, creating its folders; its host path.
  std::string Write(const std::string& relative, const std::string& content) const;
  std::string MakeFolder(const std::string& relative) const;
  // Copies a built program in under `relative` (plus kExe when it names no
  // extension), executable; its host path.
  std::string CopyProgram(const std::string& from, const std::string& relative) const;
  // An entry at a drive's root ("c/Tembrel") that the programs make goes at
  // the end too (Windows; on POSIX it lies in this folder anyway). It must
  // not be there yet.
  void Claim(const std::string& relative) const;

  // The drive map the programs started need (POSIX: Drives.ini at
  // `relative`, naming the drives used); Windows programs use the system's
  // drives, and nothing is written.
  void WriteDriveMap(const std::string& relative) const;

  // The drives used ("c") and the root entries claimed on them ("c/Launcher").
  const std::vector<std::string>& drives() const { return letters_; }
  const std::set<std::string>& claimed() const { return claimed_; }

 private:
  // The drive part's letter of `relative`, if it is on one.
  std::optional<char> DriveOf(const std::string& relative) const;

  std::string path_;
  std::vector<std::string> letters_;
  std::map<char, int> types_;
  std::map<char, std::string> folders_;
  mutable std::set<std::string> claimed_;
  std::unique_ptr<platform::TestDrives> drives_;  // Windows
  std::optional<platform::DriveMap> saved_map_;     // POSIX
  platform::DriveMap map_;
};

// Host path of a program the build made (plus kExe when it names no extension).
std::string BuiltProgram(const std::string& name);

using RunOptions = platform::TestRunOptions;
using RunResult = platform::TestRunResult;

// Runs `program` directly (no shell) and waits for it to end, killing it
// after the time limit. Output goes through files, so a child it leaves
// running cannot hold the result back.
RunResult Run(const std::string& program, const RunOptions& options = {});

// The text cut at each `end` (the run log's CR LF unless told otherwise).
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\r\n");

// The fields a stand-in program such as record_args wrote to `path`, each
// ended by a NUL byte (a field not yet ended is left out).
std::vector<std::string> RecordedFields(const std::string& path);

// Whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// The run log as UTF-8 text (Windows writes it in the ANSI code page, or as
// UTF-8 after a byte-order mark).
std::string ReadLog(const std::string& path);
bool FileExists(const std::string& path);

// `text` (UTF-8) as Notepad saves "Unicode": UTF-16 after a byte-order mark.
std::string Utf16WithMark(const std::string& text, bool big_endian = false);

// Polls `condition` until it holds or `timeout_ms` has passed.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms);

}  // namespace e2e
