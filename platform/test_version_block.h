// For the Windows tests only: the file version in a program file's version
// block, read back and rewritten, so a test can tell where a program takes
// its version from.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct FileVersion {
  int major = 0;
  int minor = 0;
  bool operator==(const FileVersion&) const = default;
};

// nullopt when the file has no version block.
std::optional<FileVersion> ReadFileVersion(const std::string& program);

// False when the file has no version block or cannot be rewritten.
bool RewriteFileVersion(const std::string& program, FileVersion version);

}  // namespace platform
