// What a run that unpacked a game leaves in its folder so that a later run
// can write the game's changes back when this one never got to (the game was
// not waited for, or the launcher was killed): the archive as the user knows
// it, the archive's file as it was when unpacked (so that a later run can
// tell it has not changed since), its format and the entries unpacked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_reader.h"
#include "launcher/components/archives/archive_unpack.h"
#include "platform/file_ops.h"

namespace launcher {

struct UnpackRecord {
  std::string display;          // the archive as the user knows it, for messages
  platform::FileStatus archive;  // as it was when unpacked
  ArchiveFormat format = ArchiveFormat::kOther;
  std::vector<UnpackedEntry> entries;
};

std::string UnpackRecordText(const UnpackRecord& record);
// nullopt for a text that is not a whole record.
std::optional<UnpackRecord> ParseUnpackRecord(const std::string& text);

}  // namespace launcher
