/*
 * Splits a PATH value into folders and tries each name in each folder until the caller's test
 * accepts one. The file system is never touched here; only `accept` decides what counts as found.
 */
#include "platform/program_search.h"

namespace platform {

bool IsBareName(std::string_view name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos;
}

bool IsAbsoluteWindowsPath(std::string_view path) {
  // "C:emu.exe" passes too: a drive is enough, without a root after it.
  if (path.size() >= 2 && path[1] == ':') return true;
  return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

std::vector<std::string> PathFolders(std::string_view value, char separator) {
  // Only Windows' form quotes: there a quoted separator is part of a name.
  const bool quotes = separator == ';';
  std::vector<std::string> folders;
  std::string folder;
  bool quoted = false;
  // Runs one step past the end, so the last entry is stored without a separator behind it.
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || (value[i] == separator && !quoted)) {
      // Dropping empty entries matters to FindInFolders, whose prefix.back() needs a folder that
      // isn't empty.
      if (!folder.empty()) folders.push_back(folder);
      folder.clear();
    } else if (quotes && value[i] == '"') {
      quoted = !quoted;
    } else {
      folder.push_back(value[i]);
    }
  }
  return folders;
}

std::optional<std::string> FindInFolders(const std::vector<std::string>& folders, const std::vector<std::string>& names,
                                         char folder_separator,
                                         const std::function<bool(const std::string&)>& accept) {
  for (const std::string& folder : folders) {
    std::string prefix = folder;
    if (prefix.back() != folder_separator) prefix.push_back(folder_separator);
    for (const std::string& name : names) {
      std::string candidate = prefix + name;
      if (accept(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace platform
