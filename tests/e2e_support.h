// Shared helpers of the end-to-end tests: a throwaway program folder, running
// a built program with arguments, environment and input while capturing its
// output and exit status under a time limit, and reading files back.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/test_process.h"

namespace e2e {

// A fresh host folder, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Host path without symbolic links, so it compares with what programs see.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file, creating its folders; its host path.
  std::string Write(const std::string& relative, const std::string& content) const;
  // Copies a program file in under `relative`, executable; its host path.
  std::string CopyProgram(const std::string& from, const std::string& relative) const;

 private:
  std::string path_;
};

// Host path of a program the build made (BIN_DIR).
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
bool FileExists(const std::string& path);

// Polls `condition` until it holds or `timeout_ms` has passed.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms);

}  // namespace e2e
