/*
 * Converts between the UTF-8 used by the callers and the wide strings handed to libarchive here.
 * Zip names not marked as UTF-8 are read in the system's OEM code page, both by libarchive and in
 * ZipFileName; the two must agree, or one entry would get two different names.
 */
#include "launcher/components/archives/archive_entry_name.h"

#include <string>

#include "platform/code_pages.h"
#include "platform/wide_text.h"

namespace launcher {

std::optional<std::string> EntryName(const LibarchiveApi& la, archive_entry* entry) {
  const wchar_t* name = la.archive_entry_pathname_w(entry);
  if (!name) return std::nullopt;
  return platform::Utf8(name);
}

void SetEntryName(const LibarchiveApi& la, archive_entry* entry, const std::string& name) {
  // The wide string is a temporary that ends with this statement, so the call has to copy it.
  la.archive_entry_copy_pathname_w(entry, platform::Wide(name).c_str());
}

// Without it libarchive reads them in the C locale's code page: each byte
// one character, so "\x81" would be the control character U+0081.
int ReadOldZipNamesAsFilesAre(const LibarchiveApi& la, struct archive* archive) {
  // Code page 850, for example, gives "CP850".
  const std::string charset = std::string("CP") + std::to_string(platform::SystemOemCodePage());
  return la.archive_read_set_format_option(archive, "zip", "hdrcharset", charset.c_str());
}

std::string ZipFileName(const std::string& stored, bool utf8) {
  if (utf8) return stored;
  std::string name;
  platform::AppendDecoded(platform::SystemOemCodePage(), stored, name);
  return name;
}

int OpenArchiveFile(const LibarchiveApi& la, struct archive* archive, const std::string& host_path,
                    size_t block_size) {
  return la.archive_read_open_filename_w(archive, platform::Wide(host_path).c_str(), block_size);
}

}  // namespace launcher
