// Names between libarchive and the launcher's UTF-8. On Windows libarchive's
// wide-character functions are the native ones and are used; elsewhere it
// converts names through the thread's locale, so the callers hold a
// platform::Utf8LocaleScope around every call that reads or writes names
// (opening, reading headers, writing headers and the directory).
#pragma once

#include <optional>
#include <string>

#include "launcher/components/archives/libarchive_api.h"

namespace launcher {

// nullopt when the entry has no name libarchive can give.
std::optional<std::string> EntryName(const LibarchiveApi& la, archive_entry* entry);
void SetEntryName(const LibarchiveApi& la, archive_entry* entry, const std::string& name);
// What libarchive makes of a UTF-8 name (composed as its readers compose it).
std::optional<std::string> EntryNameFromUtf8(const LibarchiveApi& la, archive_entry* scratch, const std::string& utf8);

// A reader that reads zip names stored without the UTF-8 flag as
// ZipFileName below does.
int ReadOldZipNamesAsFilesAre(const LibarchiveApi& la, struct archive* archive);
// The name a zip entry's stored bytes give a file here. Linux names are
// bytes and take them as they are; Windows names are Unicode, and a name
// without the UTF-8 flag is read in the OEM code page, as DOS and Windows'
// own zip tools read it.
std::string ZipFileName(const std::string& stored, bool utf8);

int OpenArchiveFile(const LibarchiveApi& la, struct archive* archive, const std::string& host_path,
                    size_t block_size);

}  // namespace launcher
