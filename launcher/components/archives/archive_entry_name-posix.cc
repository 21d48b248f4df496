#include "launcher/components/archives/archive_entry_name.h"

#ifdef _WIN32
#include "platform/wide_text.h"
#endif

namespace launcher {

#ifdef _WIN32

std::optional<std::string> EntryName(const LibarchiveApi& la, archive_entry* entry) {
  const wchar_t* name = la.archive_entry_pathname_w(entry);
  if (!name) return std::nullopt;
  return platform::Utf8(name);
}

void SetEntryName(const LibarchiveApi& la, archive_entry* entry, const std::string& name) {
  la.archive_entry_copy_pathname_w(entry, platform::Wide(name).c_str());
}

int OpenArchiveFile(const LibarchiveApi& la, struct archive* archive, const std::string& host_path,
                    size_t block_size) {
  return la.archive_read_open_filename_w(archive, platform::Wide(host_path).c_str(), block_size);
}

// Without it the zip writer would turn the wide names into the ANSI code page.
int WriteZipNamesAsGiven(const LibarchiveApi& la, struct archive* archive) {
  return la.archive_write_set_format_option(archive, "zip", "hdrcharset", "UTF-8");
}

#else

std::optional<std::string> EntryName(const LibarchiveApi& la, archive_entry* entry) {
  const char* name = la.archive_entry_pathname(entry);
  if (!name) return std::nullopt;
  return std::string(name);
}

void SetEntryName(const LibarchiveApi& la, archive_entry* entry, const std::string& name) {
  la.archive_entry_set_pathname(entry, name.c_str());
}

int OpenArchiveFile(const LibarchiveApi& la, struct archive* archive, const std::string& host_path,
                    size_t block_size) {
  return la.archive_read_open_filename(archive, host_path.c_str(), block_size);
}

// In the UTF-8 locale the bytes given are the bytes written.
int WriteZipNamesAsGiven(const LibarchiveApi&, struct archive*) { return ARCHIVE_OK; }

#endif

std::optional<std::string> EntryNameFromUtf8(const LibarchiveApi& la, archive_entry* scratch,
                                             const std::string& utf8) {
  la.archive_entry_update_pathname_utf8(scratch, utf8.c_str());
  return EntryName(la, scratch);
}

}  // namespace launcher
