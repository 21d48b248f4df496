// The note, in the user's own folder, of a temporary file a write-back makes
// beside an archive. It is written before the file is made and removed once
// the file is gone (renamed over the archive or removed), so a later launch
// finds what a killed launcher left from its own folder alone, without ever
// listing the folder the archive is in (a collection may hold tens of
// thousands of files, on a network share).
#pragma once

#include <memory>
#include <string>

namespace launcher {

class RewriteRecord {
 public:
  // The note for a new temporary file of `archive` (host path, links
  // resolved) by this process; the file itself is for the caller to make at
  // temp_path(). nullptr with the reason in *error.
  static std::unique_ptr<RewriteRecord> Write(const std::string& records_folder, const std::string& archive,
                                              std::string* error);
  // Removes the note, unless the temporary file is still there.
  ~RewriteRecord();
  RewriteRecord(const RewriteRecord&) = delete;
  RewriteRecord& operator=(const RewriteRecord&) = delete;

  // Removes the note now, whatever is at temp_path().
  void Abandon();

  // "<archive's folder>/.<archive's name>.rewrite-<process id>-XXXXXX".
  const std::string& temp_path() const { return temp_path_; }

 private:
  RewriteRecord(std::string path, std::string temp_path) : path_(std::move(path)), temp_path_(std::move(temp_path)) {}
  std::string path_;
  std::string temp_path_;
};

// ".<name>.rewrite-": what every temporary file of the archive `name` starts
// with; the writing process's id follows, then a unique part.
std::string RewriteFileStem(const std::string& name);

// Removes the temporary files of `archive` that killed launchers left beside
// it, as the notes in `records_folder` name them, once the process that wrote
// each has ended; then their notes. Only files whose name has the pattern
// above, beside the archive, that belong to this user, are ever removed.
void RemoveStaleRewriteFiles(const std::string& records_folder, const std::string& archive);

}  // namespace launcher
