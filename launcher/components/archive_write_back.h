// What happens to a game's archive after its emulator has ended, as the
// database's Settings.ini says: whether changed files are written back,
// whether to ask first, what to do with files the emulator added, whether to
// say what was done, and in which form the archive is written.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/components/archive_rewrite.h"
#include "launcher/truth.h"
#include "platform/dialog.h"

namespace launcher {

enum ReZipAdditional : int32_t { kAdditionalIgnore = 0, kAdditionalZip = 1, kAdditionalAsk = 2 };

struct ReZipSettings {
  Truth notify = kFalse;  // a box afterwards saying what was written back, or why nothing was
  Truth games = kFalse;   // write changed files back at all
  Truth ask = kFalse;     // a Yes/No box first
  int32_t additional = kAdditionalIgnore;
  Truth legacy = kFalse;  // the plain zip form, whatever the archive's format was
};

// `plan` holds everything but the changes, which are found here. `display`
// names the archive in boxes and messages. "" when all went as the settings
// and answers say (including when nothing needed writing); else the text for
// the run log, and the archive is as it was.
std::string WriteBackChanges(const std::string& display, RewritePlan plan, const ReZipSettings& settings,
                             platform::Dialog& dialog, const RewriteFault& fault = {});

}  // namespace launcher
