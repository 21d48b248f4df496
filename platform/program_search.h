// Where a program named in a job file or an emulator entry is looked for: the
// rules shared by every caller that tells a bare name from a path and walks
// the folders of PATH.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A program name without a folder or drive ("\", "/" or ":" in it), which is
// looked up on PATH. "" is none.
bool IsBareName(std::string_view name);

// A Windows path that does not start from the current folder: it names a
// drive ("C:...") or starts at a root ("\..." or "/...").
bool IsAbsoluteWindowsPath(std::string_view path);

// The folders of a PATH value in order: entries split at `separator`, empty
// ones dropped. In Windows' form (';') quotes group and are removed:
// "C:\Tools; Old" is one folder.
std::vector<std::string> PathFolders(std::string_view value, char separator);

// The first `folder + folder_separator + name` that `accept` takes, folder by
// folder and, within one, in the order of `names`.
std::optional<std::string> FindInFolders(const std::vector<std::string>& folders, const std::vector<std::string>& names,
                                         char folder_separator,
                                         const std::function<bool(const std::string&)>& accept);

// FindInFolders over the host's PATH, in its own form: on POSIX ':'-separated
// and only absolute folders; on Windows ';'-separated.
std::optional<std::string> FindOnPath(const std::vector<std::string>& names,
                                      const std::function<bool(const std::string&)>& accept);

}  // namespace platform
