/*
 * Passes entry names and archive paths to and from libarchive as the bytes they are, with no
 * conversion in either direction.
 */
#include "launcher/components/archives/archive_entry_name.h"

namespace launcher {

// Null has to be caught first, as a std::string cannot be built from it; nullopt keeps a missing
// name apart from an empty one.
std::optional<std::string> EntryName(const LibarchiveApi& la, archive_entry* entry) {
  const char* name = la.archive_entry_pathname(entry);
  if (!name) return std::nullopt;
  return std::string(name);
}

void SetEntryName(const LibarchiveApi& la, archive_entry* entry, const std::string& name) {
  la.archive_entry_set_pathname(entry, name.c_str());
}

// In the UTF-8 locale a name without the flag comes as its bytes.
int ReadOldZipNamesAsFilesAre(const LibarchiveApi&, struct archive*) { return ARCHIVE_OK; }

std::string ZipFileName(const std::string& stored, bool) { return stored; }

int OpenArchiveFile(const LibarchiveApi& la, struct archive* archive, const std::string& host_path,
                    size_t block_size) {
  return la.archive_read_open_filename(archive, host_path.c_str(), block_size);
}

}  // namespace launcher
