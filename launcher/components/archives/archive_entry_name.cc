#include "launcher/components/archives/archive_entry_name.h"

#include "platform/ansi_text.h"

namespace launcher {

std::optional<std::string> EntryNameFromUtf8(const LibarchiveApi& la, archive_entry* scratch,
                                             const std::string& utf8) {
  la.archive_entry_update_pathname_utf8(scratch, utf8.c_str());
  return EntryName(la, scratch);
}

std::string ZipNameStandIn(const std::string& name) {
  if (platform::IsValidUtf8(name)) return name;
  std::string stand_in = name;
  for (char& c : stand_in) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '_';
  }
  return stand_in;
}

}  // namespace launcher
