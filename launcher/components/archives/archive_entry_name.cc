/*
 * Brings a UTF-8 name into the form EntryName returns by sending it through a scratch entry, whose
 * pathname is overwritten.
 */
#include "launcher/components/archives/archive_entry_name.h"

namespace launcher {

std::optional<std::string> EntryNameFromUtf8(const LibarchiveApi& la, archive_entry* scratch,
                                             const std::string& utf8) {
  la.archive_entry_update_pathname_utf8(scratch, utf8.c_str());
  return EntryName(la, scratch);
}

}  // namespace launcher
