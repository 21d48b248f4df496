// Files and folders, by Windows path (see host_path.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

bool FileExists(const std::string& path);    // a file (not a folder)
bool FolderExists(const std::string& path);
bool DeleteFile(const std::string& path);    // removes a link itself, never its target
bool CreateFolder(const std::string& path);  // one level; false when it exists or fails

// OpenFile(OF_EXIST)'s answer: 0 when the path exists, else the Windows
// error code: 2 file not found, 3 path not found, 5 access denied (a folder
// too); on Windows another code when it cannot be opened and its attributes
// cannot be read either. A bare file name is looked for in the current folder
// and then on PATH.
int ProbeFile(const std::string& path);

// Whole file as bytes; nullopt when it cannot be read. At most `limit` bytes
// are read; a larger file gives nullopt and sets *too_large when given.
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         size_t limit = size_t{1} << 30, bool* too_large = nullptr);

// A text file written line by line with CRLF line ends, in the encoding the
// system's own programs write text in: UTF-8 on POSIX systems; on Windows the
// ANSI code page (see ansi_text.h), and the whole file UTF-8 with a byte order
// mark from the first line that holds a character the page lacks.
class TextFileWriter {
 public:
  // Why a file could not be created.
  enum class Failure { kAccessDenied, kPathNotFound, kOther };

  ~TextFileWriter();
  // Creates the file; it must not exist (a link in its place is never followed).
  // nullptr on failure, with the reason in *failure and, for a person, in
  // *why when given.
  static std::unique_ptr<TextFileWriter> CreateNew(const std::string& path, Failure* failure,
                                                   std::string* why = nullptr);
  bool WriteLine(const std::string& text);
  bool Close();

 private:
  explicit TextFileWriter(intptr_t handle) : handle_(handle) {}
  intptr_t handle_ = -1;  // the system's file descriptor or handle
  [[maybe_unused]] bool utf8_ = false;  // Windows: the file has turned to UTF-8
};

}  // namespace platform
