/*
 * Narrows the entries to files first, then looks for the name if one is given; the index counts
 * only when the name is empty, so a name that is not found is an error. The returned position
 * refers to the full entry list, folders included.
 */
#include "launcher/components/archives/file_to_run.h"

#include "platform/host_separators.h"
#include "platform/letter_case.h"

namespace launcher {

namespace {

// Parts joined by "/", without empty and "." parts.
std::string Normalised(const std::string& name) {
  // "/Disks\.\a.adf" becomes "Disks/a.adf"; a ".." part is kept like a name.
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string::npos) j = name.size();
    const std::string part = name.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

std::string FileName(const std::string& path) {
  // Without a separator npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.find_last_of(platform::kHostSeparators) + 1);
}

}  // namespace

std::optional<size_t> ChooseFileToRun(const std::vector<UnpackedEntry>& entries, const std::string& file_to_run,
                                      int32_t filename_index, std::string* error) {
  std::vector<size_t> files;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].folder) files.push_back(i);
  }
  if (files.empty()) {
    *error = "holds no files";
    return std::nullopt;
  }

  if (!file_to_run.empty()) {
    const std::string wanted = Normalised(file_to_run);
    for (size_t i : files) {
      if (platform::EqualsIgnoringCase(entries[i].path, wanted)) return i;
    }
    // "Disks/" has lost its slash by now, so it counts as a bare name too.
    if (wanted.find('/') == std::string::npos) {
      for (size_t i : files) {
        if (platform::EqualsIgnoringCase(FileName(entries[i].path), wanted)) return i;
      }
    }
    *error = "does not hold the file to run \"" + file_to_run + "\"";
    return std::nullopt;
  }

  if (filename_index >= 0 && static_cast<size_t>(filename_index) < files.size()) {
    return files[static_cast<size_t>(filename_index)];
  }
  return files.front();
}

}  // namespace launcher
