// Which unpacked file of a game's archive the emulator is started on:
// FileToRun when the game names one, else the FilenameIndex-th file, else the
// first file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/components/archives/archive_unpack.h"

namespace launcher {

// The chosen position in `entries`. FileToRun ignores case and "\" or "/";
// with a folder part it names the whole path, without one it also matches a
// file of that name in any folder (the whole path wins, then archive order).
// FilenameIndex counts file entries from 0 in archive order; one that is out
// of range falls back to the first file. nullopt with the reason in *error,
// which completes "The archive <name> ...".
std::optional<size_t> ChooseFileToRun(const std::vector<UnpackedEntry>& entries, const std::string& file_to_run,
                                      int32_t filename_index, std::string* error);

}  // namespace launcher
