/*
 * Builds the relative path in one left-to-right pass: checks on the whole name come first, then
 * each part is dropped, refused or appended. A refusal sets *error; success leaves it untouched.
 */
#include "launcher/components/archives/archive_entry_path.h"

namespace launcher {

std::optional<std::string> SafeEntryPath(const std::string& name, std::string* error) {
  auto is_separator = [](char c) { return c == '/' || c == '\\'; };
  if (!name.empty() && is_separator(name[0])) {
    *error = "is an absolute path";
    return std::nullopt;
  }
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    *error = "names a drive";
    return std::nullopt;
  }
  if (name.find('\0') != std::string::npos) {
    *error = "holds a NUL character";
    return std::nullopt;
  }
  std::string path;
  size_t i = 0;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    const std::string part = name.substr(i, j - i);
    // Steps over the separator. After the last part i is size() + 1, which still ends the loop.
    i = j + 1;
    if (part.empty() || part == ".") continue;
    // No depth is counted, so "a/.." is refused too, though it would stay inside.
    if (part == "..") {
      *error = "leads out of its folder";
      return std::nullopt;
    }
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

}  // namespace launcher
